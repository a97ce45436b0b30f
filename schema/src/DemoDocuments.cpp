/*
 * Builds made-up invoices from random draws and hands them as SQL literals to two row batches, one
 * for headers and one for items. For a company and month, month() first writes a fixed set of
 * documents, then draws kind, date, situation and items until the requested item count is used up.
 * Both paths end in write(), which picks the partner, numbers the document and works out prices,
 * tax and CFOP for each item. Ids, output numbers and monthly totals live in the object and carry
 * on from one call to the next, so total() answers only for months already generated.
 */
#include "DemoDocuments.h"

#include "DemoCatalog.h"
#include "RowBatch.h"
#include "SplitMix64.h"
#include "SqlLiteral.h"

#include <algorithm>
#include <stdexcept>

namespace kavroserver {

namespace {

using C = DemoCatalog;
using L = SqlLiteral;

// Rates and reductions are kept in ten-thousandths of a percent: amount × rate / 1 000 000.
qint64 percentOf(qint64 amount, qint64 rate) { return (amount * rate + 500000) / 1000000; }

// The item row stores this same number as its reduction rate, so the stored rate and the reduced
// base cannot drift apart.
constexpr qint64 reduction = 333333;         // 33.3333 % of the base
// percentOf adds half a unit before it divides: 10000 cents give 300, 17 cents still give 1, and
// 16 cents round down to 0.
constexpr qint64 presumedCreditRate = 30000; // 3 % of the value

// Company 3 in May 2024 gives "3/2024/5/B"; the month is not padded. write() and total() both
// build their keys here, so the format can change without the two disagreeing.
QString totalKey(int company, int year, int month, char kind)
{
    return QStringLiteral("%1/%2/%3/%4").arg(company).arg(year).arg(month).arg(QLatin1Char(kind));
}

} // namespace

// The generator and both batches are held by reference and must outlive this object; the company
// and partner lists are copied.
DemoDocuments::DemoDocuments(SplitMix64& rng, RowBatch& headers, RowBatch& items, const QList<Company>& companies,
                             const QList<Partner>& customers, const QList<Partner>& suppliers)
    : m_rng(rng), m_headers(headers), m_itemRows(items), m_companies(companies), m_customers(customers), m_suppliers(suppliers)
{
}

QString DemoDocuments::headerTable() { return QStringLiteral("kavro_fis.nota_fiscal"); }

// The order here is the order of the values write() passes to m_headers.add; a column added or
// moved must change in both places.
QStringList DemoDocuments::headerColumns()
{
    return {QStringLiteral("id_nota_fiscal"),
            QStringLiteral("codigo_empresa"),
            QStringLiteral("entrada_saida"),
            QStringLiteral("documento"),
            QStringLiteral("especie"),
            QStringLiteral("serie"),
            QStringLiteral("data_emissao"),
            QStringLiteral("data_saida_entrada"),
            QStringLiteral("situacao_nfe"),
            QStringLiteral("uf_cliente"),
            QStringLiteral("cgc_participante"),
            QStringLiteral("nome_participante"),
            QStringLiteral("sequencial_categoria_pedido"),
            QStringLiteral("sequencial_categoria_entrada"),
            QStringLiteral("chave_acesso")};
}

QString DemoDocuments::itemTable() { return QStringLiteral("kavro_fis.nota_fiscal_item"); }

// Same pairing as for the headers: the order must match the values write() passes to
// m_itemRows.add.
QStringList DemoDocuments::itemColumns()
{
    return {QStringLiteral("id_nota_fiscal"),
            QStringLiteral("numero_item"),
            QStringLiteral("codigo_material"),
            QStringLiteral("codigo_produto"),
            QStringLiteral("descricao"),
            QStringLiteral("cst_icms"),
            QStringLiteral("cfop"),
            QStringLiteral("quantidade"),
            QStringLiteral("valor_unitario"),
            QStringLiteral("valor_contabil"),
            QStringLiteral("base_calculo_icms"),
            QStringLiteral("aliquota_icms"),
            QStringLiteral("aliquota_reducao_icms"),
            QStringLiteral("valor_icms"),
            QStringLiteral("valor_credito_presumido")};
}

// Rows follow the field order of KindSpec: kind, output, category, weight, most items per
// document, then the value range. The table is static, so the returned reference stays valid after
// the call.
const DemoDocuments::KindSpec& DemoDocuments::kindSpec(Kind kind)
{
    // Sales make most of the turnover; the company consumes a little of what it makes and now and
    // then returns an input to its supplier.
    static const KindSpec kinds[] = {
        {Kind::Venda, true, C::Venda, 42, 5, 1000, 12000},
        {Kind::Consumo, true, C::Consumo, 12, 2, 1500, 6000},
        {Kind::Bonificacao, true, C::Bonificacao, 5, 2, 200, 1500},
        {Kind::Transferencia, true, C::Transferencia, 5, 4, 2000, 15000},
        {Kind::DevolucaoCompra, true, C::DevolucaoCompra, 2, 2, 200, 2000},
        {Kind::CompraInsumo, false, C::CompraInsumo, 22, 4, 4000, 25000},
        {Kind::UsoConsumo, false, C::UsoConsumo, 5, 3, 150, 1500},
        {Kind::Energia, false, C::Energia, 3, 1, 4000, 12000},
        {Kind::DevolucaoVenda, false, C::DevolucaoVenda, 4, 2, 300, 3000},
    };
    for (const KindSpec& s : kinds)
        if (s.kind == kind)
            return s;
    throw std::logic_error("tipo de documento sem especificação");
}

// Walks the kinds and takes each weight off the draw until it fits. A draw of 50 passes Venda (50
// - 42 = 8) and stops at Consumo, since 8 < 12. The weights add up to 100, so the fallback after
// the loop is not reached; a changed weight must be balanced by another to keep that so.
const DemoDocuments::KindSpec& DemoDocuments::randomKind()
{
    static const Kind order[] = {Kind::Venda,         Kind::Consumo,         Kind::Bonificacao,
                                 Kind::Transferencia, Kind::DevolucaoCompra, Kind::CompraInsumo,
                                 Kind::UsoConsumo,    Kind::Energia,         Kind::DevolucaoVenda};
    int r = m_rng.below(100);
    for (Kind k : order) {
        const KindSpec& s = kindSpec(k);
        if (r < s.weight)
            return s;
        r -= s.weight;
    }
    return kindSpec(Kind::Venda);
}

// Draws with replacement, so one document can list the same material twice. The catalog needs at
// least one material of the type a kind asks for, because the draw indexes the pool directly. Each
// item takes over the value range of its kind.
QList<DemoDocuments::Item> DemoDocuments::randomItems(const KindSpec& s, int count)
{
    QList<int> pool;
    for (const C::Material& m : C::materials()) {
        const bool sold = m.type == 'P' || m.type == 'R';
        switch (s.kind) {
        case Kind::Venda:
        case Kind::Consumo:
        case Kind::Bonificacao:
        case Kind::Transferencia:
        case Kind::DevolucaoVenda:
            if (sold)
                pool << m.code;
            break;
        case Kind::DevolucaoCompra:
        case Kind::CompraInsumo:
            if (m.type == 'I')
                pool << m.code;
            break;
        case Kind::UsoConsumo:
            if (m.type == 'C')
                pool << m.code;
            break;
        case Kind::Energia:
            if (m.type == 'E')
                pool << m.code;
            break;
        }
    }
    QList<Item> chosen;
    for (int i = 0; i < count; ++i)
        chosen << Item{pool.at(m_rng.below(int(pool.size()))), s.minValue, s.maxValue};
    return chosen;
}

// Days 5 to 20 keep an output's departure in the same month as its issue: the latest case, the
// 20th at 18:00 plus two days and six hours, is midnight of the 23rd. For inputs the entry date
// stays in the month, while the issue can fall up to six days earlier.
QDateTime DemoDocuments::ordinaryDate(const QDate& first)
{
    const QDate day(first.year(), first.month(), m_rng.between(5, 20));
    return QDateTime(day, QTime(0, 0).addSecs(m_rng.between(8 * 3600, 18 * 3600)), Qt::UTC);
}

// A tenth of the documents on the first day, a tenth on the last, some at midnight and some
// at the last second of the month.
QDateTime DemoDocuments::randomDate(const QDate& first)
{
    const int last = first.daysInMonth();
    const int r = m_rng.below(100);
    const int day = r < 10 ? 1 : r < 20 ? last : m_rng.between(1, last);
    QTime time;
    // The midnight test comes first and applies to any day, so the last second of the month is
    // tried only when it fails and the day is the last one. The remaining documents fall between
    // 06:00:00 and 22:59:59.
    if (m_rng.chance(15))
        time = QTime(0, 0);
    else if (day == last && m_rng.chance(30))
        time = QTime(23, 59, 59);
    else
        time = QTime(0, 0).addSecs(m_rng.between(6 * 3600, 22 * 3600 + 3599));
    return QDateTime(QDate(first.year(), first.month(), day), time, Qt::UTC);
}

// Authorised mostly; cancelled (C), denied (G), pending (P) and not yet transmitted (null).
std::optional<QString> DemoDocuments::randomSituation()
{
    // The limits are cumulative: 0 to 3 cancelled, 4 to 6 denied, 7 to 10 null, 11 to 13 pending,
    // and the other 86 of 100 authorised.
    const int r = m_rng.below(100);
    if (r < 4)
        return QStringLiteral("C");
    if (r < 7)
        return QStringLiteral("G");
    if (r < 11)
        return std::nullopt;
    if (r < 14)
        return QStringLiteral("P");
    return QStringLiteral("A");
}

// The other party of the document. For own consumption it is the company itself, which makes such
// a document always in-state. Suppliers are partly picked by position, so the order of the
// supplier list matters and it needs at least nine entries.
DemoDocuments::Partner DemoDocuments::partnerFor(const Company& company, Kind kind)
{
    switch (kind) {
    case Kind::Consumo: return {company.name, company.uf, company.cnpj};
    case Kind::Transferencia: {
        // Transfers go to the other establishment group: company 3 ships to 1, the others to 3.
        const int target = company.code == 3 ? 1 : 3;
        for (const Company& c : m_companies)
            if (c.code == target)
                return {c.name, c.uf, c.cnpj};
        // Without the target company in the list, the transfer names the sender as its own
        // recipient.
        return {company.name, company.uf, company.cnpj};
    }
    case Kind::Venda:
    case Kind::Bonificacao:
    case Kind::DevolucaoVenda: return m_customers.at(m_rng.below(int(m_customers.size())));
    case Kind::Energia:
        for (const Partner& p : m_suppliers)
            if (p.uf == company.uf && p.name.contains(QStringLiteral("Energ")))
                return p;
        // No energy supplier in the company's state: the last entry of the supplier list stands
        // in.
        return m_suppliers.last();
    case Kind::UsoConsumo: return m_suppliers.at(m_rng.chance(50) ? 8 : 1);
    case Kind::DevolucaoCompra:
    case Kind::CompraInsumo: return m_suppliers.at(m_rng.below(8));
    }
    return m_customers.first();
}

// NF-e access key: state, year and month, issuer, model, series, number, emission type,
// random code, and the modulo-11 check digit.
QString DemoDocuments::accessKey(const Partner& issuer, const QDateTime& issued, bool energy, int serie, int number)
{
    // The parts add up to 43 digits: 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8. This needs the issuer's CNPJ
    // as 14 bare digits, since punctuation would change the length and upset the digit sum below.
    QString key = QStringLiteral("%1%2%3%4%5%6%7%8")
                      .arg(C::state(issuer.uf).ibgeCode, 2, 10, QLatin1Char('0'))
                      .arg(issued.toString(QStringLiteral("yyMM")))
                      .arg(issuer.cnpj)
                      .arg(energy ? QStringLiteral("66") : QStringLiteral("55"))
                      .arg(serie, 3, 10, QLatin1Char('0'))
                      .arg(number, 9, 10, QLatin1Char('0'))
                      .arg(QStringLiteral("1"))
                      .arg(m_rng.between(10000000, 99999999));
    // Weights run 2 to 9 from the rightmost digit and start over at 2. A remainder of 5 gives
    // check digit 6; remainders 0 and 1 give 0, because 11 and 10 would not fit in one digit.
    int sum = 0;
    int weight = 2;
    for (qsizetype i = key.size() - 1; i >= 0; --i) {
        sum += key.at(i).digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    return key + QString::number(rest < 2 ? 0 : 11 - rest);
}

void DemoDocuments::month(const Company& company, int year, int month, int itemCount)
{
    const QDate first(year, month, 1);
    // The items every month has: own consumption (A, B); a sale (B, F) of a benefited product
    // (E) and of one under substitution (a second CST and CFOP in the invoice), so that the
    // benefited outputs are a share of the outputs without return; a booked input (C, G) and a
    // small return of inputs (D, H), well below it. From eight items a month on, the input and
    // the return also carry a material the benefit reversal excludes.
    const bool rich = itemCount >= 8;
    // Material, then lowest and highest value in whole reais. The return's range lies wholly below
    // the purchase's, so the returned value stays under the one bought.
    const Item excludedInput{5008, 800, 3000};
    const Item excludedReturn{5008, 100, 500};
    write(company, kindSpec(Kind::Consumo), ordinaryDate(first), QStringLiteral("A"), {{1001, 2000, 6000}});
    write(company, kindSpec(Kind::Venda), ordinaryDate(first), QStringLiteral("A"), {{1006, 3000, 9000}, {1008, 8000, 20000}});
    write(company, kindSpec(Kind::CompraInsumo), ordinaryDate(first), QStringLiteral("A"),
          rich ? QList<Item>{{5001, 12000, 35000}, excludedInput} : QList<Item>{{5001, 12000, 35000}});
    write(company, kindSpec(Kind::DevolucaoCompra), ordinaryDate(first), QStringLiteral("A"),
          rich ? QList<Item>{{5001, 300, 1500}, excludedReturn} : QList<Item>{{5001, 300, 1500}});
    // The fixed documents hold 1 + 2 + 1 + 1 items, or 1 + 2 + 2 + 2 when rich. An itemCount of 20
    // leaves 13 for the random documents, one of 8 leaves 1 and one of 5 leaves none.
    int remaining = itemCount - (rich ? 7 : 5);
    while (remaining > 0) {
        const KindSpec& s = randomKind();
        // Capping at what remains makes the month end on exactly itemCount items, even if the last
        // document is shorter than drawn.
        const int n = std::min(remaining, m_rng.between(1, s.maxItems));
        const QDateTime anchor = randomDate(first);
        const std::optional<QString> situation = randomSituation();
        write(company, s, anchor, situation, randomItems(s, n));
        remaining -= n;
    }
}

void DemoDocuments::write(const Company& company, const KindSpec& s, const QDateTime& anchor,
                          const std::optional<QString>& situation, const QList<Item>& items)
{
    // Ids start at 1 and run across all companies and months of this object; the header and its
    // items share the value.
    const qint64 id = ++m_nextId;
    const Partner partner = partnerFor(company, s.kind);
    // Outputs are placed by issue and leave up to two days later; inputs are placed by entry
    // and were issued up to six days before.
    QDateTime issued = anchor;
    QDateTime moved = anchor;
    if (s.output)
        moved = anchor.addDays(m_rng.between(0, 2)).addSecs(m_rng.between(0, 6 * 3600));
    else
        issued = QDateTime(anchor.date().addDays(-m_rng.between(0, 6)), QTime(0, 0).addSecs(m_rng.between(7 * 3600, 19 * 3600)),
                           Qt::UTC);
    const bool energy = s.kind == Kind::Energia;
    const int serie = s.output ? 1 : m_rng.between(1, 3);
    // Outputs take the company's next number, starting at 1, and cancelled or denied ones use one
    // up as well. Inputs carry the partner's numbering, so theirs is just drawn and may repeat.
    const int number = s.output ? ++m_nextNumber[company.code] : m_rng.between(1, 999999);
    const Partner issuer = s.output ? Partner{company.name, company.uf, company.cnpj} : partner;

    // Only one of the two category columns is filled, by direction; the other stays null. The key
    // is built from the issuer, which for inputs is the partner.
    m_headers.add({L::integer(id), L::integer(company.code), L::text(s.output ? QStringLiteral("S") : QStringLiteral("E")),
                   L::integer(number), L::text(energy ? QStringLiteral("NF3E") : QStringLiteral("NFE")),
                   L::text(QString::number(serie)), L::date(issued), L::date(moved), L::text(situation), L::text(partner.uf),
                   L::text(partner.cnpj), L::text(partner.name), s.output ? L::integer(s.category) : L::null(),
                   s.output ? L::null() : L::integer(s.category), L::text(accessKey(issuer, issued, energy, serie, number))});
    ++m_documents;

    const bool interstate = partner.uf != company.uf;
    // Authorised and pending outputs count towards the totals; cancelled, denied and untransmitted
    // ones do not.
    const bool counts = s.output && situation && *situation != QLatin1String("C") && *situation != QLatin1String("G");
    int itemNumber = 0;
    for (const Item& item : items) {
        const C::Material& m = C::material(item.material);
        const bool sold = m.type == 'P' || m.type == 'R';
        // The quantity that comes nearest to an accounting value drawn in the item's range.
        const qint64 unitPrice = std::max<qint64>(1, qint64(m.priceCents) * m_rng.between(85, 115) / 100);
        const qint64 target = qint64(m_rng.between(item.minValue, item.maxValue)) * 100;
        // Adding half the unit price rounds to the nearest quantity. At 1234 cents a unit, a
        // target of 200000 gives 162 units and a value of 199908. The value is recomputed from the
        // quantity, so quantity times unit price matches it to the cent, though it can land
        // slightly outside the range.
        const qint64 quantity = std::max<qint64>(1, (target + unitPrice / 2) / unitPrice);
        const qint64 value = quantity * unitPrice;
        // A sales return is an input but keeps the direction of the sale, from company to partner,
        // so it gets the rate the sale would have had.
        const QString from = s.output || s.kind == Kind::DevolucaoVenda ? company.uf : partner.uf;
        const QString to = s.output || s.kind == Kind::DevolucaoVenda ? partner.uf : company.uf;
        const qint64 rate = C::icmsRate(from, to);

        // Starting point is full taxation on the whole value; the branches below change only what
        // differs. An empty optional means the column does not apply, unlike a zero.
        QString cst = QStringLiteral("000");
        std::optional<qint64> base = value;
        std::optional<qint64> aliquota = rate;
        std::optional<qint64> reducao;
        std::optional<qint64> icms;
        std::optional<qint64> presumed;
        // Only the base shrinks, the rate stays whole: 10000 cents leave a base of 6667, and at a
        // rate of 180000 the tax is 1200 instead of 1800.
        auto reduced = [&] {
            cst = QStringLiteral("020");
            reducao = reduction;
            base = value - percentOf(value, reduction);
        };
        if (sold) {
            switch (m.icmsGroup) {
            case C::BaseReduzida: reduced(); break;
            case C::Substituicao:
                cst = QStringLiteral("060");
                base = 0;
                aliquota.reset();
                break;
            case C::Isenta:
                cst = QStringLiteral("040");
                base = 0;
                aliquota.reset();
                break;
            default: break;
            }
            // The presumed credit is a benefit of sales (and gifts) of the product, not of its
            // own consumption or of transfers between establishments.
            if (s.output)
                presumed = m.icmsGroup == C::CreditoPresumido && (s.kind == Kind::Venda || s.kind == Kind::Bonificacao)
                               ? std::max<qint64>(1, percentOf(value, presumedCreditRate))
                               : 0;
        } else if (s.kind == Kind::CompraInsumo && m_rng.chance(15)) {
            // Some purchased inputs come with a reduced base, whatever their catalog group, so
            // that input credits vary too.
            reduced();
        } else if (s.kind == Kind::UsoConsumo) {
            cst = QStringLiteral("090");
            base = 0;
            aliquota.reset();
        }
        // Exempt items keep the tax empty, while items with another CST and no rate get an
        // explicit 0.
        if (cst != QLatin1String("040"))
            icms = aliquota ? percentOf(*base, *aliquota) : 0;

        int cfop = 0;
        switch (s.kind) {
        case Kind::Venda:
            // Substitution has its own pair of codes that does not follow the usual step of 1000
            // between in-state and interstate, hence its exclusion from the addition below. Other
            // sales go from 5101 to 6101 or from 5102 to 6102.
            cfop = m.icmsGroup == C::Substituicao ? (interstate ? 6404 : 5405) : m.type == 'P' ? 5101 : 5102;
            if (m.icmsGroup != C::Substituicao && interstate)
                cfop += 1000;
            break;
        case Kind::Consumo: cfop = 5949; break;
        case Kind::Bonificacao: cfop = interstate ? 6910 : 5910; break;
        case Kind::Transferencia: cfop = (m.type == 'P' ? 5151 : 5152) + (interstate ? 1000 : 0); break;
        case Kind::DevolucaoCompra: cfop = interstate ? 6201 : 5201; break;
        case Kind::CompraInsumo: cfop = interstate ? 2101 : 1101; break;
        case Kind::UsoConsumo: cfop = interstate ? 2556 : 1556; break;
        case Kind::Energia: cfop = interstate ? 2252 : 1252; break;
        case Kind::DevolucaoVenda: cfop = interstate ? 2201 : 1201; break;
        }

        // Gives "PA-1001" for a produced material 1001 and "RV-" plus the code for resale goods;
        // other materials have no product.
        const QString product =
            sold ? QStringLiteral("%1-%2").arg(m.type == 'P' ? QStringLiteral("PA") : QStringLiteral("RV")).arg(m.code)
                 : QString();
        m_itemRows.add({L::integer(id), L::integer(++itemNumber), L::integer(m.code), sold ? L::text(product) : L::null(),
                        L::text(QString::fromUtf8(m.description)), L::text(cst), L::integer(cfop), L::integer(quantity),
                        L::cents(unitPrice), L::cents(value), L::cents(base), L::rate(aliquota), L::rate(reducao), L::cents(icms),
                        L::cents(presumed)});
        ++m_items;

        if (counts && sold) {
            const QDate day = issued.date();
            // A positive presumed credit marks the item as benefited, which is why it is raised to
            // at least one cent above. What is added is the item's full value, not the credit.
            if (presumed && *presumed > 0)
                m_totals[totalKey(company.code, day.year(), day.month(), 'B')] += value;
            // Input categories reuse the numbers 1 and 3, so this comparison holds only because
            // counts already requires an output. Every value added to 'B' is added to 'R' too, so
            // 'B' cannot exceed 'R'.
            if (s.category == C::Venda || s.category == C::Bonificacao)
                m_totals[totalKey(company.code, day.year(), day.month(), 'R')] += value;
        }
    }
}

// A company, month or kind with nothing recorded gives 0.
qint64 DemoDocuments::total(int company, int year, int month, char kind) const
{
    return m_totals.value(totalKey(company, year, month, kind));
}

} // namespace kavroserver
