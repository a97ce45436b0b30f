/*
 * Builds a small, known database for each backend and turns query results into text that tests can
 * compare. Constructing a fixture takes a fresh database, opens a connection, ties it to a name
 * unique to the backend and inserts the base rows; tests then add invoices and credit history on
 * top. Writes go straight through the connection, while the reading queries find the database by
 * that name. Every result passes through one reader, which yields a rounded and an exact rendering
 * of each cell. Fixtures are kept per backend and shared, so rows added by one test stay visible
 * to later ones until the fixtures are released.
 */
#include "ReportFixture.h"

#include "TestDatabases.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/Query.h"
#include "estorno/queries/CsvWriter.h"
#include "estorno/queries/PrepararConsulta.h"

#include <QDateTime>
#include <map>

namespace {

QString literal(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QString) {
        // Doubling the quotes keeps the literal closed where it should be: D'Ouro becomes
        // 'D''Ouro'.
        QString t = v.toString();
        t.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + t + QLatin1Char('\'');
    }
    // Fifteen significant digits keep a decimal such as 0.1 as 0.1; seventeen would write
    // 0.10000000000000001. QString::number ignores the locale, so the separator is a dot.
    return QString::number(v.toDouble(), 'g', 15);
}

} // namespace

// Looks a cell up by column name, taking the first column if the name repeats. An unknown column
// or a row past the end gives "<no column>", so a failed comparison names what was absent. The row
// must be zero or more.
QString ReportRows::value(int row, const QString& column) const
{
    const int c = static_cast<int>(columns.indexOf(column));
    return c < 0 || row >= rows.size() ? QStringLiteral("<no %1>").arg(column) : rows.at(row).at(c);
}

// Same lookup and marker as value(), but over the exact texts, for amounts that the rounded ones
// cannot tell apart.
QString ReportRows::exactValue(int row, const QString& column) const
{
    const int c = static_cast<int>(columns.indexOf(column));
    return c < 0 || row >= exact.size() ? QStringLiteral("<no %1>").arg(column) : exact.at(row).at(c);
}

// An unknown name gives one marker per row, not an empty list; the list is empty when the result
// has no rows.
QStringList ReportRows::column(const QString& name) const
{
    QStringList out;
    for (int r = 0; r < rows.size(); ++r)
        out << value(r, name);
    return out;
}

// Joins each row's cells with '|'. An empty list selects all columns in query order; otherwise the
// caller's order decides, so asking for b then a gives "2|1" for a=1, b=2.
QStringList ReportRows::lines(const QStringList& only) const
{
    const QStringList cols = only.isEmpty() ? columns : only;
    QStringList out;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (const QString& c : cols)
            cells << value(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The steps depend on each other: the endpoint is needed to connect, the connection to attach, and
// base() writes through the open connection. The backend in the name lets fixtures for both
// backends exist side by side.
ReportFixture::ReportFixture(db::Backend backend)
    : m_backend(backend), m_name(QStringLiteral("Fixture_%1").arg(QLatin1String(testdb::backendName(backend))))
{
    m_endpoint = testdb::freshDatabase(backend);
    m_connection = db::Connection::open(m_endpoint);
    m_database = std::make_unique<db::Database>(m_name);
    // get() lends the handle without giving up ownership, so the connection must outlive the
    // database's use of it.
    m_database->attachHandle(m_connection.get());
    base();
}

// Defaulted here, where the includes make the connection and database types complete, as their
// smart pointers need for deletion.
ReportFixture::~ReportFixture() = default;

namespace {
// Owns the shared fixtures; those not released earlier would last until static destruction at
// process exit.
std::map<db::Backend, std::unique_ptr<ReportFixture>> g_fixtures;
}

ReportFixture& ReportFixture::of(db::Backend backend)
{
    // operator[] inserts an empty slot on first use. If construction throws, the slot stays null
    // and the next call tries again.
    auto& f = g_fixtures[backend];
    if (!f)
        f = std::make_unique<ReportFixture>(backend);
    return *f;
}

// Invalidates every reference that of() has handed out; a later of() builds a new fixture with
// only the base rows.
void ReportFixture::releaseAll() { g_fixtures.clear(); }

void ReportFixture::exec(const QString& sql) { m_connection->exec(sql); }

// Companies 1 and 2 share a CGC (company 2 writes it with blanks around), 3 stands alone, 4 has a
// blank CGC and 5 none. Book parameter sets 10, 20, 30 and 40 belong to companies 1 to 4.
// Materials 100 to 102 are products; 500 and 501 are inputs, 501 excluded from the benefit
// reversal. ICMS group items, by group, order category and region (3 Sudeste: SP and RJ; 4 Sul: PR):
//   11  group 1, consumption, region 3: own consumption
//   12  group 1, sale, region 3: turnover and output without return
//   13  group 1, sale, region 4: configured nowhere
//   21  group 2, sale, region 3: turnover listed twice, output without return twice (set 10)
//   22  group 2, consumption, region 3: own consumption and turnover
// Order category 3 is a return of inputs; entry category 1 is a booked purchase, 2 is not booked.
void ReportFixture::base()
{
    // Rows come after the rows they refer to, such as regions before states and groups before
    // products, so keep that order when adding some. Material 501 appears twice under purchase
    // entry 1, so a plain join on that list would count its items twice. Parameter set 40 has no
    // reversal settings at all.
    const char* const rows[] = {
        "INSERT INTO kavro_mat.regiao_uf (codigo_regiao_uf, descricao) VALUES (3, 'Sudeste'), (4, 'Sul')",
        "INSERT INTO kavro_mat.estado (uf, nome, codigo_regiao_uf) VALUES ('SP', 'São Paulo', 3), ('RJ', 'Rio de Janeiro', 3), "
        "('PR', 'Paraná', 4)",
        "INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (1, 'Matriz', '11.222.333/0001-81'), "
        "(2, 'Filial', '  11.222.333/0001-81  '), (3, 'Outra', '44.555.666/0001-99'), (4, 'Em branco', '   '), (5, 'Sem CGC', NULL)",
        "INSERT INTO kavro_fis.parametro_livros (id_parametro_livro, codigo_empresa, descricao) VALUES (10, 1, 'Livros 1'), "
        "(20, 2, 'Livros 2'), (30, 3, 'Livros 3'), (40, 4, 'Livros 4')",
        "INSERT INTO kavro_fis.categoria_pedido (sequencial_categoria_pedido, categoria, descricao_categoria_pedido) VALUES "
        "(1, 'VEN', 'Venda'), (2, 'CON', 'Consumo próprio'), (3, 'DEV', 'Devolução de compra')",
        "INSERT INTO kavro_fis.categoria_entrada (sequencial_categoria_entrada, categoria, descricao_categoria_entrada) VALUES "
        "(1, 'CIN', 'Compra para industrialização'), (2, 'OUT', 'Outras entradas')",
        "INSERT INTO kavro_mat.material (codigo_material, descricao, unidade, tipo_material) VALUES (100, 'Chapa', 'UN', 'P'), "
        "(101, 'Tubo', 'UN', 'P'), (102, 'Perfil', 'UN', 'P'), (500, 'Bobina', 'KG', 'I'), (501, 'Gás', 'KG', 'I')",
        "INSERT INTO kavro_ven.grupo_icms (sequencial_grupo_icms, descricao) VALUES (1, 'Tributado'), (2, 'Especial')",
        "INSERT INTO kavro_ven.produto (codigo_produto, codigo_material, descricao, origem, sequencial_grupo_icms) VALUES "
        "('P100', 100, 'Chapa', '0', 1), ('P101', 101, 'Tubo', '0', 1), ('P102', 102, 'Perfil', '0', 2)",
        "INSERT INTO kavro_ven.item_grupo_icms (sequencial_item_grupo_icms, sequencial_grupo_icms, sequencial_categoria_pedido, "
        "destino, cst_icms) VALUES (11, 1, 2, 3, '000'), (12, 1, 1, 3, '000'), (13, 1, 1, 4, '000'), (21, 2, 1, 3, '000'), "
        "(22, 2, 2, 3, '000')",
        "INSERT INTO kavro_fis.estorno_consumo_proprio (id_estorno_consumo_proprio, sequencial_item_grupo_icms) VALUES (1, 11), (2, 22)",
        "INSERT INTO kavro_fis.estorno_faturamento_efetivo (id_estorno_faturamento_efetivo, sequencial_item_grupo_icms) VALUES "
        "(1, 12), (2, 21), (3, 21), (4, 22)",
        "INSERT INTO kavro_fis.estorno_categoria_escriturada (id_estorno_categoria_escriturada, sequencial_categoria_entrada) "
        "VALUES (1, 1)",
        "INSERT INTO kavro_fis.estorno_categoria_devolucao (id_estorno_categoria_devolucao, sequencial_categoria_pedido) VALUES (1, 3)",
        "INSERT INTO kavro_fis.estorno_saidas_sem_retorno (id_estorno_saidas_sem_retorno, sequencial_item_grupo_icms, "
        "id_parametro_livro) VALUES (1, 12, 10), (2, 12, 20), (3, 12, 30), (4, 21, 10), (5, 21, 10)",
        "INSERT INTO kavro_fis.estorno_benef_escriturada (id_estorno_benef_escriturada, sequencial_categoria_entrada, "
        "id_parametro_livro) VALUES (1, 1, 10), (2, 1, 20), (3, 1, 30)",
        "INSERT INTO kavro_fis.estorno_material_escriturada (id_estorno_material_escriturada, id_estorno_benef_escriturada, "
        "codigo_material) VALUES (1, 1, 501), (2, 1, 501), (3, 2, 501), (4, 3, 501)",
        "INSERT INTO kavro_fis.estorno_benef_devolucao (id_estorno_benef_devolucao, sequencial_categoria_pedido, "
        "id_parametro_livro) VALUES (1, 3, 10), (2, 3, 20), (3, 3, 30)",
        "INSERT INTO kavro_fis.estorno_material_devolucao (id_estorno_material_devolucao, id_estorno_benef_devolucao, "
        "codigo_material) VALUES (1, 1, 501), (2, 2, 501), (3, 3, 501)",
    };
    // The literals hold accented letters, as in São Paulo, hence the explicit UTF-8 conversion.
    for (const char* sql : rows)
        exec(QString::fromUtf8(sql));
}

// Inserts an invoice header and its items and returns the new id, which is unique within this
// fixture. The document number derives from it: id 7 gives 1007. An empty saidaEntrada falls back
// to the issue date.
qint64 ReportFixture::nota(const Nota& n)
{
    const qint64 id = m_nextId++;
    // Type 'S' stores the category as an order category; any other type stores it as an entry
    // category. The unused column gets NULL.
    const bool saida = n.tipo == 'S';
    // The text values go into a single arg() call, which replaces its markers together, so a "%7"
    // inside a text is not taken for a marker.
    exec(QStringLiteral("INSERT INTO kavro_fis.nota_fiscal (id_nota_fiscal, codigo_empresa, entrada_saida, documento, especie, "
                        "serie, data_emissao, data_saida_entrada, situacao_nfe, uf_cliente, sequencial_categoria_pedido, "
                        "sequencial_categoria_entrada) VALUES (%1, %2, '%3', %4, 'NFE', '1', %5, %6, %7, %8, %9, %10)")
             .arg(id)
             .arg(n.empresa)
             .arg(QLatin1Char(n.tipo))
             .arg(1000 + id)
             .arg(literal(n.emissao), literal(n.saidaEntrada.isEmpty() ? n.emissao : n.saidaEntrada), literal(n.situacao),
                  literal(n.uf), saida ? QString::number(n.categoria) : QStringLiteral("NULL"),
                  saida ? QStringLiteral("NULL") : QString::number(n.categoria)));
    int numero = 0;
    for (const Item& it : n.itens) {
        ++numero;
        // These are the materials that base() also inserts as products, with codes such as P101;
        // others, such as 500, get a NULL product code. Widen the range when adding products
        // there.
        const bool produto = it.material >= 100 && it.material <= 102;
        exec(QStringLiteral(
                 "INSERT INTO kavro_fis.nota_fiscal_item (id_nota_fiscal, numero_item, codigo_material, codigo_produto, "
                 "descricao, cst_icms, cfop, valor_contabil, base_calculo_icms, aliquota_icms, aliquota_reducao_icms, "
                 "valor_icms, valor_credito_presumido) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13)")
                 .arg(id)
                 .arg(numero)
                 .arg(it.material)
                 .arg(produto ? literal(QStringLiteral("P%1").arg(it.material)) : QStringLiteral("NULL"),
                      literal(it.descricao.isEmpty() ? QStringLiteral("Material %1 item %2").arg(it.material).arg(numero)
                                                     : it.descricao),
                      literal(it.cst), QString::number(it.cfop), literal(it.valorContabil), literal(it.base),
                      literal(it.aliquota), literal(it.reducao), literal(it.icms), literal(it.presumido)));
    }
    return id;
}

// Adds one history row per call, without replacing an earlier one for the same company, month and
// type.
void ReportFixture::historico(int empresa, int ano, int mes, char tipo, double valor)
{
    exec(QStringLiteral("INSERT INTO kavro_fis.historico_creditos_proporcional (codigo_empresa, ano, mes, tipo, valor) "
                        "VALUES (%1, %2, %3, '%4', %5)")
             .arg(empresa)
             .arg(ano)
             .arg(mes)
             .arg(QLatin1Char(tipo))
             .arg(literal(valor)));
}

// Text for display and comparison. Doubles are cut to 12 significant digits, so 0.1 + 0.2 reads
// 0.3, while values from 1e12 up switch to exponent form. Date-times lose their milliseconds.
QString ReportFixture::cell(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 12);
    case QMetaType::LongLong:
    case QMetaType::Int: return QString::number(v.toLongLong());
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return v.toString();
    }
}

// Consumes an already opened query from its current row to the end. Column names are taken before
// the loop, so an empty result still has its columns, each of kind "null".
ReportRows ReportFixture::read(db::Query& q)
{
    ReportRows r;
    r.columns = q.fieldNames();
    r.kinds = QStringList(r.columns.size(), QStringLiteral("null"));
    for (; !q.eof(); q.next()) {
        for (int i = 0; i < q.fieldCount(); ++i) {
            const QVariant v = q.field(i).value();
            // "null" doubles as the undecided mark: the first non-null value fixes a column's
            // kind. NULL, NULL, 12.5 therefore gives "number".
            if (r.kinds.at(i) != QLatin1String("null") || v.isNull())
                continue;
            r.kinds[i] = v.typeId() == QMetaType::QDateTime    ? QStringLiteral("date")
                         : q.field(i).isNumber()               ? QStringLiteral("number")
                         : v.typeId() == QMetaType::QByteArray ? QStringLiteral("bytes")
                                                               : QStringLiteral("text");
        }
        QStringList cells;
        QStringList exact;
        for (int i = 0; i < q.fieldCount(); ++i) {
            const db::Field f = q.field(i);
            cells << cell(f.value());
            // Numbers are formatted from the field's decimal text instead of the rounded double;
            // other values reuse the cell just added.
            exact << (f.isNull()     ? QStringLiteral("null")
                      : f.isNumber() ? estorno::CsvWriter::number(f.decimalText())
                                     : cells.last());
        }
        // Both lists grow together, so a row index means the same row in value() and exactValue().
        r.rows << cells;
        r.exact << exact;
    }
    return r;
}

// Runs the report variant as prepararConsulta() sets it up; the query must be prepared before it
// is opened.
ReportRows ReportFixture::run(estorno::Variante v, const estorno::ParametrosRelatorio& p)
{
    db::Query q(m_name);
    estorno::prepararConsulta(q, v, p);
    q.open();
    return read(q);
}

ReportRows ReportFixture::run(estorno::Variante v, double empresa, double ano, const QString& mes)
{
    // The values fill the struct by position, so their order must follow its fields.
    return run(v, estorno::ParametrosRelatorio{empresa, ano, mes});
}

// Reads arbitrary SQL into the same form as a report, so tests can check stored rows with the same
// helpers.
ReportRows ReportFixture::select(const QString& sql)
{
    db::Query q(m_name);
    q.setSql(sql);
    q.open();
    return read(q);
}
