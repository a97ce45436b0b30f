/*
 * Gathers from the database what the merge needs besides the export itself. The export's
 * apportioned parcels decide which participants and items are looked up, its state selects the
 * payment rule, and its establishment, month and reversal type select the earlier closings. A
 * lookup that finds no row raises no error here: the entry is left out or the field keeps its
 * initial value, so whoever uses the result must allow for gaps.
 */
#include "CadastroEfd.h"

#include "TextoEfd.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QSet>

namespace filing {

namespace {

// Trims the column's text, so padding in fixed-width columns does not reach the file or the
// comparisons.
QString texto(const db::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo)).asString().trimmed(); }

} // namespace

CadastroMescla carregarCadastro(const Exportacao& e, const QString& base)
{
    CadastroMescla c;
    QSet<QString> documentos;
    // Parcels of zero or less need no register entry. Reducing the document to digits makes a
    // punctuated and a plain form of the same number one lookup, and the register must hold it as
    // digits to be found. The set also means the participants come in no fixed order.
    for (const ParcelaRateio& p : e.rateio)
        if (p.valor > 0 && !soDigitos(p.cnpj).isEmpty())
            documentos << soDigitos(p.cnpj);
    for (const QString& d : std::as_const(documentos)) {
        db::Query q(base);
        q.setSql(QStringLiteral("SELECT DOCUMENTO, NOME, INSCRICAO_ESTADUAL, CODIGO_MUNICIPIO, ENDERECO, NUMERO, COMPLEMENTO, "
                                "BAIRRO FROM KAVRO_FIS.EFD_PARTICIPANTE WHERE DOCUMENTO = :DOCUMENTO"));
        q.setString(QStringLiteral("DOCUMENTO"), d);
        q.open();
        if (!q.isEmpty())
            c.participantes.append({d, texto(q, "NOME"), texto(q, "INSCRICAO_ESTADUAL"), texto(q, "CODIGO_MUNICIPIO"),
                                    texto(q, "ENDERECO"), texto(q, "NUMERO"), texto(q, "COMPLEMENTO"), texto(q, "BAIRRO")});
    }
    // Items as the E113 names them: the document's product, whose material is the register, or
    // the material itself when the document has no product.
    QSet<QString> itens;
    for (const ParcelaRateio& p : e.rateio)
        if (p.valor > 0 && !p.item.trimmed().isEmpty())
            itens << p.item.trimmed();
    for (const QString& i : std::as_const(itens)) {
        db::Query q(base);
        // The product code is tried first, and the description, unit, type and NCM come from the
        // material it points to.
        q.setSql(
            QStringLiteral("SELECT M.DESCRICAO, M.UNIDADE, M.TIPO_MATERIAL, M.NCM FROM KAVRO_VEN.PRODUTO P, "
                           "KAVRO_MAT.MATERIAL M WHERE P.CODIGO_PRODUTO = :CODIGO AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"));
        q.setString(QStringLiteral("CODIGO"), i);
        q.open();
        // Only a code made wholly of digits can be a material number. At most 9 digits keeps toInt
        // within range, since 999999999 is below the 32-bit limit of 2147483647; a longer code
        // would convert to 0 and search for the wrong material.
        if (q.isEmpty() && soDigitos(i) == i && i.size() <= 9) {
            q.setSql(QStringLiteral("SELECT DESCRICAO, UNIDADE, TIPO_MATERIAL, NCM FROM KAVRO_MAT.MATERIAL "
                                    "WHERE CODIGO_MATERIAL = :CODIGO"));
            q.setInteger(QStringLiteral("CODIGO"), i.toInt());
            q.open();
        }
        // The search used the trimmed code, but the entry carries the code as limparTexto returns
        // it.
        if (!q.isEmpty())
            c.itens.append(
                {limparTexto(i, 60), texto(q, "DESCRICAO"), texto(q, "UNIDADE"), texto(q, "TIPO_MATERIAL"), texto(q, "NCM")});
    }
    {
        db::Query q(base);
        q.setSql(QStringLiteral("SELECT UF, CODIGO_OBRIGACAO, CODIGO_RECEITA, DIA_VENCIMENTO, MESES_DEPOIS "
                                "FROM KAVRO_FIS.EFD_RECOLHIMENTO WHERE UF = :UF"));
        q.setString(QStringLiteral("UF"), e.estabelecimento.uf);
        q.open();
        // A state without a row leaves c.recolhimento as CadastroMescla starts it.
        if (!q.isEmpty()) {
            RecolhimentoUf r;
            r.uf = texto(q, "UF");
            r.codigoObrigacao = texto(q, "CODIGO_OBRIGACAO");
            r.codigoReceita = texto(q, "CODIGO_RECEITA");
            r.diaVencimento = static_cast<int>(q.fieldByName(QStringLiteral("DIA_VENCIMENTO")).asInteger());
            r.mesesDepois = static_cast<int>(q.fieldByName(QStringLiteral("MESES_DEPOIS")).asInteger());
            c.recolhimento = r;
        }
    }
    {
        db::Query q(base);
        q.setSql(QStringLiteral("SELECT VALOR FROM KAVRO_FIS.EFD_PARAMETRO WHERE NOME = 'CODIGO_PARTICIPANTE'"));
        q.open();
        // A missing or blank parameter keeps the template that CadastroMescla starts with.
        if (!q.isEmpty() && !texto(q, "VALOR").isEmpty())
            c.modeloParticipante = texto(q, "VALOR");
    }
    {
        db::Query q(base);
        // More than one closing may match, and each one's hash is kept. They are put in lower
        // case, so hashes compared with them must be in lower case too.
        q.setSql(QStringLiteral("SELECT HASH_LINHAS FROM KAVRO_FIS.EFD_FECHAMENTO "
                                "WHERE CGC = :CGC AND ANO = :ANO AND MES = :MES AND TIPO_ESTORNO = :TIPO"));
        q.setString(QStringLiteral("CGC"), e.estabelecimento.cnpj);
        q.setInteger(QStringLiteral("ANO"), e.ano);
        q.setInteger(QStringLiteral("MES"), e.mes);
        q.setString(QStringLiteral("TIPO"), codigoTipo(e.tipo));
        q.open();
        for (; !q.eof(); q.next())
            c.hashesAnteriores << texto(q, "HASH_LINHAS").toLower();
    }
    return c;
}

} // namespace filing
