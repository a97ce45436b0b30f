/*
 * Fills the tables that the demo's documents refer to and stores monthly totals as history.
 * Construction draws the partners; writeCatalog, writeCompanies and writeConfiguration follow in
 * that order, because the configuration names the catalog's item numbers and the companies' codes,
 * and writeHistory needs the documents of its year to be generated first. The methods share one
 * connection and one random source, so the number and order of draws decide what a seed gives.
 * Item numbers are computed, not read back: groupItem gives the same number to the method that
 * writes an item and to the one that refers to it.
 */
#include "DemoReferenceData.h"

#include "Cnpj.h"
#include "DemoCatalog.h"
#include "LogoPainter.h"
#include "RowBatch.h"
#include "SplitMix64.h"
#include "SqlLiteral.h"

#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace kavroserver {

namespace {

using C = DemoCatalog;
using L = SqlLiteral;

// The values of each add() must come in the order of the names given here.
QStringList columns(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QLatin1String(n);
    return list;
}

// The first digit comes from 1 to 9, so the run has exactly `count` characters and no leading
// zero. Each digit is drawn from the shared source, so another count shifts what later draws get
// from the same seed.
QString digits(SplitMix64& rng, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QString::number(i == 0 ? rng.between(1, 9) : rng.below(10));
    return s;
}

// The order categories that have ICMS group items (returns of inputs carry no product).
constexpr int categoriesWithGroupItems[] = {C::Venda, C::Consumo, C::Bonificacao, C::Transferencia};

// Sequential number of the ICMS group item for a category, group and destination region.
int groupItem(int category, int group, int region)
{
    // Each category takes a block of 25 numbers by its position in the list above, and each group
    // a run of 5 within it: Consumo (index 1), group 2, region 3 gives 25 + 5 + 3 = 33. The
    // numbers stay unique only while group and region both lie in 1 to 5, and reordering the list
    // renumbers the items.
    int index = 0;
    for (int c : categoriesWithGroupItems) {
        if (c == category)
            return index * 25 + (group - 1) * 5 + region;
        ++index;
    }
    // A category outside the list stops the run instead of getting a number that belongs to
    // another item.
    throw std::logic_error("categoria sem itens de grupo de ICMS");
}

} // namespace

// Draws a CNPJ for each partner, customers before suppliers, without touching the database. Adding
// a partner to either list therefore changes the companies and documents drawn later from the same
// seed.
DemoReferenceData::DemoReferenceData(QSqlDatabase& db, SplitMix64& rng) : m_db(db), m_rng(rng)
{
    for (const C::Partner& p : C::customers())
        m_customers.append({QString::fromUtf8(p.name), QString::fromLatin1(p.uf), Cnpj::random(m_rng)});
    for (const C::Partner& p : C::suppliers())
        m_suppliers.append({QString::fromUtf8(p.name), QString::fromLatin1(p.uf), Cnpj::random(m_rng)});
}

// Each table is flushed before the ones whose rows carry its codes: regions before states,
// materials and groups before products, and regions, groups and order categories before the ICMS
// group items.
void DemoReferenceData::writeCatalog()
{
    RowBatch regions(m_db, QStringLiteral("kavro_mat.regiao_uf"), columns({"codigo_regiao_uf", "descricao"}));
    // This loop, like the other region loops here, counts from Norte to CentroOeste, so the region
    // constants must be consecutive with these two at the ends.
    for (int r = C::Norte; r <= C::CentroOeste; ++r)
        regions.add({L::integer(r), L::text(QString::fromUtf8(C::regionName(r)))});
    regions.flush();

    RowBatch states(m_db, QStringLiteral("kavro_mat.estado"), columns({"uf", "nome", "codigo_regiao_uf"}));
    for (const C::State& s : C::states())
        states.add({L::text(QString::fromLatin1(s.uf)), L::text(QString::fromUtf8(s.name)), L::integer(s.region)});
    states.flush();

    RowBatch materials(m_db, QStringLiteral("kavro_mat.material"),
                       columns({"codigo_material", "descricao", "unidade", "tipo_material", "ncm"}));
    for (const C::Material& m : C::materials())
        materials.add({L::integer(m.code), L::text(QString::fromUtf8(m.description)), L::text(QString::fromLatin1(m.unit)),
                       L::text(QString(QLatin1Char(m.type))), L::text(QString::fromLatin1(m.ncm))});
    materials.flush();

    RowBatch groups(m_db, QStringLiteral("kavro_ven.grupo_icms"), columns({"sequencial_grupo_icms", "descricao"}));
    for (const C::IcmsGroup& g : C::icmsGroups())
        groups.add({L::integer(g.seq), L::text(QString::fromUtf8(g.description))});
    groups.flush();

    RowBatch products(m_db, QStringLiteral("kavro_ven.produto"),
                      columns({"codigo_produto", "codigo_material", "descricao", "origem", "sequencial_grupo_icms"}));
    for (const C::Material& m : C::materials()) {
        // Group 0 marks a material that has no product: it keeps its row in the material table and
        // is left out here.
        if (m.icmsGroup == 0)
            continue;
        // The product code joins a prefix chosen by type and the material code: code 10 gives
        // PA-10 with type 'P' and RV-10 with another type. The type letter itself goes into
        // origem.
        products.add(
            {L::text(QStringLiteral("%1-%2").arg(m.type == 'P' ? QStringLiteral("PA") : QStringLiteral("RV")).arg(m.code)),
             L::integer(m.code), L::text(QString::fromUtf8(m.description)), L::text(QString(QLatin1Char(m.type))),
             L::integer(m.icmsGroup)});
    }
    products.flush();

    RowBatch orderCategories(m_db, QStringLiteral("kavro_fis.categoria_pedido"),
                             columns({"sequencial_categoria_pedido", "categoria", "descricao_categoria_pedido"}));
    for (const C::Category& c : C::orderCategories())
        orderCategories.add({L::integer(c.seq), L::text(QString::fromLatin1(c.code)), L::text(QString::fromUtf8(c.description))});
    orderCategories.flush();

    RowBatch inputCategories(m_db, QStringLiteral("kavro_fis.categoria_entrada"),
                             columns({"sequencial_categoria_entrada", "categoria", "descricao_categoria_entrada"}));
    for (const C::Category& c : C::inputCategories())
        inputCategories.add({L::integer(c.seq), L::text(QString::fromLatin1(c.code)), L::text(QString::fromUtf8(c.description))});
    inputCategories.flush();

    // One item per order category, group and destination region: the rate stands for the
    // interstate rate towards that region.
    RowBatch items(m_db, QStringLiteral("kavro_ven.item_grupo_icms"),
                   columns({"sequencial_item_grupo_icms", "sequencial_grupo_icms", "sequencial_categoria_pedido", "destino",
                            "cst_icms", "aliquota_icms", "aliquota_reducao_icms", "descricao"}));
    for (int category : categoriesWithGroupItems) {
        // Looked up for its description, which each item's text begins with. Every category of
        // categoriesWithGroupItems has to be among orderCategories(), since the pointer is
        // dereferenced below.
        const C::Category* cat = nullptr;
        for (const C::Category& c : C::orderCategories())
            if (c.seq == category)
                cat = &c;
        for (const C::IcmsGroup& g : C::icmsGroups()) {
            for (int region = C::Norte; region <= C::CentroOeste; ++region) {
                // Items of the Substituicao and Isenta groups get a null rate rather than zero, so
                // a reader of aliquota_icms has to allow for null.
                const bool taxed = g.seq != C::Substituicao && g.seq != C::Isenta;
                // The rate depends on the destination region alone, so a region has the same one
                // under each taxed group and category. The reduction further down depends on the
                // group alone and is null outside BaseReduzida.
                const qint64 rate = region == C::Sul || region == C::Sudeste ? 120000 : 70000;
                items.add({L::integer(groupItem(category, g.seq, region)), L::integer(g.seq), L::integer(category),
                           L::integer(region), L::text(QString::fromLatin1(g.cst)), taxed ? L::rate(rate) : L::null(),
                           g.seq == C::BaseReduzida ? L::rate(333333) : L::null(),
                           L::text(QStringLiteral("%1 - %2 - %3")
                                       .arg(QString::fromUtf8(cat->description), QString::fromUtf8(g.description),
                                            QString::fromUtf8(C::regionName(region))))});
            }
        }
    }
    items.flush();
}

// Inserts the companies and returns them for the documents and the later writers. The two numbers
// and the two registrations are drawn before the loop, so how many companies the catalog lists
// does not change the draws that follow.
QList<DemoDocuments::Company> DemoReferenceData::writeCompanies()
{
    // Companies 1 and 2 share one CGC, company 2 keeping it with blanks around; company 3
    // stands alone. One CGC is one establishment: the same state registration, state and city
    // under either company code.
    const QString shared = Cnpj::random(m_rng);
    const QString alone = Cnpj::random(m_rng);
    const QString sharedRegistration = digits(m_rng, 12);
    const QString aloneRegistration = digits(m_rng, 12);
    QList<DemoDocuments::Company> result;
    QSqlQuery q(m_db);
    // The values are bound by position, so the addBindValue calls below must keep the order of
    // this column list.
    q.prepare(QStringLiteral("INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, "
                             "inscricao_estadual, uf, municipio, logotipo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const C::Company& c : C::companies()) {
        const QString cnpj = c.code == 3 ? alone : shared;
        // Company 2 is stored with one blank before the number and two after it, while the Company
        // returned below carries the bare number. A comparison on the stored cgc has to trim it to
        // find companies 1 and 2 equal.
        const QString stored = c.code == 2 ? QStringLiteral(" %1  ").arg(cnpj) : cnpj;
        q.addBindValue(c.code);
        q.addBindValue(QString::fromUtf8(c.name));
        q.addBindValue(QString::fromUtf8(c.tradeName));
        q.addBindValue(stored);
        q.addBindValue(c.code == 3 ? aloneRegistration : sharedRegistration);
        q.addBindValue(QString::fromLatin1(c.uf));
        q.addBindValue(QString::fromUtf8(c.city));
        // A negative logo index means no logo: the column then gets a typed null, not an empty
        // image.
        q.addBindValue(c.logo >= 0 ? QVariant(LogoPainter::png(c.logo)) : QVariant(QMetaType::fromType<QByteArray>()));
        if (!q.exec())
            throw std::runtime_error(("empresa de demonstração: " + q.lastError().databaseText()).toStdString());
        result.append({c.code, QString::fromUtf8(c.name), QString::fromLatin1(c.uf), cnpj});
    }
    return result;
}

// Sets up which items, categories and materials the reversal takes into account, first in tables
// common to the companies and then once per company under its book. It writes only numbers that
// writeCatalog and writeCompanies have already stored.
void DemoReferenceData::writeConfiguration(const QList<DemoDocuments::Company>& companies)
{
    // Calls `add` with the item number of each group and region under the given categories. It
    // walks the same groups and regions as writeCatalog, so each number passed on has its row in
    // item_grupo_icms; a category without group items makes groupItem throw.
    auto forCategories = [](std::initializer_list<int> categories, auto&& add) {
        for (int category : categories)
            for (const C::IcmsGroup& g : C::icmsGroups())
                for (int region = C::Norte; region <= C::CentroOeste; ++region)
                    add(groupItem(category, g.seq, region));
    };

    RowBatch consumption(m_db, QStringLiteral("kavro_fis.estorno_consumo_proprio"),
                         columns({"id_estorno_consumo_proprio", "sequencial_item_grupo_icms"}));
    int id = 0;
    forCategories({C::Consumo}, [&](int item) { consumption.add({L::integer(++id), L::integer(item)}); });
    consumption.flush();

    // The effective turnover includes own consumption: a consumption item counts in both.
    RowBatch turnover(m_db, QStringLiteral("kavro_fis.estorno_faturamento_efetivo"),
                      columns({"id_estorno_faturamento_efetivo", "sequencial_item_grupo_icms"}));
    // Each table numbers its rows from 1, so the counter starts again.
    id = 0;
    forCategories({C::Venda, C::Consumo, C::Bonificacao}, [&](int item) { turnover.add({L::integer(++id), L::integer(item)}); });
    turnover.flush();

    RowBatch booked(m_db, QStringLiteral("kavro_fis.estorno_categoria_escriturada"),
                    columns({"id_estorno_categoria_escriturada", "sequencial_categoria_entrada"}));
    booked.add({L::integer(1), L::integer(C::CompraInsumo)});
    booked.add({L::integer(2), L::integer(C::Energia)});
    booked.flush();

    RowBatch returns(m_db, QStringLiteral("kavro_fis.estorno_categoria_devolucao"),
                     columns({"id_estorno_categoria_devolucao", "sequencial_categoria_pedido"}));
    returns.add({L::integer(1), L::integer(C::DevolucaoCompra)});
    returns.flush();

    RowBatch books(m_db, QStringLiteral("kavro_fis.parametro_livros"),
                   columns({"id_parametro_livro", "codigo_empresa", "descricao"}));
    // The book takes the company's code as its own id, which is why the loop further down can use
    // c.code as id_parametro_livro without looking it up.
    for (const auto& c : companies)
        books.add({L::integer(c.code), L::integer(c.code), L::text(QStringLiteral("Livros fiscais - %1").arg(c.name))});
    books.flush();

    RowBatch withoutReturn(m_db, QStringLiteral("kavro_fis.estorno_saidas_sem_retorno"),
                           columns({"id_estorno_saidas_sem_retorno", "sequencial_item_grupo_icms", "id_parametro_livro"}));
    RowBatch benefitBooked(m_db, QStringLiteral("kavro_fis.estorno_benef_escriturada"),
                           columns({"id_estorno_benef_escriturada", "sequencial_categoria_entrada", "id_parametro_livro"}));
    RowBatch benefitBookedMaterials(
        m_db, QStringLiteral("kavro_fis.estorno_material_escriturada"),
        columns({"id_estorno_material_escriturada", "id_estorno_benef_escriturada", "codigo_material"}));
    RowBatch benefitReturns(m_db, QStringLiteral("kavro_fis.estorno_benef_devolucao"),
                            columns({"id_estorno_benef_devolucao", "sequencial_categoria_pedido", "id_parametro_livro"}));
    RowBatch benefitReturnMaterials(m_db, QStringLiteral("kavro_fis.estorno_material_devolucao"),
                                    columns({"id_estorno_material_devolucao", "id_estorno_benef_devolucao", "codigo_material"}));
    // The material rows carry the id of a row in their parent table, so the parents have to be
    // written first. The two parent batches get no flush of their own at the end and depend on
    // this link to reach the database.
    benefitBookedMaterials.writeAfter(&benefitBooked);
    benefitReturnMaterials.writeAfter(&benefitReturns);
    // These counters run on across the companies, as the ids must be unique in the whole table and
    // not just within one book.
    int withoutReturnId = 0;
    int bookedId = 0;
    int bookedMaterialId = 0;
    int returnMaterialId = 0;
    for (const auto& c : companies) {
        const int book = c.code;
        forCategories({C::Venda, C::Bonificacao}, [&](int item) {
            withoutReturn.add({L::integer(++withoutReturnId), L::integer(item), L::integer(book)});
        });
        for (int category : {int(C::CompraInsumo), int(C::Energia)}) {
            benefitBooked.add({L::integer(++bookedId), L::integer(category), L::integer(book)});
            // Only CompraInsumo has excluded materials. bookedId still holds the id of the
            // category row added just above, so the materials must be added before the next
            // category raises it.
            if (category == C::CompraInsumo)
                for (int material : C::excludedFromBookedInputs())
                    benefitBookedMaterials.add({L::integer(++bookedMaterialId), L::integer(bookedId), L::integer(material)});
        }
        // There is one return row per company, so the book number serves as its id too, and the
        // material rows below refer to it by that number.
        benefitReturns.add({L::integer(book), L::integer(C::DevolucaoCompra), L::integer(book)});
        for (int material : C::excludedFromReturns())
            benefitReturnMaterials.add({L::integer(++returnMaterialId), L::integer(book), L::integer(material)});
    }
    withoutReturn.flush();
    benefitBookedMaterials.flush();
    benefitReturnMaterials.flush();
}

// FISCAL gets the two company codes that share a CGC and AUDITOR the one that stands alone. The
// same print command is stored with permitido 1 for the first and 0 for the second, so the demo
// holds both values of the rule.
void DemoReferenceData::writeRights()
{
    RowBatch companies(m_db, QStringLiteral("kavro.permissao_usuario_empresa"), columns({"usuario", "codigo_empresa"}));
    companies.add({L::text(QStringLiteral("FISCAL")), L::integer(1)});
    companies.add({L::text(QStringLiteral("FISCAL")), L::integer(2)});
    companies.add({L::text(QStringLiteral("AUDITOR")), L::integer(3)});
    companies.flush();
    RowBatch commands(m_db, QStringLiteral("kavro.regra_comando"), columns({"usuario", "acao", "janela", "permitido"}));
    commands.add({L::text(QStringLiteral("AUDITOR")), L::text(QStringLiteral("print")),
                  L::text(QStringLiteral("F_REstornoConsumoProprio")), L::integer(0)});
    commands.add({L::text(QStringLiteral("FISCAL")), L::text(QStringLiteral("print")),
                  L::text(QStringLiteral("F_REstornoConsumoProprio")), L::integer(1)});
    commands.flush();
}

// Reads its totals from `documents`, so the months of `firstYear` must have been generated before
// the call. With firstYear 2024 it writes drawn values for 2023 and the documents' totals for
// 2024.
void DemoReferenceData::writeHistory(const QList<DemoDocuments::Company>& companies, int firstYear,
                                     const DemoDocuments& documents)
{
    RowBatch history(m_db, QStringLiteral("kavro_fis.historico_creditos_proporcional"),
                     columns({"codigo_empresa", "ano", "mes", "tipo", "valor"}));
    for (const auto& c : companies) {
        for (char kind : {'B', 'R'}) {
            qint64 yearTotal = 0;
            for (int month = 1; month <= 12; ++month)
                yearTotal += documents.total(c.code, firstYear, month, kind);
            // The monthly average in cents, with the fraction cut off by the integer division.
            const qint64 level = yearTotal / 12;
            const int missing = m_rng.between(1, 12);
            for (int month = 1; month <= 12; ++month) {
                // The value is drawn before the missing month is skipped, so the draws do not
                // depend on which month is left out. A level of 100000 cents and a draw of 80 give
                // 80000 cents.
                const qint64 drawn = level * m_rng.between(75, 125) / 100;
                if (month == missing)
                    continue;
                history.add({L::integer(c.code), L::integer(firstYear - 1), L::integer(month),
                             L::text(QString(QLatin1Char(kind))), L::cents(drawn)});
            }
            // This year has all twelve months, including those whose total is zero.
            for (int month = 1; month <= 12; ++month)
                history.add({L::integer(c.code), L::integer(firstYear), L::integer(month), L::text(QString(QLatin1Char(kind))),
                             L::cents(documents.total(c.code, firstYear, month, kind))});
        }
    }
    history.flush();
}

} // namespace kavroserver
