#pragma once

class QWidget;

namespace filing {
struct DocumentoSecoes;
}

// Previews a filing document (the calculation record, the year's summary) modally over the report
// window, through the module's preview, and frees the preview on every path out.
void VisualizaDocumentoEfd(QWidget& janela, const filing::DocumentoSecoes& documento);
