#include "CliCommon.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "db/Session.h"
#include "estorno/RelatorioPdf.h"
#include "estorno/queries/CsvWriter.h"
#include "estorno/queries/ReportParameters.h"

#include <QSaveFile>
#include <QRegularExpression>
#include <cstdio>

namespace {

// The server's own wording of a failure, or the raw text when the wording cannot be had.
QString reworded(const QString& raw)
{
    try {
        db::Query q;
        q.setSql(db::Session::defaultSession().database(QStringLiteral("Data_Base")).connection().dialect().selectMensagemErro());
        q.setString(QStringLiteral("1"), raw);
        q.open();
        const QString text = q.field(0).asString();
        return text.isEmpty() ? raw : text;
    } catch (...) {
        return raw;
    }
}

estorno::Variante variante(const QString& tipo, const QString& opcao)
{
    const bool credito = tipo == QLatin1String("credito");
    if (!credito && tipo != QLatin1String("consumo"))
        throw UsageError(QStringLiteral("--tipo é consumo ou credito, não '%1'").arg(tipo));
    const bool analitico = opcao == QLatin1String("analitico");
    if (!analitico && opcao != QLatin1String("sintetico"))
        throw UsageError(QStringLiteral("--opcao é sintetico ou analitico, não '%1'").arg(opcao));
    if (credito)
        return analitico ? estorno::Variante::AnaliticoCredito : estorno::Variante::SinteticoCredito;
    return analitico ? estorno::Variante::AnaliticoConsumo : estorno::Variante::SinteticoConsumo;
}

double numero(const CliOptions& o, const QString& name)
{
    bool ok = false;
    const double v = o.value(name).trimmed().toDouble(&ok);
    if (!o.has(name) || !ok)
        throw UsageError(QStringLiteral("--%1 precisa de um número, não '%2'").arg(name, o.value(name)));
    return v;
}

} // namespace

// estornos report (--db DIR | --pg CONNINFO) --empresa N --ano YYYY --mes MM --tipo consumo|credito
//                 --opcao sintetico|analitico (--csv FILE | --pdf FILE)
int runReport(const QStringList& args)
{
    const CliOptions o(args, {QStringLiteral("db"), QStringLiteral("pg"), QStringLiteral("empresa"), QStringLiteral("ano"),
                              QStringLiteral("mes"), QStringLiteral("tipo"), QStringLiteral("opcao"), QStringLiteral("csv"),
                              QStringLiteral("pdf")});
    estorno::ParametrosRelatorio p;
    p.codigoEmpresa = numero(o, QStringLiteral("empresa"));
    p.ano = numero(o, QStringLiteral("ano"));
    p.mes = o.value(QStringLiteral("mes"), QStringLiteral("00"));
    static const QRegularExpression mes(QStringLiteral("^(0[0-9]|1[0-2])$"));
    if (!mes.match(p.mes).hasMatch())
        throw UsageError(QStringLiteral("--mes vai de 00 (todos) a 12, não '%1'").arg(p.mes));
    const estorno::Variante v = variante(o.value(QStringLiteral("tipo"), QStringLiteral("consumo")),
                                         o.value(QStringLiteral("opcao"), QStringLiteral("sintetico")));
    if (o.has(QStringLiteral("csv")) == o.has(QStringLiteral("pdf")))
        throw UsageError(QStringLiteral("informe --csv ARQUIVO ou --pdf ARQUIVO"));
    const db::ConnectionSpec endpoint = o.connection();

    auto connection = db::Connection::open(endpoint);
    db::Database base(QStringLiteral("Data_Base"));
    base.attachHandle(connection.get());
    try {
        // The chosen company is the session's current company, as a run of the report window sees
        // it: the title block's logo is that company's.
        db::Query empresa;
        empresa.setSql(connection->dialect().setEmpresa());
        empresa.setFloat(QStringLiteral("empresa"), p.codigoEmpresa);
        empresa.execSql();
        if (o.has(QStringLiteral("pdf"))) {
            const QString file = o.value(QStringLiteral("pdf"));
            const int pages = gerarRelatorioPdf(v, p, file);
            std::printf("%s: %d página(s)\n", qPrintable(file), pages);
            return 0;
        }
        db::Query q;
        q.setUnidirectional(true);
        estorno::prepararRelatorio(q, v, p);
        q.open();
        // Written aside and put in place at the end: a failure half-way leaves no partial file.
        QSaveFile out(o.value(QStringLiteral("csv")));
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error(QStringLiteral("não foi possível gravar '%1'").arg(out.fileName()).toStdString());
        const qint64 rows = estorno::CsvWriter::write(q, out);
        if (!out.commit())
            throw std::runtime_error(QStringLiteral("não foi possível gravar '%1'").arg(out.fileName()).toStdString());
        std::printf("%s: %lld linha(s)\n", qPrintable(out.fileName()), static_cast<long long>(rows));
        return 0;
    } catch (const db::DbError& e) {
        throw std::runtime_error(reworded(e.message()).toStdString());
    }
}
