/*
 * Runs the session functions against SQLite and PostgreSQL and checks what they return. A test
 * with backend rows first calls adopt(), which wraps the fixture's host connection in a
 * db::Database; the functions take no connection as an argument, so this must come before them.
 * The test then changes tables or the current company over the host and reads the effect back
 * through the functions. cleanup() drops the wrapper after each test, but the fixture lives on.
 * relogios() alone needs no database.
 */
#include "FrameFixture.h"

#include "db/DbError.h"
#include "frame/SessionFunctions.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <tuple>

using db::Backend;

// The session functions over an adopted host connection, on both backends.
class TstSession : public QObject {
    Q_OBJECT
    FrameFixture m_fx;
    std::unique_ptr<db::Database> m_base;

    Backend adopt()
    {
        const Backend b = testdb::currentBackend();
        m_base = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_base->attachHandle(&m_fx.host(b));
        return b;
    }
    QString setEmpresa(Backend b, const QString& code)
    {
        // The code is spliced into the SQL text as it stands, so callers pass plain digits.
        return b == Backend::Sqlite ? QStringLiteral("SELECT kavro_set_empresa(%1)").arg(code)
                                    : QStringLiteral("SELECT kavro.pkg_kavro_set_empresa(%1)").arg(code);
    }

private slots:
    // Assigning over a live database would build the new one before destroying the old; emptying
    // the pointer here keeps two of the same name from overlapping.
    void cleanup() { m_base.reset(); }

    void nomeEmpresa_data() { testdb::addBackendRows(); }
    void nomeEmpresa()
    {
        const Backend b = adopt();
        // 902 is removed and not inserted again, so it serves as the unknown code below.
        m_fx.exec(b, QStringLiteral("DELETE FROM kavro_fis.empresa WHERE codigo_empresa IN (901, 902)"));
        m_fx.exec(b, QStringLiteral("INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (901, ?, '1')"),
                  {QStringLiteral("Indústria Ação Ltda.")});
        // Only the letters a to z are raised: ú, ç and ã keep their lower case, so a plain
        // toUpper() would not give this text.
        QCOMPARE(NomeEmpresa(901), QStringLiteral("INDúSTRIA AçãO LTDA."));
        QCOMPARE(NomeEmpresa(902), QString());
        // Codes of zero or less never reach the database: a closed connection would fail otherwise.
        m_base->close();
        QCOMPARE(NomeEmpresa(0), QStringLiteral("<Todas>"));
        QCOMPARE(NomeEmpresa(-3), QStringLiteral("<Todas>"));
    }

    void empresaELogotipo_data() { testdb::addBackendRows(); }
    void empresaELogotipo()
    {
        const Backend b = adopt();
        QCOMPARE(EmpresaCorrente(), 0); // no current company in a fresh session
        QVERIFY(!LogotipoEmpresa());

        // Unequal sides show a swap of width and height, and PNG is lossless, so the red pixel can
        // be compared exactly after the round trip.
        QImage logo(8, 4, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        m_fx.exec(b, QStringLiteral("DELETE FROM kavro_fis.empresa WHERE codigo_empresa IN (911, 912)"));
        m_fx.exec(
            b,
            QStringLiteral(
                "INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, cgc, logotipo) VALUES (911, 'Com logo', '2', ?)"),
            {png});
        m_fx.exec(
            b, QStringLiteral("INSERT INTO kavro_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (912, 'Sem logo', '3')"));

        m_fx.exec(b, setEmpresa(b, QStringLiteral("911")));
        QCOMPARE(EmpresaCorrente(), 911);
        const auto image = LogotipoEmpresa();
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(8, 4));
        QCOMPARE(image->pixelColor(1, 1), QColor(Qt::red));

        m_fx.exec(b, setEmpresa(b, QStringLiteral("912")));
        // The picture of 911 must not linger after the change of company: 912 was inserted without
        // a logotipo.
        QVERIFY(!LogotipoEmpresa());
        // Garbage in the column is no picture, never a failure.
        m_fx.exec(b, QStringLiteral("UPDATE kavro_fis.empresa SET logotipo = ? WHERE codigo_empresa = 912"),
                  {QByteArray("not an image")});
        QVERIFY(!LogotipoEmpresa());
        m_base->close(); // the database is gone: still no failure
        QVERIFY(!LogotipoEmpresa());
    }

    void usuarioRelogioPermissao_data() { testdb::addBackendRows(); }
    void usuarioRelogioPermissao()
    {
        const Backend b = adopt();
        const QString user = UsuarioBanco();
        QVERIFY(!user.isEmpty());
        QCOMPARE(user, user.toUpper());

        m_fx.exec(b, QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = 7200"));
        // The offset is two hours, 7200 seconds. The two clocks are read at slightly different
        // moments, hence the band from 7198 to 7201.
        const qint64 ahead = QDateTime::currentDateTime().secsTo(DataHoraServidor());
        // Set back before the check, because a failing QVERIFY2 returns at once and would leave
        // the shift in the table.
        m_fx.exec(b, QStringLiteral("UPDATE kavro.relogio_servidor SET deslocamento_segundos = 0"));
        QVERIFY2(ahead >= 7198 && ahead <= 7201, qPrintable(QString::number(ahead)));

        // With no matching rule the command is allowed; the rule added next denies it for this
        // window and leaves other windows alone.
        QVERIFY(TemPermissao(QStringLiteral("print"), QStringLiteral("F_REstornoConsumoProprio")));
        m_fx.exec(
            b,
            QStringLiteral(
                "INSERT INTO kavro.regra_comando (usuario, acao, janela, permitido) VALUES (?, 'print', 'F_REstornoConsumoProprio', 0)"),
            {user});
        QVERIFY(!TemPermissao(QStringLiteral("print"), QStringLiteral("F_REstornoConsumoProprio")));
        QVERIFY(TemPermissao(QStringLiteral("print"), QStringLiteral("OutraJanela")));
        m_fx.exec(b, QStringLiteral("DELETE FROM kavro.regra_comando"));
    }

    void lerParametrosSessao_data() { testdb::addBackendRows(); }
    void lerParametrosSessao()
    {
        const Backend b = adopt();
        m_fx.exec(b, QStringLiteral("DELETE FROM kavro.kavro_session"));
        const QString ins = QStringLiteral("INSERT INTO kavro.kavro_session (name, c_value, n_value) VALUES (?, ?, ?)");
        // Rows go in with n_value 2, 1, 3, while the expected text has them as 1, 2, 3. The
        // repeated name yields two lines.
        m_fx.exec(b, ins, {QStringLiteral("*BDE*USER NAME"), QStringLiteral("x"), 2});
        // A typed null binds as SQL NULL and comes out as an empty value: LANGUAGE= with nothing
        // after it.
        m_fx.exec(b, ins, {QStringLiteral("*BDE*LANGUAGE"), QVariant(QMetaType(QMetaType::QString)), 1});
        m_fx.exec(b, ins, {QStringLiteral("*BDE*USER NAME"), QStringLiteral("y"), 3});
        // This row has *BDE* in the middle and the next has it in lower case; neither starts with
        // the exact prefix, so both stay in the table and make up the count of 2 below.
        m_fx.exec(b, ins, {QStringLiteral("OUTRO*BDE*"), QStringLiteral("z"), 0});
        m_fx.exec(b, ins, {QStringLiteral("*bde*minusculo"), QStringLiteral("w"), 4});
        QCOMPARE(LerParametrosSessao(), QStringLiteral("LANGUAGE=\r\nUSER NAME=x\r\nUSER NAME=y\r\n"));
        // Only the rows that were read are deleted.
        QCOMPARE(m_fx.scalar(b, QStringLiteral("SELECT COUNT(*) FROM kavro.kavro_session")).toInt(), 2);
        QCOMPARE(LerParametrosSessao(), QString());
        m_fx.exec(b, QStringLiteral("DELETE FROM kavro.kavro_session"));
    }

    void sessionRowsOfTwoHosts_data() { testdb::addBackendRows(); }
    // Two hosts on one database: the module of one reads and deletes that host's rows alone, and
    // the other host's rows stay for its own module.
    void sessionRowsOfTwoHosts()
    {
        const Backend b = adopt();
        const QString ins = QStringLiteral("INSERT INTO kavro.kavro_session (name, c_value, n_value) VALUES (?, ?, ?)");
        // Plays the other host. Declared before q, so the query is destroyed before its
        // connection.
        auto outro = db::Connection::open(m_fx.endpoint(b));
        QSqlQuery q(outro->qt());
        for (const auto& [nome, valor, n] : {std::tuple{"*BDE*LANGUAGE", "3", 1}, std::tuple{"*BDE*DEFAULT COMPANY", "7", 2}}) {
            QVERIFY(q.prepare(ins));
            q.addBindValue(QString::fromLatin1(nome));
            q.addBindValue(QString::fromLatin1(valor));
            q.addBindValue(n);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // Same name and n_value as a row of the other host, but value 2 instead of 3, so reading
        // the wrong host's row would show in the text.
        m_fx.exec(b, ins, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1});
        QCOMPARE(LerParametrosSessao(), QStringLiteral("LANGUAGE=2\r\n"));
        QCOMPARE(LerParametrosSessao(), QString());
        QVERIFY(q.exec(QStringLiteral("SELECT name, c_value FROM kavro.kavro_session ORDER BY n_value")));
        QStringList deOutro;
        while (q.next())
            deOutro << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        QCOMPARE(deOutro, (QStringList{"*BDE*LANGUAGE=3", "*BDE*DEFAULT COMPANY=7"}));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM kavro.kavro_session")));
    }

    void relogios_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("compatible");
        // Three hours are 10800 seconds; the limit itself still passes and one second more fails,
        // in both directions.
        QTest::newRow("same") << 0 << true;
        QTest::newRow("3h ahead") << 10800 << true;
        QTest::newRow("3h behind") << -10800 << true;
        QTest::newRow("3h1s ahead") << 10801 << false;
        QTest::newRow("3h1s behind") << -10801 << false;
    }
    void relogios()
    {
        QFETCH(int, offset);
        QFETCH(bool, compatible);
        // Half past midnight puts the clock three hours behind on the day before, 28 February
        // 21:30, so comparing the time of day alone would fail.
        const QDateTime local(QDate(2026, 3, 1), QTime(0, 30, 0));
        QCOMPARE(RelogiosCompativeis(local.addSecs(offset), local), compatible);
    }
};

QTEST_MAIN(TstSession)
#include "tst_session.moc"
