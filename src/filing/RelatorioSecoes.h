#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;

namespace report {
class MemoryPipeline;
class Report;
} // namespace report

namespace filing {

// A section of a printed record: label and value pairs, or a table of up to six columns (the
// first a wide text that may run over lines, the others right-aligned figures).
struct SecaoRelatorio {
    QString titulo;
    bool tabela = false;
    QStringList cabecalho;
    QList<QStringList> linhas;
};

// A document of sections, printed through the report engine and written as CSV.
struct DocumentoSecoes {
    QString titulo;
    QString codigo;            // the grey box at the right of the title block ("EFD001")
    QStringList identificacao; // lines under the title ("Estabelecimento: ...")
    QString usuario;
    QList<SecaoRelatorio> secoes;
};

// The signature lines that close a record filed with the working papers: prepared by (the user),
// reviewed by, and the accountant in charge with the CRC, each with room above for the hand.
QList<QStringList> linhasDeAssinatura(const QString& elaboradoPor);

// The layout and the rows it reads: the caller keeps both while the report runs.
struct RelatorioPronto {
    std::unique_ptr<report::MemoryPipeline> dados;
    std::unique_ptr<report::Report> layout;
    RelatorioPronto();
    ~RelatorioPronto();
    RelatorioPronto(RelatorioPronto&&) noexcept;
    RelatorioPronto& operator=(RelatorioPronto&&) noexcept;
};
RelatorioPronto montarRelatorio(const DocumentoSecoes& documento);

// Writes the document as PDF (safely: the earlier file stays on failure); returns the page count.
int gravarPdf(const DocumentoSecoes& documento, const QString& arquivo);

// Section, then the cells, one line per row (a caption line opens each table); UTF-8, commas;
// numbers as printed, other cells as the report's CSV writes text (no formula a spreadsheet runs).
void gravarCsv(const DocumentoSecoes& documento, QIODevice& saida);

} // namespace filing
