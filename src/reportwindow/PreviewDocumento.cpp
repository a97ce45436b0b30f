/*
 * Builds a report from the document's sections, sets it to screen output and runs it in a preview.
 */
#include "PreviewDocumento.h"

#include "filing/RelatorioSecoes.h"
#include "report/Report.h"
#include "reportframe/TF_Preview.h"

void VisualizaDocumentoEfd(QWidget& janela, const filing::DocumentoSecoes& documento)
{
    filing::RelatorioPronto pronto = filing::montarRelatorio(documento);
    pronto.layout->setDeviceType(report::Report::DeviceScreen);
    auto* preview = new TF_Preview(&janela);
    F_Preview = preview;
    // Declared after pronto, so the preview is deleted before the layout it shows.
    struct Liberar {
        TF_Preview* p;
        ~Liberar() { delete p; }
    } liberar{preview};
    preview->Execute(pronto.layout.get());
}
