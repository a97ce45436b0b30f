/*
 * Reads from the database what an export needs, and stores and fetches the month's closings.
 * carregarApuracao is the way in for a run: it finds the companies of the CGC, runs the summary
 * and listing statements, then adds participants and access keys, the months behind the averages
 * and the EFD settings. Amounts stay exact text in the rows it returns. The order of these reads
 * counts, as later ones work on lists that earlier ones filled. gravarFechamento and
 * ultimoFechamento use the text forms of a closing, and compararBasesFator runs the credit summary
 * twice with different factor bases.
 */
#include "FonteApuracao.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Query.h"
#include "decimal/Decimal.h"
#include "estorno/queries/PrepararConsulta.h"
#include "frame/SessionRoutines.h"

#include <QHash>
#include <QMap>
#include <cstdlib>
#include <stdexcept>

namespace filing {

using decimal::Decimal;

namespace {

QString texto(const db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).asString(); }

// An amount as the statement gave it, exact digits with a point; empty for null.
QString decimal(const db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).decimalText(); }

QDate data(const db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).asDateTime().date(); }

// Returns the chosen company along with the others that share its CGC; if the chosen code is
// unknown or its CGC blank, the list is empty. The order by code fixes which company comes first,
// the one callers fall back on.
QList<Empresa> empresasDoCgc(int codigo, const QString& base)
{
    db::Query q(base);
    // A blank CGC is no CGC: it joins no company to the scope, as in the statements.
    q.setSql(QStringLiteral("SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, E.CGC, E.UF, E.INSCRICAO_ESTADUAL "
                            "FROM KAVRO_FIS.EMPRESA E "
                            "WHERE TRIM(E.CGC) = (SELECT TRIM(X.CGC) FROM KAVRO_FIS.EMPRESA X WHERE X.CODIGO_EMPRESA = :EMPRESA) "
                            "AND TRIM(E.CGC) <> '' ORDER BY E.CODIGO_EMPRESA"));
    q.setInteger(QStringLiteral("EMPRESA"), codigo);
    q.open();
    QList<Empresa> out;
    for (; !q.eof(); q.next())
        out.append({static_cast<int>(q.field(0).asInteger()), texto(q, "RAZAO_SOCIAL"), texto(q, "CGC"), texto(q, "UF"),
                    texto(q, "INSCRICAO_ESTADUAL")});
    return out;
}

void lerSintetico(Apuracao& a, const estorno::ParametrosRelatorio& p, const QString& base)
{
    db::Query q(base);
    const bool consumo = a.tipo == TipoEstorno::ConsumoProprio;
    estorno::prepararConsulta(q, consumo ? estorno::Variante::SinteticoConsumo : estorno::Variante::SinteticoCredito, p);
    q.open();
    for (; !q.eof(); q.next()) {
        if (consumo) {
            // The values follow the field order of LinhaConsumo. Own consumption keeps a single
            // row, so a further one would replace the one before.
            a.consumo = LinhaConsumo{decimal(q, "CONSUMO_PROPRIO"), decimal(q, "FATURAMENTO"), decimal(q, "ESCRITURADO"),
                                     decimal(q, "DEVOLUCAO"),       decimal(q, "CREDITO"),     decimal(q, "FATOR"),
                                     decimal(q, "ICMS_ESTORNAR")};
            continue;
        }
        LinhaCredito l;
        l.empresa = static_cast<int>(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
        l.saidasBeneficiadas = decimal(q, "SAIDA_BENEFICIADAS");
        l.mediaSaidas = decimal(q, "MEDIA_SAIDAS");
        l.saidaSemRetorno = decimal(q, "SAIDA_SEM_RETORNO");
        l.mediaSemRetorno = decimal(q, "MEDIA_SEM_RETORNO");
        l.escriturado = decimal(q, "ESCRITURADO");
        l.devolucao = decimal(q, "DEVOLUCAO");
        l.credito = decimal(q, "CREDITO");
        l.fator = decimal(q, "FATOR");
        l.estorno = decimal(q, "ESTORNO");
        l.creditoApropriado = decimal(q, "CREDITO_APROPRIADO");
        // Any text here makes figura refuse the month, whatever the factor says.
        l.motivoFator = texto(q, "MOTIVO_FATOR");
        a.credito << l;
    }
}

// The listing's credited inputs and returns: own consumption, row types 2 (booked inputs) and 4
// (returns); credit reversal, 0 (benefit booked inputs) and 1 (their returns), whose counted ICMS
// is the listing's own (0 for an excluded material).
void lerAnalitico(Apuracao& a, const estorno::ParametrosRelatorio& p, const QString& base)
{
    db::Query q(base);
    const bool consumo = a.tipo == TipoEstorno::ConsumoProprio;
    estorno::prepararConsulta(q, consumo ? estorno::Variante::AnaliticoConsumo : estorno::Variante::AnaliticoCredito, p);
    q.open();
    const qint64 entrada = consumo ? 2 : 0;
    const qint64 devolucao = consumo ? 4 : 1;
    // The outputs behind the factor: own consumption 0 and total billing 1; benefited 2 and
    // without return 3.
    const qint64 primeiraSaida = consumo ? 0 : 2;
    // Sums per company and CFOP, with the two output row types kept apart in the pair: for own
    // consumption first is ORDER_TIPO 0 and second is 1, for credit reversal they are 2 and 3.
    QMap<QPair<int, QString>, QPair<Decimal, Decimal>> saidas;
    for (; !q.eof(); q.next()) {
        const qint64 ordem = q.fieldByName(QStringLiteral("ORDER_TIPO")).asInteger();
        if (ordem == primeiraSaida || ordem == primeiraSaida + 1) {
            const int empresa = static_cast<int>(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
            auto& par = saidas[qMakePair(empresa, texto(q, "CFOP").trimmed())];
            const Decimal v = Decimal::parse(decimal(q, "VALOR_CONTABIL").toStdString()).value_or(Decimal());
            (ordem == primeiraSaida ? par.first : par.second) = (ordem == primeiraSaida ? par.first : par.second) + v;
            continue;
        }
        if (ordem != entrada && ordem != devolucao)
            continue;
        // participante and chave are left empty here; lerIdentidades fills them once the whole
        // list is read.
        Movimento m;
        m.empresa = static_cast<int>(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
        m.idNota = q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger();
        m.documento = texto(q, "DOCUMENTO");
        m.especie = texto(q, "ESPECIE");
        m.serie = texto(q, "SERIE");
        m.emissao = q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime();
        m.codigoMaterial = texto(q, "CODIGO_MATERIAL");
        m.codigoProduto = texto(q, "CODIGO_PRODUTO");
        m.descricao = texto(q, "DESCRICAO_PRODUTO");
        m.valorIcms = decimal(q, "VALOR_ICMS");
        // Own consumption counts the full ICMS of the row, credit reversal the amount that the
        // listing itself counts. unidades later takes this field as the base of the allocation.
        m.contado = consumo ? m.valorIcms : decimal(q, "VALOR_ICMS_ESTORNAR");
        (ordem == entrada ? a.entradas : a.devolucoes) << m;
    }
    // The map gives the rows sorted by company and then CFOP, whatever order the listing had.
    for (auto it = saidas.cbegin(); it != saidas.cend(); ++it)
        a.saidasPorCfop.append({it.key().first, it.key().second, QString::fromStdString(it.value().first.toString()),
                                QString::fromStdString(it.value().second.toString())});
}

// Participant and access key of the documents, from their documents' view: the credited inputs
// from the input view, the returns (outputs) from the output view.
void lerIdentidades(QList<Movimento>& movimentos, const QList<Empresa>& empresas, const QString& visao, const QString& base)
{
    if (movimentos.isEmpty())
        return;
    // The query takes the span between the lowest and highest id, not a list of ids, so the number
    // of binds does not grow with the documents. Notes 12, 7 and 30 read everything from 7 to 30;
    // rows for notes not in the list are simply not picked up.
    qint64 primeiro = movimentos.first().idNota, ultimo = primeiro;
    for (const Movimento& m : std::as_const(movimentos)) {
        primeiro = std::min(primeiro, m.idNota);
        ultimo = std::max(ultimo, m.idNota);
    }
    // Three companies give ":E0, :E1, :E2"; the loop that sets the values must number them the
    // same way.
    QStringList binds;
    for (int i = 0; i < empresas.size(); ++i)
        binds << QStringLiteral(":E%1").arg(i);
    db::Query q(base);
    // A view name cannot be bound as a parameter, so visao is put into the text; carregarApuracao
    // passes one of two fixed names.
    q.setSql(QStringLiteral("SELECT DISTINCT NF.ID_NOTA_FISCAL, NF.CGC_PARTICIPANTE, NF.CHAVE_ACESSO "
                            "FROM KAVRO_FIS.%1 NF "
                            "WHERE NF.ID_NOTA_FISCAL BETWEEN :PRIMEIRO AND :ULTIMO AND NF.CODIGO_EMPRESA IN (%2)")
                 .arg(visao, binds.join(QStringLiteral(", "))));
    q.setInteger(QStringLiteral("PRIMEIRO"), primeiro);
    q.setInteger(QStringLiteral("ULTIMO"), ultimo);
    for (int i = 0; i < empresas.size(); ++i)
        q.setInteger(QStringLiteral("E%1").arg(i), empresas.at(i).codigo);
    q.open();
    QHash<qint64, QPair<QString, QString>> porNota;
    for (; !q.eof(); q.next())
        porNota.insert(q.field(0).asInteger(), {q.field(1).asString(), q.field(2).asString()});
    for (Movimento& m : movimentos) {
        // A note that the view lacks keeps both fields empty, and completarDocumentos reports it
        // if it gets a line and its model needs a participant.
        const auto it = porNota.constFind(m.idNota);
        if (it != porNota.cend()) {
            m.participante = it->first;
            m.chave = it->second;
        }
    }
}

// The eleven months before the filed one as stored for each company's averages, and the month
// itself from the statement: the twelve the server's average reads.
void lerJanelaMedias(Apuracao& a, const QString& base)
{
    // Months are counted in one running number so that the window can cross a year's end: March
    // 2025 is 2025 * 12 + 2 = 24302, and eleven back is 24291, which 24291 / 12 and 24291 % 12 + 1
    // turn into April 2024.
    const int referencia = a.ano * 12 + a.mes - 1;
    for (const LinhaCredito& l : std::as_const(a.credito)) {
        // first holds the stored value of type B and second that of type R.
        QMap<int, QPair<QString, QString>> meses;
        db::Query q(base);
        q.setSql(QStringLiteral("SELECT H.ANO, H.MES, H.TIPO, H.VALOR FROM KAVRO_FIS.HISTORICO_CREDITOS_PROPORCIONAL H "
                                "WHERE H.CODIGO_EMPRESA = :EMPRESA AND H.ANO * 12 + H.MES - 1 BETWEEN :DE AND :ATE "
                                "AND H.TIPO IN ('B', 'R')"));
        q.setInteger(QStringLiteral("EMPRESA"), l.empresa);
        q.setInteger(QStringLiteral("DE"), referencia - 11);
        q.setInteger(QStringLiteral("ATE"), referencia - 1);
        q.open();
        for (; !q.eof(); q.next()) {
            // Same counting as in referencia and in the WHERE clause; the three must stay alike
            // for the lookup below to find the month.
            const int mes = static_cast<int>(q.field(0).asInteger() * 12 + q.field(1).asInteger() - 1);
            (texto(q, "TIPO").trimmed() == QLatin1String("B") ? meses[mes].first : meses[mes].second) = decimal(q, "VALOR");
        }
        // Each company gets all eleven months, with empty texts where nothing is stored, so a gap
        // stays visible instead of shortening the window.
        for (int m = referencia - 11; m < referencia; ++m)
            a.janelaMedias.append({l.empresa, m / 12, m % 12 + 1, meses.value(m).first, meses.value(m).second, false});
        a.janelaMedias.append({l.empresa, a.ano, a.mes, l.saidasBeneficiadas, l.saidaSemRetorno, true});
    }
}

// Tests for null first, so a limit that is not set becomes an invalid QDate.
QDate dataOpcional(const db::Query& q, const char* campo)
{
    return q.fieldByName(QLatin1String(campo)).isNull() ? QDate() : data(q, campo);
}

// Expects uf trimmed and in capitals, since the queries compare it as it is. Each query lives in a
// block of its own and is gone before the next one opens.
ConfiguracaoEfd lerConfiguracao(const QString& uf, TipoEstorno tipo, const QString& base)
{
    ConfiguracaoEfd c;
    {
        db::Query q(base);
        q.setSql(QStringLiteral("SELECT ID_AJUSTE_ESTORNO, VERSAO, UF, TIPO_ESTORNO, INICIO_VALIDADE, FIM_VALIDADE, MODO, "
                                "CODIGO_AJUSTE, DESCRICAO, BASE_LEGAL, DETALHE_E113 FROM KAVRO_FIS.EFD_AJUSTE_ESTORNO "
                                "WHERE UF = :UF AND TIPO_ESTORNO = :TIPO ORDER BY ID_AJUSTE_ESTORNO"));
        q.setString(QStringLiteral("UF"), uf);
        q.setString(QStringLiteral("TIPO"), codigoTipo(tipo));
        q.open();
        for (; !q.eof(); q.next()) {
            AjusteEstorno a;
            a.id = static_cast<int>(q.field(0).asInteger());
            a.versao = static_cast<int>(q.field(1).asInteger());
            a.uf = texto(q, "UF").trimmed().toUpper();
            a.tipo = tipo;
            a.inicio = dataOpcional(q, "INICIO_VALIDADE");
            a.fim = dataOpcional(q, "FIM_VALIDADE");
            const std::optional<ModoAjuste> modo = lerModo(texto(q, "MODO"));
            const std::optional<DetalheE113> detalhe = lerDetalhe(texto(q, "DETALHE_E113"));
            // An unknown mode or detail stops the load with an exception instead of falling back
            // to a default. All settings of the state and type are read, so one outside its
            // validity has the same effect.
            if (!modo || !detalhe)
                throw std::runtime_error(
                    QStringLiteral("A configuração da EFD nº %1 tem modo \"%2\" ou detalhe \"%3\" desconhecido.")
                        .arg(a.id)
                        .arg(texto(q, "MODO"), texto(q, "DETALHE_E113"))
                        .toStdString());
            a.modo = *modo;
            a.detalhe = *detalhe;
            // Capitals and no outer blanks here and in the code table below, because exportar
            // compares the two codes for equality.
            a.codigo = texto(q, "CODIGO_AJUSTE").trimmed().toUpper();
            a.descricao = texto(q, "DESCRICAO");
            a.baseLegal = texto(q, "BASE_LEGAL");
            c.ajustes << a;
        }
    }
    {
        db::Query q(base);
        q.setSql(QStringLiteral("SELECT CODIGO, UF, DESCRICAO, INICIO_VALIDADE, FIM_VALIDADE FROM KAVRO_FIS.EFD_CODIGO_AJUSTE "
                                "WHERE UF = :UF ORDER BY CODIGO"));
        q.setString(QStringLiteral("UF"), uf);
        q.open();
        for (; !q.eof(); q.next())
            c.codigos.append({texto(q, "CODIGO").trimmed().toUpper(), texto(q, "UF"), texto(q, "DESCRICAO"),
                              dataOpcional(q, "INICIO_VALIDADE"), dataOpcional(q, "FIM_VALIDADE")});
    }
    {
        db::Query q(base);
        q.setSql(QStringLiteral("SELECT ESPECIE, COD_MOD, ELETRONICO FROM KAVRO_FIS.EFD_MODELO_DOCUMENTO ORDER BY ESPECIE"));
        q.open();
        for (; !q.eof(); q.next())
            c.modelos.append({texto(q, "ESPECIE"), texto(q, "COD_MOD"), q.field(2).asInteger() == 1});
    }
    {
        db::Query q(base);
        q.setSql(QStringLiteral("SELECT VALOR FROM KAVRO_FIS.EFD_PARAMETRO WHERE NOME = 'CODIGO_PARTICIPANTE'"));
        q.open();
        // A missing or blank parameter leaves the pattern as ConfiguracaoEfd was built with.
        if (!q.isEmpty() && !texto(q, "VALOR").trimmed().isEmpty())
            c.codigoParticipante = texto(q, "VALOR").trimmed();
    }
    return c;
}

} // namespace

Apuracao carregarApuracao(int codigoEmpresa, int ano, int mes, TipoEstorno tipo, const QString& base)
{
    Apuracao a;
    a.tipo = tipo;
    a.ano = ano;
    a.mes = mes;
    a.empresaEscolhida = codigoEmpresa;
    a.empresas = empresasDoCgc(codigoEmpresa, base);
    if (a.empresas.isEmpty())
        return a; // no establishment: the export says why
    const estorno::ParametrosRelatorio p{double(codigoEmpresa), double(ano),
                                         QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'))};
    // lerSintetico fills a.credito, which lerJanelaMedias walks, and lerAnalitico fills the two
    // lists that lerIdentidades completes; moved ahead of them, those steps would find nothing to
    // do.
    lerSintetico(a, p, base);
    lerAnalitico(a, p, base);
    lerIdentidades(a.entradas, a.empresas, QStringLiteral("V_NOTA_ENTRADA_ICMS"), base);
    lerIdentidades(a.devolucoes, a.empresas, QStringLiteral("V_NOTA_SAIDA_ICMS"), base);
    if (tipo == TipoEstorno::Credito)
        lerJanelaMedias(a, base);
    // Same choice as in conferirEstabelecimento, the chosen company or else the first, so that the
    // settings are read for the state the export will use.
    QString uf = a.empresas.first().uf;
    for (const Empresa& e : std::as_const(a.empresas))
        if (e.codigo == codigoEmpresa)
            uf = e.uf;
    a.configuracao = lerConfiguracao(uf.trimmed().toUpper(), tipo, base);
    return a;
}

std::optional<Fechamento> ultimoFechamento(const QString& cnpj, int ano, int mes, TipoEstorno tipo, const QString& base)
{
    db::Query q(base);
    // Highest version first, so the single row read is the month's latest closing.
    q.setSql(QStringLiteral("SELECT ID_FECHAMENTO, VALOR, CODIGO_AJUSTE, HASH_LINHAS, ID_AJUSTE_ESTORNO, VERSAO_AJUSTE, USUARIO, "
                            "DATA_HORA, DOCUMENTOS, VERSAO, SUBSTITUI, SAIDAS FROM KAVRO_FIS.EFD_FECHAMENTO "
                            "WHERE CGC = :CGC AND ANO = :ANO AND MES = :MES AND TIPO_ESTORNO = :TIPO ORDER BY VERSAO DESC"));
    vincularMes(q, cnpj, ano, mes, tipo);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    Fechamento f;
    f.id = static_cast<int>(q.field(0).asInteger());
    f.cnpj = cnpj;
    f.ano = ano;
    f.mes = mes;
    f.tipo = tipo;
    f.valor = centavosDeTexto(decimal(q, "VALOR")).value_or(Decimal());
    f.codigo = texto(q, "CODIGO_AJUSTE");
    f.sha256 = texto(q, "HASH_LINHAS");
    f.idAjuste = static_cast<int>(q.fieldByName(QStringLiteral("ID_AJUSTE_ESTORNO")).asInteger());
    f.versaoAjuste = static_cast<int>(q.fieldByName(QStringLiteral("VERSAO_AJUSTE")).asInteger());
    f.usuario = texto(q, "USUARIO");
    f.dataHora = q.fieldByName(QStringLiteral("DATA_HORA")).asDateTime();
    f.documentos = documentosDoTexto(texto(q, "DOCUMENTOS"));
    f.versao = static_cast<int>(q.fieldByName(QStringLiteral("VERSAO")).asInteger());
    f.substitui = static_cast<int>(q.fieldByName(QStringLiteral("SUBSTITUI")).asInteger());
    f.saidas = saidasDoTexto(texto(q, "SAIDAS"));
    return f;
}

namespace {

QString valorDecimal(const Decimal& v) { return QString::fromStdString(v.toString(2)); }

// The server's closing routine numbers, versions and stamps the closing under its own lock and
// with its own rights. The embedded engine does the same in one INSERT, which SQLite runs as one
// write transaction: the number and version it reads cannot be taken by another writer.
QString sqlGravarFechamento(db::Backend backend)
{
    // The casts give each parameter the type of the argument it stands for, and the routine's
    // result comes back as a column, which gravarNumerado reads.
    if (backend == db::Backend::Postgres)
        return QStringLiteral(
            "SELECT kavro_fis.grava_fechamento(CAST(:CGC AS text), CAST(:ANO AS integer), CAST(:MES AS integer), "
            "CAST(:TIPO AS text), CAST(:VALOR AS numeric), CAST(:CODIGO AS text), CAST(:HASH AS text), "
            "CAST(:AJUSTE AS integer), CAST(:VERSAO AS integer), CAST(:DOCUMENTOS AS text), CAST(:SAIDAS AS text)) AS ID");
    // MAX over no rows still gives one row, with null, so the first closing gets version 1 and a
    // null SUBSTITUI. With versions 1 and 2 stored for the month, the new row gets 3 and names the
    // id of version 2.
    return QStringLiteral(
        "INSERT INTO KAVRO_FIS.EFD_FECHAMENTO (ID_FECHAMENTO, CGC, ANO, MES, TIPO_ESTORNO, VALOR, CODIGO_AJUSTE, HASH_LINHAS, "
        "ID_AJUSTE_ESTORNO, VERSAO_AJUSTE, USUARIO, DATA_HORA, DOCUMENTOS, VERSAO, SUBSTITUI, SAIDAS) "
        "SELECT (SELECT COALESCE(MAX(ID_FECHAMENTO), 0) + 1 FROM KAVRO_FIS.EFD_FECHAMENTO), :CGC, :ANO, :MES, :TIPO, :VALOR, "
        ":CODIGO, :HASH, :AJUSTE, :VERSAO, kavro_user(), strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), :DOCUMENTOS, "
        "COALESCE(MAX(F.VERSAO), 0) + 1, (SELECT G.ID_FECHAMENTO FROM KAVRO_FIS.EFD_FECHAMENTO G WHERE G.CGC = :CGC "
        "AND G.ANO = :ANO AND G.MES = :MES AND G.TIPO_ESTORNO = :TIPO ORDER BY G.VERSAO DESC LIMIT 1), :SAIDAS "
        "FROM KAVRO_FIS.EFD_FECHAMENTO F WHERE F.CGC = :CGC AND F.ANO = :ANO AND F.MES = :MES AND F.TIPO_ESTORNO = :TIPO");
}

} // namespace

int gravarFechamento(const Fechamento& f, const QString& base)
{
    // One row holds the closing, its documents and its output side: stored together or not at all.
    db::Query q(base);
    const db::Backend backend = q.database().connection().dialect().backend();
    q.setSql(sqlGravarFechamento(backend));
    // The id, version, user and time held in f are not sent; the statement or the server's routine
    // sets its own.
    vincularMes(q, f.cnpj, f.ano, f.mes, f.tipo);
    q.setString(QStringLiteral("VALOR"), valorDecimal(f.valor));
    q.setString(QStringLiteral("CODIGO"), f.codigo);
    q.setString(QStringLiteral("HASH"), f.sha256);
    q.setInteger(QStringLiteral("AJUSTE"), f.idAjuste);
    q.setInteger(QStringLiteral("VERSAO"), f.versaoAjuste);
    q.setString(QStringLiteral("DOCUMENTOS"), documentosEmTexto(f.documentos));
    q.setString(QStringLiteral("SAIDAS"), saidasEmTexto(f.saidas));
    return gravarNumerado(q);
}

// The statement must hold :CGC, :ANO, :MES and :TIPO and be set before the call. Reading and
// storing both bind through here, so a closing is looked up by the values it was stored under.
void vincularMes(db::Query& q, const QString& cnpj, int ano, int mes, TipoEstorno tipo)
{
    q.setString(QStringLiteral("CGC"), cnpj);
    q.setInteger(QStringLiteral("ANO"), ano);
    q.setInteger(QStringLiteral("MES"), mes);
    q.setString(QStringLiteral("TIPO"), codigoTipo(tipo));
}

// On PostgreSQL the statement is a query whose first column is the new number. On SQLite
// last_insert_rowid belongs to the connection, so it is asked through the same database name right
// after the insert, and it equals the id only if the table's id column is its rowid.
int gravarNumerado(db::Query& q)
{
    if (q.database().connection().dialect().backend() == db::Backend::Postgres) {
        q.open();
        return static_cast<int>(q.field(0).asInteger());
    }
    q.execSql();
    db::Query id(q.database().databaseName());
    id.setSql(QStringLiteral("SELECT last_insert_rowid() AS ID FROM dual"));
    id.open();
    return static_cast<int>(id.field(0).asInteger());
}

// The user as the database session knows it, by a query that depends on the backend; empty if that
// gives no row.
QString usuarioDaSessao(const QString& base)
{
    db::Query q(base);
    q.setSql(sqlUser(q.database().connection().backend()));
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

// Asks the database for the time, which need not agree with this machine's clock when the server
// runs elsewhere.
QDateTime relogioDoServidor(const QString& base)
{
    db::Query q(base);
    q.setSql(sqlSysdate(q.database().connection().backend()));
    q.open();
    return q.field(0).asDateTime();
}

namespace {

QList<LinhaCredito> linhasCredito(int codigoEmpresa, int ano, int mes, estorno::BaseFator baseFator, const QString& base)
{
    // lerSintetico reads only the type from this Apuracao and takes company, month and factor base
    // from the parameters, so the other fields can stay unset.
    Apuracao a;
    a.tipo = TipoEstorno::Credito;
    estorno::ParametrosRelatorio p{double(codigoEmpresa), double(ano), QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'))};
    p.baseFator = baseFator;
    lerSintetico(a, p, base);
    return a.credito;
}

} // namespace

ComparacaoBasesFator compararBasesFator(int codigoEmpresa, int ano, int mes, const QString& base)
{
    ComparacaoBasesFator c;
    // Both runs cover the same company and month and differ only in the factor base asked for, so
    // the two lists can be set side by side.
    c.porEmpresa = linhasCredito(codigoEmpresa, ano, mes, estorno::BaseFator::Empresa, base);
    c.porEstabelecimento = linhasCredito(codigoEmpresa, ano, mes, estorno::BaseFator::Estabelecimento, base);
    db::Query q(base);
    q.setSql(QStringLiteral("SELECT BF.BASE FROM KAVRO_FIS.EFD_BASE_FATOR BF, KAVRO_FIS.EMPRESA E "
                            "WHERE E.CODIGO_EMPRESA = :EMPRESA AND BF.UF = UPPER(TRIM(E.UF))"));
    q.setInteger(QStringLiteral("EMPRESA"), codigoEmpresa);
    q.open();
    // No row for the state, or another value in it, reads as the per-company base.
    c.porEstabelecimentoConfigurado = !q.isEmpty() && texto(q, "BASE").trimmed() == QLatin1String("ESTABELECIMENTO");
    return c;
}

} // namespace filing
