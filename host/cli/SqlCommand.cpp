#include "CliCommon.h"

#include "db/Dialect.h"
#include "estorno/queries/ConsultasRelatorio.h"

#include <cstdio>

namespace {

estorno::BaseFator baseFator(const QString& base)
{
    if (base == QLatin1String("configurada"))
        return estorno::BaseFator::Configurada;
    if (base == QLatin1String("empresa"))
        return estorno::BaseFator::Empresa;
    if (base == QLatin1String("estabelecimento"))
        return estorno::BaseFator::Estabelecimento;
    throw UsageError(QStringLiteral("--base é empresa, estabelecimento ou configurada, não '%1'").arg(terminalText(base)));
}

} // namespace

// estornos sql --tipo consumo|credito --opcao sintetico|analitico (--db DIR | --pg CONNINFO)
//              [--base empresa|estabelecimento|configurada]
// The statement is assembled from the server's dialect alone: --db or --pg says which server it is
// for, and nothing connects, so a statement can be read without a database at hand.
int runSql(const QStringList& args)
{
    const CliOptions o(args, {QStringLiteral("db"), QStringLiteral("pg"), QStringLiteral("tipo"), QStringLiteral("opcao"),
                              QStringLiteral("base")});
    const estorno::Variante v = varianteDaLinhaDeComando(o.value(QStringLiteral("tipo"), QStringLiteral("consumo")),
                                                         o.value(QStringLiteral("opcao"), QStringLiteral("sintetico")));
    const estorno::BaseFator base = baseFator(o.value(QStringLiteral("base"), QStringLiteral("configurada")));
    const db::Dialect& dialect = db::Dialect::forBackend(o.connection().backend);
    const QByteArray text = estorno::sqlConsulta(v, dialect, base).join(QLatin1Char('\n')).toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
