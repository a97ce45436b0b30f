// The demo data: the same rows on both backends for the same seed and scale, valid company
// numbers, and every movement set of the reversal report present in every month.

#include "FreshDatabase.h"
#include "SchemaTestSupport.h"

#include <kavroserver/DemoGenerator.h>
#include <kavroserver/SchemaInstaller.h>

#include <QHash>
#include <QImage>
#include <QTest>

#include <memory>

using kavroserver::Backend;
using namespace schematest;

namespace {

// Checks the generated demo data against fixed expectations on SQLite and PostgreSQL. initTestCase
// builds one fresh database per backend, generates both with the same seed, scale and year, and
// keeps the connections and summaries in arrays where index 0 is SQLite and 1 is PostgreSQL. The
// tests read that shared data with SELECT statements and leave it unchanged, so they do not depend
// on each other's order. Most of them take the backend as an int from a data function and get the
// connection through db(). Tests that need other options build a private database of their own.
constexpr quint32 seed = 7;
// Items per company and month: 3 companies over 24 months at 12 items give 864 item rows.
constexpr int scale = 12;
// The later of the two years of documents. Several statements below spell 2023 and 2024 out as
// text, so a change here has to be carried into them.
constexpr int year = 2024;

// The order fixes the array index used throughout the class: initTestCase stores by position here,
// and db() maps SQLite to 0 and the other backend to 1.
const Backend backends[] = {Backend::Sqlite, Backend::Postgres};

// Written here from the registration rules, independent of the generator's own code.
bool validCnpj(const QString& text)
{
    // The positions 12 and 13 read at the end exist only in a text of exactly 14 characters.
    // Padding therefore fails here, and callers trim first where blanks are expected.
    if (text.size() != 14)
        return false;
    // digitValue() is -1 for a character that is no digit, which would enter the sum unnoticed, so
    // such text is rejected first.
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    // Computes the check digit that belongs after the first `length` digits. Twelve ones sum to
    // 58, 58 % 11 is 3, so the digit is 8; the thirteen digits with that 8 sum to 78, 78 % 11 is
    // 1, so the next digit is 0.
    auto digit = [&](int length) {
        int sum = 0;
        // Starts at 5 for 12 digits and at 6 for 13, so that the last digit summed has weight 2 in
        // both cases.
        int weight = length - 7;
        for (int i = 0; i < length; ++i) {
            sum += text.at(i).digitValue() * weight;
            // Weights run down to 2 and start again at 9: 5 4 3 2 9 8 7 6 5 4 3 2 for the first
            // check digit.
            weight = weight == 2 ? 9 : weight - 1;
        }
        // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
        // The others give 9 (remainder 2) down to 1 (remainder 10).
        return sum % 11 < 2 ? 0 : 11 - sum % 11;
    };
    // The second check digit covers the first one as well, hence 13 digits in the second call.
    return digit(12) == text.at(12).digitValue() && digit(13) == text.at(13).digitValue();
}

// Lines that describe the data, compared between the backends.
QStringList fingerprint(QSqlDatabase db)
{
    // Built from three queries, each with a complete sort order, so line n of one backend can be
    // compared with line n of the other. Without ORDER BY the servers could return equal rows in
    // different order.
    QStringList lines;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT id_nota_fiscal, codigo_empresa, entrada_saida, documento, especie, serie, data_emissao, "
                          "data_saida_entrada, situacao_nfe, uf_cliente, cgc_participante, chave_acesso "
                          "FROM kavro_fis.nota_fiscal ORDER BY id_nota_fiscal"));
    while (q.next()) {
        QStringList f;
        // The bound is the number of selected columns, and positions 6 and 7 are the two dates, so
        // the SELECT list and this loop change together. NULL gets its own word to stay distinct
        // from an empty text, and dates are rewritten in one format because the drivers return
        // different types.
        for (int i = 0; i < 12; ++i)
            f << (q.value(i).isNull() ? QStringLiteral("NULL")
                  : i == 6 || i == 7  ? asDateTime(q.value(i)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                      : q.value(i).toString());
        lines << f.join(u'|');
    }
    // The sort key is document and item number; the six columns from valor_contabil onwards are
    // the numeric ones that the loop formats.
    q.exec(QStringLiteral("SELECT id_nota_fiscal, numero_item, codigo_material, codigo_produto, cst_icms, cfop, "
                          "valor_contabil, base_calculo_icms, aliquota_icms, aliquota_reducao_icms, valor_icms, "
                          "valor_credito_presumido FROM kavro_fis.nota_fiscal_item ORDER BY id_nota_fiscal, numero_item"));
    while (q.next()) {
        QStringList f;
        // From position 6 on, values go through double with four decimals, so that 18 from one
        // backend and 18.0000 from the other give the same text.
        for (int i = 0; i < 12; ++i)
            f << (q.value(i).isNull() ? QStringLiteral("NULL")
                  : i >= 6            ? QString::number(q.value(i).toDouble(), 'f', 4)
                                      : q.value(i).toString());
        lines << f.join(u'|');
    }
    // The stored history totals are compared with two decimals, again to remove differences in how
    // the drivers print numbers.
    q.exec(QStringLiteral("SELECT codigo_empresa, ano, mes, tipo, valor FROM kavro_fis.historico_creditos_proporcional "
                          "ORDER BY codigo_empresa, ano, mes, tipo"));
    while (q.next())
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          QString::number(q.value(4).toDouble(), 'f', 2));
    return lines;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot with the suffix _data first to fill the
// rows of its test. initTestCase and cleanupTestCase run once, around all of them.
class TestSchemaDemo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sameRowsOnBothBackends();
    void scaleIsItemsPerCompanyAndMonth();
    void companiesShareAndOwnTheirCgc_data() { backendsOnly(); }
    void companiesShareAndOwnTheirCgc();
    void everyMovementSetEveryMonth_data();
    void everyMovementSetEveryMonth();
    void documentsCoverTheEdgeCases_data() { backendsOnly(); }
    void documentsCoverTheEdgeCases();
    void logosForSomeCompanies_data() { backendsOnly(); }
    void logosForSomeCompanies();
    void averagesHistory_data() { backendsOnly(); }
    void averagesHistory();
    void anotherSeedGivesOtherData();
    void figuresLookLikeACompany_data();
    void figuresLookLikeACompany();

private:
    // Kept out of the slots so that Qt Test does not run it as a test; the _data slots call it.
    static void backendsOnly();
    // Returns the shared handle by reference. It is open from initTestCase until cleanupTestCase.
    QSqlDatabase& db(Backend b) { return m_db[b == Backend::Sqlite ? 0 : 1]; }

    // Declared before m_db: members are destroyed in reverse order, so the handles would go before
    // the databases even without cleanupTestCase.
    std::unique_ptr<FreshDatabase> m_fresh[2];
    QSqlDatabase m_db[2];
    // What generateDemo reported for each backend, kept so that tests can compare it with the
    // other backend and with the tables.
    kavroserver::DemoSummary m_summary[2];
};

void TestSchemaDemo::backendsOnly()
{
    // The enum travels as int, which Qt's meta-type system knows already; each test casts it back.
    QTest::addColumn<int>("backend");
    for (Backend b : backends)
        QTest::newRow(backendName(b)) << int(b);
}

void TestSchemaDemo::initTestCase()
{
    for (int i = 0; i < 2; ++i) {
        m_fresh[i] = std::make_unique<FreshDatabase>(backends[i]);
        // A failed check here leaves the function, and Qt Test then does not run the test
        // functions, so they never meet a missing database.
        QVERIFY2(m_fresh[i]->ok(), qPrintable(m_fresh[i]->error()));
        m_db[i] = m_fresh[i]->open();
        QVERIFY(m_db[i].isOpen());
        // An exception from the generator is turned into an ordinary failure that carries its
        // message.
        try {
            // The options are filled by position: seed, scale, year. Both backends must get the
            // same three values, or the comparison of rows has no meaning.
            m_summary[i] = kavroserver::generateDemo(m_db[i], backends[i], {seed, scale, year});
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }
}

void TestSchemaDemo::cleanupTestCase()
{
    // Copies of a QSqlDatabase share one connection. The handles are emptied first, so that none
    // still holds the connection when the FreshDatabase objects are destroyed.
    m_db[0] = m_db[1] = QSqlDatabase();
    m_fresh[0].reset();
    m_fresh[1].reset();
}

void TestSchemaDemo::sameRowsOnBothBackends()
{
    // Each schema table must have an entry in the summary, so a table added to the schema without
    // demo handling shows up here.
    QCOMPARE(m_summary[0].rowsPerTable.size(), kavroserver::schemaTables().size());
    // Compares table names and row counts in one step; the loop below can then take its expected
    // numbers from the SQLite summary alone.
    QCOMPARE(m_summary[0].rowsPerTable, m_summary[1].rowsPerTable);
    // A table name cannot be a bound parameter, so it is joined into the statement. The four
    // tables named in the condition may be empty; the others need at least one row.
    for (const auto& [table, rows] : std::as_const(m_summary[0].rowsPerTable)) {
        // The counts are the tables' own, not the generator's bookkeeping.
        QCOMPARE(run(m_db[1], QStringLiteral("SELECT COUNT(*) FROM ") + table).value.toLongLong(), rows);
        // Session rows, inconsistencies, closed and checked months come from use, not from the demo.
        if (table != QLatin1String("kavro.kavro_session_dados")
            && table != QLatin1String("kavro_fis.inconsistencia_contabilizacao")
            && table != QLatin1String("kavro_fis.efd_fechamento") && table != QLatin1String("kavro_fis.efd_conferencia"))
            QVERIFY2(rows > 0, qPrintable(table));
    }
    const QStringList sqlite = fingerprint(m_db[0]);
    const QStringList postgres = fingerprint(m_db[1]);
    // Checked before the loop, which reads both lists with the same index.
    QCOMPARE(sqlite.size(), postgres.size());
    // Line by line, so that a failure prints the two lines that differ.
    for (qsizetype i = 0; i < sqlite.size(); ++i)
        QCOMPARE(sqlite.at(i), postgres.at(i));
}

void TestSchemaDemo::scaleIsItemsPerCompanyAndMonth()
{
    for (int i = 0; i < 2; ++i) {
        // 3 companies times 24 months times 12 items is 864. The cast gives both sides the same
        // type, which QCOMPARE requires.
        QCOMPARE(m_summary[i].documentItems, qint64(3 * 24 * scale));
        QCOMPARE(m_summary[i].years, QList<int>({year - 1, year}));
        QCOMPARE(m_summary[i].companies, QList<int>({1, 2, 3}));
        // The summary could be wrong in the same way on both backends, so the rows are counted in
        // the tables too.
        QCOMPARE(run(m_db[i], QStringLiteral("SELECT COUNT(*) FROM kavro_fis.nota_fiscal_item")).value.toLongLong(),
                 m_summary[i].documentItems);
        QCOMPARE(run(m_db[i], QStringLiteral("SELECT COUNT(*) FROM kavro_fis.nota_fiscal")).value.toLongLong(),
                 m_summary[i].documents);
    }
}

void TestSchemaDemo::companiesShareAndOwnTheirCgc()
{
    QFETCH(int, backend);
    QSqlQuery q(db(Backend(backend)));
    QVERIFY(q.exec(QStringLiteral("SELECT codigo_empresa, cgc, razao_social FROM kavro_fis.empresa ORDER BY codigo_empresa")));
    // The company number is kept exactly as stored, blanks included, because the padding is part
    // of what is checked.
    QStringList raw;
    QStringList names;
    while (q.next()) {
        raw << q.value(1).toString();
        names << q.value(2).toString();
    }
    QCOMPARE(raw.size(), 3);
    // Trimmed for the check, since validCnpj accepts exactly 14 characters.
    for (const QString& cgc : std::as_const(raw))
        QVERIFY2(validCnpj(cgc.trimmed()), qPrintable(cgc));
    // The first company's number is stored without padding and equals the second's once that is
    // trimmed.
    QCOMPARE(raw.at(0), raw.at(1).trimmed());
    // Company 2 must carry surrounding blanks. A comparison without TRIM would then miss it, which
    // is the case the demo has to offer.
    QVERIFY(raw.at(1) != raw.at(1).trimmed());
    // The third company stands apart, so a scope that is too wide can be noticed.
    QVERIFY(raw.at(2) != raw.at(0));
    // The accented letters also show that the text survived the way into the database and back.
    QVERIFY2(names.at(0).startsWith(QStringLiteral("Indústria Ação")), qPrintable(names.at(0)));

    // The company scope of company 1, as the report widens it, holds companies 1 and 2.
    QVERIFY(q.exec(QStringLiteral("SELECT T.CODIGO_EMPRESA FROM KAVRO_FIS.EMPRESA T, KAVRO_FIS.EMPRESA E "
                                  "WHERE TRIM(T.CGC) = TRIM(E.CGC) AND E.CODIGO_EMPRESA = 1 ORDER BY 1")));
    QList<int> scope;
    while (q.next())
        scope << q.value(0).toInt();
    // Company 2 is found through the trimmed comparison, and company 3 stays outside.
    QCOMPARE(scope, QList<int>({1, 2}));

    // One CGC is one establishment: the same state registration, state and city under both codes.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(DISTINCT inscricao_estadual), COUNT(DISTINCT uf), COUNT(DISTINCT municipio), "
                                  "COUNT(*) FROM kavro_fis.empresa WHERE codigo_empresa IN (1, 2)")));
    QVERIFY(q.next());
    // Both rows must exist; with a single row the distinct counts below would be 1 without proving
    // anything.
    QCOMPARE(q.value(3).toInt(), 2);
    // COUNT(DISTINCT) skips NULL, so a result of 1 also shows that at least one of the two rows
    // has a value.
    for (int column = 0; column < 3; ++column)
        QCOMPARE(q.value(column).toInt(), 1);

    // Partner numbers are checked without trimming, so they have to be stored without padding. A
    // NULL would read as an empty text and fail on its length.
    QVERIFY(q.exec(QStringLiteral("SELECT DISTINCT cgc_participante FROM kavro_fis.nota_fiscal")));
    int partners = 0;
    while (q.next()) {
        QVERIFY2(validCnpj(q.value(0).toString()), qPrintable(q.value(0).toString()));
        ++partners;
    }
    QVERIFY(partners > 5);
}

void TestSchemaDemo::everyMovementSetEveryMonth_data()
{
    QTest::addColumn<int>("backend");
    // Each row carries a complete statement that returns one number, the count of distinct keys
    // such as 1/2024-03. The month is cut out of the date's text form, which begins with year and
    // month on both backends.
    QTest::addColumn<QString>("sql");
    // Distinct company and month pairs with at least one item of the set, in valid situations.
    const QString month = QStringLiteral("COUNT(DISTINCT %1.CODIGO_EMPRESA || '/' || SUBSTR(CAST(%1.%2 AS TEXT), 1, 7))");
    // Leads from an output item through its product to the ICMS group line that fits its order
    // category and the region of its destination state. These are inner joins, so an item lacking
    // one of these rows does not count.
    const QString groupItem = QStringLiteral(
        " JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = NSI.CODIGO_MATERIAL"
        " JOIN KAVRO_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
        " JOIN KAVRO_MAT.ESTADO EST ON EST.UF = NSI.UF_CLIENTE"
        " JOIN KAVRO_VEN.ITEM_GRUPO_ICMS IG ON IG.SEQUENCIAL_GRUPO_ICMS = P.SEQUENCIAL_GRUPO_ICMS"
        "  AND IG.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO AND IG.DESTINO = EST.CODIGO_REGIAO_UF");
    const QString nsi = QStringLiteral(" FROM KAVRO_FIS.V_NOTA_SAIDA_ICMS NSI");
    const QString nei = QStringLiteral(" FROM KAVRO_FIS.V_NOTA_ENTRADA_ICMS NEI");
    // An unknown situation is left out as well: NULL NOT IN (...) is NULL, and WHERE keeps only
    // rows that are true.
    const QString valid = QStringLiteral(" WHERE %1.SITUACAO_NFE NOT IN ('C', 'G')");
    // Sets A, B, E and F go by the date of issue; C, D, G and H go by DATA_SAIDA_ENTRADA. F, G and
    // H also pass through PARAMETRO_LIVROS, so a rule counts only for the company that owns the
    // parameter row.
    const struct {
        const char* name;
        QString sql;
    } sets[] = {
        {"A consumption outputs",
         QStringLiteral("SELECT ") + month.arg("NSI", "DATA_EMISSAO") + nsi + groupItem
             + " JOIN KAVRO_FIS.ESTORNO_CONSUMO_PROPRIO EC ON EC.SEQUENCIAL_ITEM_GRUPO_ICMS = IG.SEQUENCIAL_ITEM_GRUPO_ICMS"
             + valid.arg("NSI")},
        {"B turnover outputs",
         QStringLiteral("SELECT ") + month.arg("NSI", "DATA_EMISSAO") + nsi + groupItem
             + " JOIN KAVRO_FIS.ESTORNO_FATURAMENTO_EFETIVO EF ON EF.SEQUENCIAL_ITEM_GRUPO_ICMS = IG.SEQUENCIAL_ITEM_GRUPO_ICMS"
             + valid.arg("NSI")},
        {"C credited inputs",
         QStringLiteral("SELECT ") + month.arg("NEI", "DATA_SAIDA_ENTRADA") + nei
             + " JOIN KAVRO_FIS.ESTORNO_CATEGORIA_ESCRITURADA EC ON EC.SEQUENCIAL_CATEGORIA_ENTRADA = NEI.SEQUENCIAL_CATEGORIA_ENTRADA"
             + valid.arg("NEI") + " AND NEI.BASE_CALCULO_ICMS > 0"},
        {"D input returns",
         QStringLiteral("SELECT ") + month.arg("NSI", "DATA_SAIDA_ENTRADA") + nsi
             + " JOIN KAVRO_FIS.ESTORNO_CATEGORIA_DEVOLUCAO EC ON EC.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO"
             + valid.arg("NSI") + " AND NSI.BASE_CALCULO_ICMS > 0"},
        {"E benefited outputs", QStringLiteral("SELECT ") + month.arg("NSI", "DATA_EMISSAO") + nsi + groupItem + valid.arg("NSI")
                                    + " AND NSI.VALOR_CREDITO_PRESUMIDO > 0"},
        {"F outputs without return",
         QStringLiteral("SELECT ") + month.arg("NSI", "DATA_EMISSAO") + nsi + groupItem
             + " JOIN KAVRO_FIS.PARAMETRO_LIVROS PL ON PL.CODIGO_EMPRESA = NSI.CODIGO_EMPRESA"
               " JOIN KAVRO_FIS.ESTORNO_SAIDAS_SEM_RETORNO ES ON ES.SEQUENCIAL_ITEM_GRUPO_ICMS = IG.SEQUENCIAL_ITEM_GRUPO_ICMS"
               "  AND ES.ID_PARAMETRO_LIVRO = PL.ID_PARAMETRO_LIVRO"
             + valid.arg("NSI")},
        {"G benefit credited inputs",
         QStringLiteral("SELECT ") + month.arg("NEI", "DATA_SAIDA_ENTRADA") + nei
             + " JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = NEI.CODIGO_MATERIAL"
               " JOIN KAVRO_FIS.PARAMETRO_LIVROS P ON P.CODIGO_EMPRESA = NEI.CODIGO_EMPRESA"
               " JOIN KAVRO_FIS.ESTORNO_BENEF_ESCRITURADA EC ON EC.SEQUENCIAL_CATEGORIA_ENTRADA = NEI.SEQUENCIAL_CATEGORIA_ENTRADA"
               "  AND EC.ID_PARAMETRO_LIVRO = P.ID_PARAMETRO_LIVRO"
             + valid.arg("NEI") + " AND NEI.BASE_CALCULO_ICMS > 0"},
        {"H benefit input returns",
         QStringLiteral("SELECT ") + month.arg("NSI", "DATA_SAIDA_ENTRADA") + nsi
             + " JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = NSI.CODIGO_MATERIAL"
               " JOIN KAVRO_FIS.PARAMETRO_LIVROS P ON P.CODIGO_EMPRESA = NSI.CODIGO_EMPRESA"
               " JOIN KAVRO_FIS.ESTORNO_BENEF_DEVOLUCAO EB ON EB.SEQUENCIAL_CATEGORIA_PEDIDO = NSI.SEQUENCIAL_CATEGORIA_PEDIDO"
               "  AND EB.ID_PARAMETRO_LIVRO = P.ID_PARAMETRO_LIVRO"
             + valid.arg("NSI") + " AND NSI.BASE_CALCULO_ICMS > 0"},
    };
    // Eight sets on two backends give 16 rows, named like "sqlite/A consumption outputs".
    for (Backend b : backends)
        for (const auto& s : sets)
            QTest::newRow((QByteArray(backendName(b)) + '/' + s.name).constData()) << int(b) << s.sql;
}

void TestSchemaDemo::everyMovementSetEveryMonth()
{
    QFETCH(int, backend);
    // The statement's own text decides the year bound: if it names DATA_SAIDA_ENTRADA, another AND
    // condition is appended, so such a statement has to end inside its WHERE clause. The alias is
    // found by searching for NEI between blanks.
    QFETCH(QString, sql);
    // Both years, only those months (outputs may leave after the last day of the later year).
    const QString bounded = sql.contains(QStringLiteral("DATA_SAIDA_ENTRADA"))
                                ? sql
                                      + QStringLiteral(
                                            " AND SUBSTR(CAST(%1.DATA_SAIDA_ENTRADA AS TEXT), 1, 4) IN ('2023', '2024')")
                                            .arg(sql.contains(QStringLiteral(" NEI ")) ? "NEI" : "NSI")
                                : sql;
    const Outcome r = run(db(Backend(backend)), bounded);
    QVERIFY2(r.ok, qPrintable(r.error));
    // 72 keys, one per company and month. A set that is absent from a single month of one company
    // gives 71.
    QCOMPARE(r.value.toInt(), 3 * 24);
}

void TestSchemaDemo::documentsCoverTheEdgeCases()
{
    QFETCH(int, backend);
    QSqlDatabase d = db(Backend(backend));
    // Counts document headers for a condition. A failed statement would count as 0, which the
    // checks for more than zero turn into a failure.
    auto count = [&](const QString& where) {
        return run(d, QStringLiteral("SELECT COUNT(*) FROM kavro_fis.nota_fiscal nf WHERE ") + where).value.toInt();
    };
    QVERIFY(count(QStringLiteral("situacao_nfe = 'C'")) > 0);
    QVERIFY(count(QStringLiteral("situacao_nfe = 'G'")) > 0);
    QVERIFY(count(QStringLiteral("situacao_nfe IS NULL")) > 0);
    // Normal documents must outnumber the other known situations together; rows with NULL are on
    // neither side, since NULL <> 'A' is not true.
    QVERIFY(count(QStringLiteral("situacao_nfe = 'A'")) > count(QStringLiteral("situacao_nfe <> 'A'")));

    // Documents on the first and on the last day of a month, with a time of day.
    const QString day = QStringLiteral("SUBSTR(CAST(data_emissao AS TEXT), 9, 2)");
    // In 2024-05-31 23:10:00 the day is at position 9 and the time at position 12.
    const QString time = QStringLiteral("SUBSTR(CAST(data_emissao AS TEXT), 12, 8)");
    QVERIFY(count(day + " = '01' AND " + time + " <> '00:00:00'") > 0);
    // Exact midnight is the lowest value of a day, where a comparison with > instead of >= would
    // lose the document.
    QVERIFY(count(time + " = '00:00:00'") > 0);
    QVERIFY(count(day + " = '31' AND " + time + " <> '00:00:00'") > 0); // a 31st is always a last day
    // The last second of a day: an upper bound written as the bare date would leave this document
    // out.
    QVERIFY(count(time + " = '23:59:59'") > 0);

    // Invoices with several items of different CST and of different CFOP.
    QVERIFY(run(d, QStringLiteral("SELECT COUNT(*) FROM (SELECT id_nota_fiscal FROM kavro_fis.nota_fiscal_item "
                                  "GROUP BY id_nota_fiscal HAVING COUNT(DISTINCT cst_icms) > 1 AND COUNT(DISTINCT cfop) > 1) x"))
                .value.toInt()
            >= 3 * 24);
    // Returns of inputs and excluded materials among booked inputs and returns.
    QVERIFY(count(QStringLiteral("sequencial_categoria_pedido = 4")) >= 3 * 24);
    // Each exclusion list must name materials that really occur in items; otherwise excluding them
    // would change no figure.
    for (const char* table : {"kavro_fis.estorno_material_escriturada", "kavro_fis.estorno_material_devolucao"}) {
        const Outcome excluded = run(d, QStringLiteral("SELECT COUNT(*) FROM kavro_fis.nota_fiscal_item i "
                                                       "WHERE i.codigo_material IN (SELECT codigo_material FROM %1)")
                                            .arg(QLatin1String(table)));
        QVERIFY2(excluded.value.toInt() >= 3 * 24, table);
    }
    // Inputs issued in one month and entered in the next.
    QVERIFY(run(d, QStringLiteral("SELECT COUNT(*) FROM kavro_fis.v_nota_entrada_icms WHERE "
                                  "SUBSTR(CAST(data_emissao AS TEXT), 1, 7) <> SUBSTR(CAST(data_saida_entrada AS TEXT), 1, 7)"))
                .value.toInt()
            > 0);
}

void TestSchemaDemo::logosForSomeCompanies()
{
    QFETCH(int, backend);
    QSqlQuery q(db(Backend(backend)));
    QVERIFY(q.exec(QStringLiteral("SELECT codigo_empresa, logotipo FROM kavro_fis.empresa ORDER BY codigo_empresa")));
    int withLogo = 0;
    int without = 0;
    while (q.next()) {
        // A missing logo is stored as NULL, and it is counted rather than decoded.
        if (q.value(1).isNull()) {
            ++without;
            continue;
        }
        QImage logo;
        // Naming the format makes the load fail for data in another image format.
        QVERIFY(logo.loadFromData(q.value(1).toByteArray(), "PNG"));
        QCOMPARE(logo.size(), QSize(180, 72));
        ++withLogo;
    }
    // Two with and one without, so that both cases occur in the same data.
    QCOMPARE(withLogo, 2);
    QCOMPARE(without, 1);
}

void TestSchemaDemo::averagesHistory()
{
    QFETCH(int, backend);
    QSqlDatabase d = db(Backend(backend));
    // Counts the stored months of one company, year and kind; the three values are bound in the
    // order of the question marks.
    auto rows = [&](int company, int y, const char* kind) {
        return run(d,
                   QStringLiteral("SELECT COUNT(*) FROM kavro_fis.historico_creditos_proporcional "
                                  "WHERE codigo_empresa = ? AND ano = ? AND tipo = ?"),
                   {company, y, QString::fromLatin1(kind)})
            .value.toInt();
    };
    for (int company : {1, 2, 3}) {
        for (const char* kind : {"B", "R"}) {
            QCOMPARE(rows(company, year - 2, kind), 11); // one month without a stored total
            // The year before the current one is complete, so an average for the current year
            // finds stored totals for its earlier months.
            QCOMPARE(rows(company, year - 1, kind), 12);
            // The current year has no stored totals in the demo.
            QCOMPARE(rows(company, year, kind), 0);
        }
    }
    // The earlier year's stored benefited outputs are the documents' own totals.
    const Outcome stored = run(d, QStringLiteral("SELECT valor FROM kavro_fis.historico_creditos_proporcional "
                                                 "WHERE codigo_empresa = 1 AND ano = 2023 AND mes = 6 AND tipo = 'B'"));
    // Rebuilds the stored figure from the documents: issued in June 2023, in a valid situation,
    // with a presumed credit.
    const Outcome computed = run(
        d, QStringLiteral("SELECT SUM(valor_contabil) FROM kavro_fis.v_nota_saida_icms WHERE codigo_empresa = 1 "
                          "AND SUBSTR(CAST(data_emissao AS TEXT), 1, 7) = '2023-06' AND situacao_nfe NOT IN ('C', 'G') "
                          "AND valor_credito_presumido > 0"));
    // Two failed or empty queries would both read as 0.00 and compare equal, so the stored total
    // must be positive first.
    QVERIFY(stored.value.toDouble() > 0);
    // Compared as text with two decimals, so that rounding noise from summing floating-point
    // values does not matter.
    QCOMPARE(QString::number(stored.value.toDouble(), 'f', 2), QString::number(computed.value.toDouble(), 'f', 2));
}

void TestSchemaDemo::anotherSeedGivesOtherData()
{
    // A private database, since generating into the shared one would change what the other tests
    // read.
    FreshDatabase other(Backend::Sqlite);
    QVERIFY2(other.ok(), qPrintable(other.error()));
    // Declared after `other`, so an early return on failure still destroys the handle before its
    // database.
    QSqlDatabase d = other.open();
    kavroserver::DemoSummary summary;
    try {
        summary = kavroserver::generateDemo(d, Backend::Sqlite, {seed + 1, scale, year});
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    // The amount of items depends on scale and years, not on the seed; only the content may
    // differ.
    QCOMPARE(summary.documentItems, m_summary[0].documentItems);
    QVERIFY(fingerprint(d) != fingerprint(m_db[0]));
    d = QSqlDatabase();
}

void TestSchemaDemo::figuresLookLikeACompany_data()
{
    QTest::addColumn<int>("database"); // 0, 1: this suite's data; 2: the defaults of ./run
    QTest::newRow("sqlite") << 0;
    QTest::newRow("postgres") << 1;
    QTest::newRow("defaults") << 2;
}

// What a new user sees first looks like a company: in every month of every company the booked
// ICMS of inputs is well above the ICMS of returned inputs (a positive credit, returns the odd
// exception), own consumption is a modest share of the turnover, and the benefited outputs are a
// share of the outputs without return. The adversarial months belong to the statement suites.
void TestSchemaDemo::figuresLookLikeACompany()
{
    QFETCH(int, database);
    // Declared before d for the same order of destruction as above; it stays empty for the two
    // shared databases.
    std::unique_ptr<FreshDatabase> own;
    QSqlDatabase d;
    if (database < 2) {
        d = m_db[database];
    } else {
        own = std::make_unique<FreshDatabase>(Backend::Sqlite);
        QVERIFY2(own->ok(), qPrintable(own->error()));
        d = own->open();
        try {
            // Only the year is replaced, because the statements below filter on 2023 and 2024. The
            // other options keep their defaults.
            kavroserver::DemoOptions defaults;
            defaults.currentYear = year;
            kavroserver::generateDemo(d, Backend::Sqlite, defaults);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    // Per company and month of issue (outputs) or entry (inputs), in valid situations, in reais.
    const QString month = QStringLiteral("codigo_empresa || '/' || SUBSTR(CAST(%1 AS TEXT), 1, 7)");
    // Returns one sum per key such as 1/2024-03. Grouping uses the same date column as the year
    // filter, so outputs and inputs can each go by their own date.
    auto sums = [&](const QString& view, const QString& dateColumn, const QString& value, const QString& where) {
        QHash<QString, double> out;
        QSqlQuery s(d);
        // All five texts go in with one arg() call, which replaces the markers in a single pass;
        // %1 appears twice, in the SELECT list and in GROUP BY.
        const QString sql = QStringLiteral("SELECT %1, SUM(%2) FROM %3 WHERE situacao_nfe NOT IN ('C', 'G') AND "
                                           "SUBSTR(CAST(%4 AS TEXT), 1, 4) IN ('2023', '2024') AND %5 GROUP BY %1")
                                .arg(month.arg(dateColumn), value, view, dateColumn, where);
        // A failed statement is printed and leaves the result empty, which the size checks below
        // report for booked and turnover.
        if (!s.exec(sql))
            qWarning() << s.lastError().text() << sql;
        while (s.next())
            out.insert(s.value(0).toString(), s.value(1).toDouble());
        return out;
    };
    const QString nsi = QStringLiteral("kavro_fis.v_nota_saida_icms");
    const QString nei = QStringLiteral("kavro_fis.v_nota_entrada_icms");
    const auto booked = sums(nei, QStringLiteral("data_saida_entrada"), QStringLiteral("valor_icms"),
                             QStringLiteral("sequencial_categoria_entrada IN (1, 3) AND base_calculo_icms > 0"));
    // Returned inputs are outputs of order category 4 and go by the date they left, in line with
    // the entry date used for booked.
    const auto returned = sums(nsi, QStringLiteral("data_saida_entrada"), QStringLiteral("valor_icms"),
                               QStringLiteral("sequencial_categoria_pedido = 4 AND base_calculo_icms > 0"));
    // Accounting value of the outputs, by month of issue.
    auto outputs = [&](const char* where) {
        return sums(nsi, QStringLiteral("data_emissao"), QStringLiteral("valor_contabil"), QLatin1String(where));
    };
    const auto consumption = outputs("sequencial_categoria_pedido = 2");
    const auto turnover = outputs("sequencial_categoria_pedido IN (1, 2, 3)");
    const auto benefited = outputs("valor_credito_presumido > 0");
    const auto withoutReturn = outputs("sequencial_categoria_pedido IN (1, 3)");
    // Both need all 72 keys. The loop walks the keys of booked, so a month absent there would
    // otherwise go unchecked.
    QCOMPARE(booked.size(), 3 * 24);
    QCOMPARE(turnover.size(), 3 * 24);
    for (auto it = booked.constBegin(); it != booked.constEnd(); ++it) {
        const QString& key = it.key();
        const QString where = key + QStringLiteral(": ");
        // Returns must stay below half: against 1000 booked, 499 passes and 500 fails. A month
        // without returns counts as 0.
        QVERIFY2(returned.value(key) < 0.5 * it.value(),
                 qPrintable(where + QStringLiteral("returns %1 against booked %2").arg(returned.value(key)).arg(it.value())));
        // A key absent from a hash reads as 0. Without turnover the division gives infinity or
        // NaN, and both fail the range check; 30 of 200 gives 15 percent.
        const double share = 100 * consumption.value(key) / turnover.value(key);
        QVERIFY2(share >= 1 && share <= 60, qPrintable(where + QStringLiteral("own consumption %1 %").arg(share)));
        // Strictly above 0, so each month needs benefited outputs, and at most 100, since they are
        // meant to be a part of the other sum.
        const double benefit = 100 * benefited.value(key) / withoutReturn.value(key);
        QVERIFY2(benefit > 0 && benefit <= 100, qPrintable(where + QStringLiteral("benefited %1 %").arg(benefit)));
    }
    // Empties this copy before `own` is destroyed. For the shared databases m_db still holds the
    // connection open.
    d = QSqlDatabase();
}

// Runs on QCoreApplication, without a display; QImage can decode the logos without one.
QTEST_GUILESS_MAIN(TestSchemaDemo)
#include "tst_schema_demo.moc"
