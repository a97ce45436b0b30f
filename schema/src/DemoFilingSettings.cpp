/*
 * Fills the demo database with what the tax filing needs besides the invoices: company
 * registrations, reversal adjustment texts, factor bases, payment rules and the participants'
 * register. The two functions are independent of each other but read tables filled earlier: the
 * settings need the companies, the participants need the invoice headers. Each failed statement
 * throws std::runtime_error with the database's text, and no transaction is opened here, so
 * undoing a partial run is up to the caller.
 */
#include "DemoFilingSettings.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace kavroserver {

namespace {

// For fixed statements without bound values; the queries that take data prepare their own.
void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error(("configuração da EFD de demonstração: " + q.lastError().databaseText()).toStdString());
}

} // namespace

void writeDemoFilingSettings(QSqlDatabase& db)
{
    // One establishment, one state registration: the codes that share a CGC take the lowest code's.
    QMap<QString, QString> inscricao; // CGC -> the lowest code's registration
    // Collected first and written after the read loop, so the table is not updated while its rows
    // are still being fetched.
    QList<QPair<int, QString>> empresas;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT codigo_empresa, TRIM(cgc), inscricao_estadual FROM kavro_fis.empresa ORDER BY codigo_empresa")))
        throw std::runtime_error(("empresas de demonstração: " + q.lastError().databaseText()).toStdString());
    while (q.next()) {
        // Rows arrive by ascending code, so the first one seen for a CGC is the lowest. If codes 1
        // and 2 share a CGC, both end up with the registration of code 1; dropping the ORDER BY
        // would break this.
        if (!inscricao.contains(q.value(1).toString()))
            inscricao.insert(q.value(1).toString(), q.value(2).toString());
        empresas.append({q.value(0).toInt(), inscricao.value(q.value(1).toString())});
    }
    for (const auto& [codigo, ie] : std::as_const(empresas)) {
        QSqlQuery u(db);
        u.prepare(QStringLiteral("UPDATE kavro_fis.empresa SET inscricao_estadual = ? WHERE codigo_empresa = ?"));
        u.addBindValue(ie);
        u.addBindValue(codigo);
        if (!u.exec())
            throw std::runtime_error(("empresas de demonstração: " + u.lastError().databaseText()).toStdString());
    }
    // One row per state and reversal type, 'C' for own consumption and 'B' for benefited outputs.
    // The names in braces, such as {MES} or {FATOR}, are stored as they stand and not filled in
    // here. fromUtf8 keeps the accents and signs of the texts intact.
    exec(
        db,
        QString::fromUtf8(
            "INSERT INTO kavro_fis.efd_ajuste_estorno (id_ajuste_estorno, uf, tipo_estorno, inicio_validade, fim_validade, modo, "
            "codigo_ajuste, descricao, base_legal, detalhe_e113, versao) VALUES "
            "(1, 'SP', 'C', '2009-01-01 00:00:00', NULL, 'E111', 'SP010309', "
            "'Estorno de crédito - uso e consumo de mercadorias de {MES}/{ANO}: fator {FATOR} sobre crédito de R$ {CREDITO} "
            "({BASE_LEGAL})', 'RICMS/SP art. 67, V; LC 87/96 art. 21, III', 'D', 1), "
            "(2, 'SP', 'B', '2009-01-01 00:00:00', NULL, 'E111', 'SP010399', "
            "'Outras hipóteses - estorno proporcional às saídas com crédito presumido de {MES}/{ANO}: fator {FATOR} "
            "sobre crédito de R$ {CREDITO} ({BASE_LEGAL})', "
            "'LC 87/96 art. 20 §3º e art. 21; ato concessivo do crédito presumido', 'D', 1), "
            "(3, 'MG', 'C', '2009-01-01 00:00:00', NULL, 'C197', 'MG50000999', "
            "'Estorno de crédito por consumo próprio de {MES}/{ANO}: fator {FATOR} sobre crédito de R$ {CREDITO}', "
            "'RICMS/MG 2023, arts. 42 e 44', 'D', 1), "
            "(4, 'MG', 'B', '2009-01-01 00:00:00', NULL, 'C197', 'MG50000999', "
            "'Estorno de crédito proporcional às saídas beneficiadas de {MES}/{ANO}: fator {FATOR} sobre crédito de R$ {CREDITO}', "
            "'RICMS/MG 2023, arts. 42 e 44; ato concessivo do crédito presumido', 'D', 1)"));
    // Both demo states work out the credit reversal's factor per company code.
    exec(db, QStringLiteral("INSERT INTO kavro_fis.efd_base_fator (uf, base) VALUES ('SP', 'EMPRESA'), ('MG', 'EMPRESA')"));

    // How each state's own ICMS is paid, for an E116 the merge writes: São Paulo's revenue code
    // 046-2 and Minas Gerais' 121-0, both due on the 20th of the next month in the demo.
    exec(db, QStringLiteral("INSERT INTO kavro_fis.efd_recolhimento (uf, codigo_obrigacao, codigo_receita, dia_vencimento, "
                            "meses_depois) VALUES ('SP', '000', '046-2', 20, 1), ('MG', '000', '121-0', 20, 1)"));
}

void writeDemoParticipants(QSqlDatabase& db)
{
    // The participants' register behind the 0150 lines: every CNPJ the demo's documents name,
    // in the capital of the document's state.
    QSqlQuery p(db);
    // Grouping leaves one row per stored CNPJ; where its documents differ in name or state, MAX
    // settles on one value for each.
    if (!p.exec(QStringLiteral("SELECT cgc_participante, MAX(nome_participante), MAX(uf_cliente) FROM kavro_fis.nota_fiscal "
                               "WHERE cgc_participante IS NOT NULL GROUP BY cgc_participante ORDER BY cgc_participante")))
        throw std::runtime_error(("participantes de demonstração: " + p.lastError().databaseText()).toStdString());
    QMap<QString, QPair<QString, QString>> participantes;
    while (p.next()) {
        QString doc;
        // Keeps the digits only, so a punctuated number and its bare form become the same
        // document.
        for (QChar c : p.value(0).toString())
            if (c.isDigit())
                doc += c;
        // Only 14 digits (CNPJ) or 11 (CPF) are accepted; anything else is skipped. When two
        // spellings reduce to the same digits, the first one read wins and the document is
        // inserted once.
        if ((doc.size() == 14 || doc.size() == 11) && !participantes.contains(doc))
            participantes.insert(doc, {p.value(1).toString().trimmed(), p.value(2).toString().trimmed()});
    }
    for (auto it = participantes.cbegin(); it != participantes.cend(); ++it) {
        QSqlQuery i(db);
        i.prepare(QStringLiteral("INSERT INTO kavro_fis.efd_participante (documento, nome, inscricao_estadual, codigo_municipio, "
                                 "endereco, numero, complemento, bairro) VALUES (?, ?, NULL, ?, ?, ?, NULL, ?)"));
        // Two addresses serve the whole register: MG gets one, any other state the other.
        const bool mg = it.value().second == QLatin1String("MG");
        i.addBindValue(it.key());
        // A blank name is replaced by one made from the document, and long names are cut to 100
        // characters.
        i.addBindValue(it.value().first.isEmpty() ? QStringLiteral("Fornecedor %1").arg(it.key()) : it.value().first.left(100));
        i.addBindValue(mg ? QStringLiteral("3106200") : QStringLiteral("3550308"));
        i.addBindValue(mg ? QStringLiteral("Avenida Afonso Pena") : QStringLiteral("Avenida Paulista"));
        // The house number comes from the last three digits plus one, so it is the same on each
        // run and lies between 1 and 1000: a document ending in 000 gets 1, one ending in 195 gets
        // 196.
        i.addBindValue(QString::number(it.key().right(3).toInt() + 1));
        i.addBindValue(QStringLiteral("Centro"));
        if (!i.exec())
            throw std::runtime_error(("participantes de demonstração: " + i.lastError().databaseText()).toStdString());
    }
}

} // namespace kavroserver
