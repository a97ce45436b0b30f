#include "CliCommon.h"
#include "TerminalProgress.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/RoleStep.h"
#include "db/Session.h"
#include "errors/ErrorRoutines.h"
#include "estorno/ExecucaoRelatorio.h"
#include "estorno/RelatorioEmArquivo.h"
#include "estorno/queries/ParametrosRelatorio.h"
#include "frame/SessionRoutines.h"
#include "report/SafeFile.h"

#include <QRegularExpression>
#include <cstdio>

namespace {

// The server's own wording of a failure, or the raw text when the wording cannot be had.
QString reworded(const QString& raw)
{
    try {
        db::Query q;
        q.setSql(sqlMensagemErro(db::Session::defaultSession().database(QStringLiteral("Data_Base")).connection().backend()));
        q.setString(QStringLiteral("1"), raw);
        q.open();
        const QString text = q.field(0).asString();
        return text.isEmpty() ? raw : text;
    } catch (...) {
        return raw;
    }
}

// A whole number from `min` to `max`, written in digits: "nan", "1e308", "1.5" and the like are
// refused, not read as some number the report would then title and query.
qint64 inteiro(const CliOptions& o, const QString& name, qint64 min, qint64 max)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString text = o.value(name).trimmed();
    const bool ok = o.has(name) && digits.match(text).hasMatch() && text.toLongLong() >= min && text.toLongLong() <= max;
    if (!ok)
        throw UsageError(QStringLiteral("--%1 precisa de um número inteiro de %2 a %3, não '%4'")
                             .arg(name)
                             .arg(min)
                             .arg(max)
                             .arg(terminalText(o.value(name))));
    return text.toLongLong();
}

// A company the database does not have is a wrong argument, not an empty report.
void requireCompany(qint64 codigo)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM kavro_fis.empresa WHERE codigo_empresa = :empresa"));
    q.setFloat(QStringLiteral("empresa"), static_cast<double>(codigo));
    q.open();
    if (q.field(0).asInteger() == 0)
        throw UsageError(QStringLiteral("a empresa %1 não existe neste banco").arg(codigo));
}

} // namespace

// estornos relatorio (--db DIR | --pg CONNINFO) --empresa N --ano YYYY --mes MM --tipo consumo|credito
//                 --opcao sintetico|analitico (--csv FILE | --pdf FILE | --xlsx FILE)
int runReport(const QStringList& args)
{
    const CliOptions o(args, {QStringLiteral("db"), QStringLiteral("pg"), QStringLiteral("empresa"), QStringLiteral("ano"),
                              QStringLiteral("mes"), QStringLiteral("tipo"), QStringLiteral("opcao"), QStringLiteral("csv"),
                              QStringLiteral("pdf"), QStringLiteral("xlsx")});
    estorno::ParametrosRelatorio p;
    p.codigoEmpresa = static_cast<double>(inteiro(o, QStringLiteral("empresa"), 1, 2147483647));
    p.ano = static_cast<double>(inteiro(o, QStringLiteral("ano"), 1, 9999));
    p.mes = o.value(QStringLiteral("mes"), QStringLiteral("00"));
    static const QRegularExpression mes(QStringLiteral("^(0[0-9]|1[0-2])$"));
    if (!mes.match(p.mes).hasMatch())
        throw UsageError(QStringLiteral("--mes vai de 00 (todos) a 12, não '%1'").arg(terminalText(p.mes)));
    const estorno::Variante v = varianteDaLinhaDeComando(o.value(QStringLiteral("tipo"), QStringLiteral("consumo")),
                                                         o.value(QStringLiteral("opcao"), QStringLiteral("sintetico")));
    const int saidas = int(o.has(QStringLiteral("csv"))) + int(o.has(QStringLiteral("pdf"))) + int(o.has(QStringLiteral("xlsx")));
    if (saidas != 1)
        throw UsageError(QStringLiteral("informe uma saída: --csv ARQUIVO, --pdf ARQUIVO ou --xlsx ARQUIVO"));
    o.requireFileName(QStringLiteral("pdf"), QStringLiteral("o PDF vai para um arquivo, não para a saída padrão"));
    o.requireFileName(QStringLiteral("xlsx"), QStringLiteral("a planilha vai para um arquivo, não para a saída padrão"));
    // An output that is no file to replace (a device, a FIFO, a folder) is refused before the work.
    const QString output = o.value(o.has(QStringLiteral("pdf"))    ? QStringLiteral("pdf")
                                   : o.has(QStringLiteral("xlsx")) ? QStringLiteral("xlsx")
                                                                   : QStringLiteral("csv"));
    if (!report::safefile::isStandardOutput(output))
        report::safefile::checkedTarget(output);
    const db::ConnectionSpec endpoint = o.connection();

    auto connection = db::Connection::open(endpoint);
    db::serverRoleStep(*connection);
    db::Database base(QStringLiteral("Data_Base"));
    base.attachHandle(connection.get());
    try {
        requireCompany(qRound64(p.codigoEmpresa));
        // The chosen company is the session's current company, as a run of the report window sees
        // it: the title block's logo is that company's.
        db::Query empresa;
        empresa.setSql(sqlSetEmpresa(connection->backend()));
        empresa.setFloat(QStringLiteral("empresa"), p.codigoEmpresa);
        empresa.execSql();
        auto andamento = std::make_unique<TerminalProgress>();
        andamento->phase(QStringLiteral("Consultando o banco de dados..."));
        if (o.has(QStringLiteral("pdf"))) {
            const QString file = o.value(QStringLiteral("pdf"));
            const int pages = estorno::gerarRelatorioPdf(v, p, file, andamento->handler());
            andamento.reset();
            std::printf("%s: %d página(s)\n", qPrintable(terminalText(file)), pages);
            return 0;
        }
        if (o.has(QStringLiteral("xlsx"))) {
            const QString file = o.value(QStringLiteral("xlsx"));
            const qint64 rows = estorno::gerarRelatorioXlsx(v, p, file, [&](qint64 n) { andamento->rows(n); });
            andamento.reset();
            std::printf("%s: %lld linha(s)\n", qPrintable(terminalText(file)), static_cast<long long>(rows));
            return 0;
        }
        estorno::ExecucaoRelatorio execucao(v);
        execucao.preparar(p, estorno::ExecucaoRelatorio::Destino::Arquivo);
        execucao.abrir();
        // Written aside and put in place at the end: a failure half-way leaves the earlier file.
        // "-" writes to standard output, and the count goes to standard error, out of the rows' way.
        const QString file = o.value(QStringLiteral("csv"));
        qint64 rows = 0;
        report::safefile::writeOrStandardOutput(
            file, [&](QIODevice& out) { rows = execucao.paraCsv(out, [&](qint64 n) { andamento->rows(n); }); });
        andamento.reset();
        std::fprintf(report::safefile::isStandardOutput(file) ? stderr : stdout, "%s: %lld linha(s)\n",
                     qPrintable(terminalText(file)), static_cast<long long>(rows));
        return 0;
    } catch (const db::DbError& e) {
        throw std::runtime_error(reworded(e.message()).toStdString());
    }
}
