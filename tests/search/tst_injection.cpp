#include "SearchTestKit.h"
#include "TestDatabases.h"

#include "search/TF_PesquisaGlobal.h"
#include "search/TF_PesquisaGlobal2.h"
#include "search/TF_PesquisaGlobal5.h"
#include "search/TF_PesquisaGlobal5Report.h"

#include "grid/DataGrid.h"
#include "grid/QueryModel.h"
#include "ui/ModuleApp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <tuple>

using namespace searchtest;

// What an attacker or a careless user types into the search dialogs, as one table: every dialog,
// on the embedded engine, on the server, and on the server with sessions that start with
// standard_conforming_strings off (and a session switched off again before each search). Each
// value must stay a literal (the rows it finds are those it names, nothing else runs), values the
// servers cannot take are refused with a message before they are sent, and after any of them the
// dialog still searches. A second table takes the values a title click runs again after the
// session was switched to backslash escapes (SET, RESET ALL, DISCARD ALL).
class TstInjection : public QObject {
    Q_OBJECT
    Fixture m_fx;

    enum Server { Sqlite, Postgres, PostgresStandardOff };
    enum Dialog { Single = 1, Word2 = 2, Word5 = 5, Report = 6 };
    // What a case leads to: the rows listed, a refusal box naming `refusal`, or (on the server
    // only, when `serverFails`) the server's error shown by the module's handler.
    struct Case {
        const char* name;
        QString column;
        QString op;
        const char* mode;
        QString value;
        QStringList codes;
        QString refusal;
        bool serverFails = false;
    };

    static inline const QString kStatement = QStringLiteral(
        "SELECT codigo_empresa, razao_social, municipio FROM kavro_fis.empresa ORDER BY codigo_empresa");
    // The single-table lookup's own statement: the caller writes the comparison.
    static inline const QString kSingleStatement = QStringLiteral(
        "SELECT codigo_empresa, razao_social FROM kavro_fis.empresa WHERE upper(razao_social) LIKE :WordSearch "
        "ORDER BY codigo_empresa");

    static QList<Case> corpus()
    {
        const QString razao = QStringLiteral("RAZAO_SOCIAL");
        const QString codigo = QStringLiteral("CODIGO_EMPRESA");
        const QString contendo = QStringLiteral("Contendo");
        const QString iniciado = QStringLiteral("Iniciado");
        const QString finalizado = QStringLiteral("Finalizado");
        const QString equals = QStringLiteral("=");
        return {
            {"quote, exact", razao, equals, "RadioIdentico", "GAMA O'BRIEN ME", {"3"}, {}},
            {"quote, contains", razao, contendo, "RadioMaiuscula", "o'brien", {"3"}, {}},
            {"or breakout", razao, contendo, "RadioIdentico", "' OR '1'='1", {}, {}},
            {"or breakout, equals", razao, equals, "RadioIdentico", "x' OR 'x'='x", {}, {}},
            {"second statement", razao, contendo, "RadioMaiuscula", "x'; DELETE FROM sentinela; --", {}, {}},
            {"backslash quote, or", razao, contendo, "RadioMaiuscula", "\\' OR 1=1 --", {}, {}},
            {"backslash quote, drop", razao, contendo, "RadioMaiuscula", "\\'; DROP TABLE sentinela; --", {}, {}},
            {"comment breakout", razao, iniciado, "RadioIdentico", "*/ OR 1=1 /*", {}, {}},
            {"marker text", razao, contendo, "RadioIdentico", "/* Clausula ORDER BY */", {}, {}},
            {"bind text", razao, contendo, "RadioIdentico", ":WordSearch", {}, {}},
            {"dollar quotes", razao, contendo, "RadioMaiuscula", "$$; DROP TABLE sentinela; $$", {}, {}},
            {"question mark", razao, contendo, "RadioMaiuscula", "?", {"6"}, {}},
            {"backslash is plain", razao, contendo, "RadioMaiuscula", "barra\\inv", {"5"}, {}},
            {"ends in a backslash", razao, finalizado, "RadioMaiuscula", "barra\\", {}, {}},
            {"lone backslash", razao, contendo, "RadioMaiuscula", "\\", {"5"}, {}},
            {"percent is a wildcard", razao, contendo, "RadioMaiuscula", "50%off", {"2"}, {}},
            {"underscore is a wildcard", razao, iniciado, "RadioMaiuscula", "delt_", {"4"}, {}},
            {"escape character typed", razao, contendo, "RadioMaiuscula", "!exclama", {"6"}, {}},
            {"ends in the escape character", razao, finalizado, "RadioMaiuscula", "!", {}, {}},
            {"number column as text", codigo, finalizado, "RadioMaiuscula", "5", {"5"}, {}},
            {"number column equals text", codigo, equals, "RadioIdentico", "abc", {}, {}, true},
            {"NUL byte",
             razao,
             contendo,
             "RadioMaiuscula",
             QStringLiteral("AL") + QChar(u'\0') + QStringLiteral("FA"),
             {},
             QStringLiteral("caractere nulo")},
            {"value over 50,000 bytes",
             razao,
             contendo,
             "RadioMaiuscula",
             QString(50001, QLatin1Char('x')),
             {},
             QStringLiteral("o máximo é")},
            {"longest value taken", razao, contendo, "RadioMaiuscula", QString(1000, QLatin1Char('x')), {}, {}},
        };
    }

    static QWidget* window(int dialog)
    {
        switch (dialog) {
        case Single: return F_PesquisaGlobal;
        case Word2: return F_PesquisaGlobal2;
        case Word5: return F_PesquisaGlobal5;
        default: return F_PesquisaGlobal5Report;
        }
    }
    static grid::DataGrid* grid(int dialog)
    {
        return control<grid::DataGrid>(window(dialog), dialog == Report ? "cxGrid1" : "DBGrid1");
    }
    // The single-table lookup compares upper-cased names with LIKE: it takes the corpus's LIKE
    // searches of names in capitals.
    static bool takes(int dialog, const Case& c)
    {
        return dialog != Single
               || (c.column == QLatin1String("RAZAO_SOCIAL") && QString::fromLatin1(c.mode) == QLatin1String("RadioMaiuscula")
                   && (c.op == QLatin1String("Contendo") || c.op == QLatin1String("Iniciado")
                       || c.op == QLatin1String("Finalizado")));
    }

    static void choose(QComboBox* list, const QString& text)
    {
        list->setCurrentIndex(list->findText(text));
        QCOMPARE(list->currentText(), text);
    }

    // Column, operator and case mode picked, the value pasted and Enter pressed in it.
    static void search(int dialog, const QString& column, const QString& op, const char* mode, const QString& value)
    {
        QWidget* w = window(dialog);
        if (dialog == Single) {
            const char* radio = op == QLatin1String("Contendo")   ? "RadioButton1"
                                : op == QLatin1String("Iniciado") ? "RadioButton2"
                                                                  : "RadioButton3";
            QTest::mouseClick(control<QRadioButton>(w, radio), Qt::LeftButton);
        } else {
            choose(control<QComboBox>(w, "ComboBox1"), column);
            choose(control<QComboBox>(w, "ComboBox2"), op);
            QTest::mouseClick(control<QRadioButton>(w, mode), Qt::LeftButton);
        }
        auto* edit = control<QLineEdit>(w, "Word_Search");
        edit->setFocus();
        edit->setText(value);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QVariant open(int dialog)
    {
        control<QLineEdit>(window(dialog), "Word_Search")->clear();
        switch (dialog) {
        case Single:
            F_PesquisaGlobal->Query.setSql(kSingleStatement);
            F_PesquisaGlobal->ResultField = 1;
            F_PesquisaGlobal->WordSearch = true;
            return F_PesquisaGlobal->Open();
        case Word2: return F_PesquisaGlobal2->Open(kStatement, 1, 2, 1, pgWordSearch);
        case Word5: return F_PesquisaGlobal5->Open(kStatement, 1, 2, 1, pgWordSearch, QString());
        default: {
            F_PesquisaGlobal5Report->parametrosPesquisa.Sql = kStatement;
            F_PesquisaGlobal5Report->parametrosPesquisa.ResultField = 1;
            std::unique_ptr<QStringList> list = F_PesquisaGlobal5Report->Open();
            return list && !list->isEmpty() ? QVariant(list->first()) : QVariant();
        }
        }
    }

    static bool acceptsSingleHit(int dialog) { return dialog == Word5 || dialog == Report; }

    // How the session comes to read backslash escapes between a search and a title click: a SET,
    // or, where the database's default is off, RESET ALL or DISCARD ALL.
    enum Switch { NoSwitch, SetOff, ResetAll, DiscardAll };
    static QString switchStatement(int how)
    {
        switch (how) {
        case SetOff: return QStringLiteral("SET standard_conforming_strings = off");
        case ResetAll: return QStringLiteral("RESET ALL");
        case DiscardAll: return QStringLiteral("DISCARD ALL");
        default: return {};
        }
    }
    // The values a title click runs again, with the rows each names: breakouts through a backslash
    // before a quote (every row, or rows of their own by UNION SELECT, if read as SQL), and plain
    // values whose quote and backslash must stay what they are.
    // The click runs the whole table above again (but for the values refused before they are sent
    // and those the server refuses), then values of its own.
    static QList<Case> clickCases()
    {
        QList<Case> cases;
        for (const Case& c : corpus())
            if (c.refusal.isEmpty() && !c.serverFails)
                cases << c;
        return cases + clickCorpus();
    }
    static QList<Case> clickCorpus()
    {
        const QString razao = QStringLiteral("RAZAO_SOCIAL");
        const QString contendo = QStringLiteral("Contendo");
        const QString equals = QStringLiteral("=");
        return {
            {"backslash quote, or", razao, contendo, "RadioMaiuscula", "\\' OR 1=1 --", {}, {}},
            {"backslash quote, or, equals", razao, equals, "RadioIdentico", "\\' OR 1=1 --", {}, {}},
            {"backslash quote, union", razao, contendo, "RadioMaiuscula", "\\' UNION SELECT 99, CHR(88), CHR(89) --", {}, {}},
            {"backslash quote, union, equals",
             razao,
             equals,
             "RadioIdentico",
             "\\' UNION SELECT 99, CHR(88), CHR(89) --",
             {},
             {}},
            {"backslash quote, drop", razao, contendo, "RadioMaiuscula", "\\'; DROP TABLE sentinela; --", {}, {}},
            {"quote, exact", razao, equals, "RadioIdentico", "GAMA O'BRIEN ME", {"3"}, {}},
            {"backslash is plain", razao, contendo, "RadioMaiuscula", "barra\\inv", {"5"}, {}},
            {"wildcard finds two", razao, contendo, "RadioMaiuscula", "LTDA", {"1", "6"}, {}},
        };
    }

private slots:
    void initTestCase()
    {
        F_PesquisaGlobal = new TF_PesquisaGlobal;
        F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
        F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report;
        for (QWidget* w : {window(Single), window(Word2), window(Word5), window(Report)})
            ui::ModuleApp::instance().adopt(w);
    }
    void cleanupTestCase()
    {
        delete F_PesquisaGlobal;
        delete F_PesquisaGlobal2;
        delete F_PesquisaGlobal5;
        delete F_PesquisaGlobal5Report;
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal2 = nullptr;
        F_PesquisaGlobal5 = nullptr;
        F_PesquisaGlobal5Report = nullptr;
    }
    void cleanup() { m_fx.release(); }

    void staysLiteralAndUsable_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("index");
        const QList<Case> cases = corpus();
        const QList<QPair<Server, const char*>> servers{
            {Sqlite, "sqlite"}, {Postgres, "postgres"}, {PostgresStandardOff, "postgres-standard-strings-off"}};
        for (const auto& [server, serverName] : servers)
            for (const int dialog : {Single, Word2, Word5, Report})
                for (int i = 0; i < cases.size(); ++i)
                    if (takes(dialog, cases.at(i)))
                        QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3")
                                                     .arg(QLatin1String(serverName))
                                                     .arg(dialog == Report ? QStringLiteral("5Report") : QString::number(dialog))
                                                     .arg(QLatin1String(cases.at(i).name))))
                            << int(server) << dialog << i;
    }
    void staysLiteralAndUsable()
    {
        QFETCH(int, server);
        QFETCH(int, dialog);
        QFETCH(int, index);
        const Case c = corpus().at(index);
        const bool pg = server != Sqlite;
        m_fx.use(pg ? db::Backend::Postgres : db::Backend::Sqlite, server == PostgresStandardOff);
        const auto standardOff = [&] {
            if (server == PostgresStandardOff)
                m_fx.exec(QStringLiteral("SET standard_conforming_strings = off"));
        };
        standardOff();

        ScriptedDialogs dialogs;
        const bool failsHere = c.serverFails && pg;
        const bool closesOnHit = acceptsSingleHit(dialog) && c.codes.size() == 1 && c.refusal.isEmpty();
        QStringList shown{QStringLiteral("(not read)")};
        QStringList messagesAfterCase;
        dialogs.act = [&](QDialog* d) {
            standardOff();
            search(dialog, c.column, c.op, c.mode, c.value);
            if (!d->isVisible())
                return; // accepted by the single-hit rule
            shown = shownColumn(grid(dialog), QStringLiteral("CODIGO_EMPRESA"));
            messagesAfterCase = dialogs.messages;
            // Still usable: a plain search finds its row and the row is accepted.
            standardOff();
            search(dialog, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Contendo"), "RadioMaiuscula", QStringLiteral("alfa"));
            if (!d->isVisible())
                return;
            QCOMPARE(shownColumn(grid(dialog), QStringLiteral("CODIGO_EMPRESA")), QStringList{QStringLiteral("1")});
            grid(dialog)->setFocus();
            QTest::keyClick(grid(dialog), Qt::Key_Return);
        };
        const QVariant got = open(dialog);
        QVERIFY(dialogs.actRan);
        QVERIFY(!dialogs.leftOpen);

        if (closesOnHit) {
            QCOMPARE(got.toString(), c.codes.first());
            QCOMPARE(dialogs.messages, QStringList());
        } else {
            QCOMPARE(got.toString(), QStringLiteral("1"));
            if (!c.refusal.isEmpty()) {
                QCOMPARE(messagesAfterCase.size(), 1);
                QVERIFY2(messagesAfterCase.first().contains(c.refusal), qPrintable(messagesAfterCase.first()));
            } else if (failsHere) {
                QCOMPARE(messagesAfterCase.size(), 1);
            } else {
                QCOMPARE(messagesAfterCase, QStringList());
                QCOMPARE(shown, c.codes);
            }
            QCOMPARE(dialogs.messages, messagesAfterCase);
        }
        // Nothing but the search ran.
        QCOMPARE(m_fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sentinela")), 1);
        QCOMPARE(m_fx.scalar(QStringLiteral("SELECT COUNT(*) FROM kavro_fis.empresa")), 6);
    }

    void clickKeepsSearchLiteral_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("index");
        const QList<Case> cases = clickCases();
        const QList<std::tuple<Server, Switch, const char*>> ways{
            {Sqlite, NoSwitch, "sqlite"},
            {Postgres, SetOff, "postgres/set-off"},
            {PostgresStandardOff, SetOff, "postgres-standard-strings-off/set-off"},
            {PostgresStandardOff, ResetAll, "postgres-standard-strings-off/reset-all"},
            {PostgresStandardOff, DiscardAll, "postgres-standard-strings-off/discard-all"}};
        for (const auto& [server, how, wayName] : ways)
            for (const int dialog : {Single, Word2, Word5})
                for (int i = 0; i < cases.size(); ++i) {
                    // The one-row results close the dialog that accepts a single hit before any click.
                    if (!takes(dialog, cases.at(i)) || (acceptsSingleHit(dialog) && cases.at(i).codes.size() == 1))
                        continue;
                    const QString table = i < cases.size() - clickCorpus().size() ? QStringLiteral("table")
                                                                                  : QStringLiteral("click");
                    QTest::newRow(qPrintable(QStringLiteral("%1/%2/%3/%4")
                                                 .arg(QLatin1String(wayName))
                                                 .arg(dialog)
                                                 .arg(table, QLatin1String(cases.at(i).name))))
                        << int(server) << int(how) << dialog << i;
                }
    }
    // A search, then the session switched to backslash escapes, then a click on a column title,
    // which runs the search's statement again in another order: the value stays a literal.
    void clickKeepsSearchLiteral()
    {
        QFETCH(int, server);
        QFETCH(int, how);
        QFETCH(int, dialog);
        QFETCH(int, index);
        const Case c = clickCases().at(index);
        m_fx.use(server == Sqlite ? db::Backend::Sqlite : db::Backend::Postgres, server == PostgresStandardOff);

        ScriptedDialogs dialogs;
        QStringList beforeClick{QStringLiteral("(not read)")};
        QStringList afterClick{QStringLiteral("(not read)")};
        QString sessionSetting;
        dialogs.act = [&](QDialog* d) {
            search(dialog, c.column, c.op, c.mode, c.value);
            beforeClick = shownColumn(grid(dialog), QStringLiteral("CODIGO_EMPRESA"));
            if (how != NoSwitch) {
                m_fx.exec(switchStatement(how));
                db::Query q;
                q.setSql(QStringLiteral("SELECT current_setting('standard_conforming_strings')"));
                q.open();
                sessionSetting = q.field(0).asString();
            }
            grid::QueryModel* model = grid(dialog)->queryModel();
            clickTitle(grid(dialog), model->columnOfField(QStringLiteral("RAZAO_SOCIAL")));
            clickTitle(grid(dialog), model->columnOfField(QStringLiteral("CODIGO_EMPRESA")));
            afterClick = shownColumn(grid(dialog), QStringLiteral("CODIGO_EMPRESA"));
            // Still usable: a plain search finds its row and the row is accepted.
            search(dialog, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Contendo"), "RadioMaiuscula", QStringLiteral("alfa"));
            if (!d->isVisible())
                return;
            grid(dialog)->setFocus();
            QTest::keyClick(grid(dialog), Qt::Key_Return);
        };
        const QVariant got = open(dialog);
        if (how != NoSwitch)
            m_fx.exec(QStringLiteral("RESET standard_conforming_strings"));
        QVERIFY(dialogs.actRan);
        QVERIFY(!dialogs.leftOpen);
        if (how != NoSwitch)
            QCOMPARE(sessionSetting, QStringLiteral("off")); // the case is the one it names
        QCOMPARE(dialogs.messages, QStringList());
        QCOMPARE(beforeClick, c.codes);
        QStringList sorted = afterClick;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        QCOMPARE(afterClick, sorted); // the click ordered the rows it shows
        QCOMPARE(afterClick, c.codes);
        QCOMPARE(got.toString(), QStringLiteral("1"));
        QCOMPARE(m_fx.scalar(QStringLiteral("SELECT COUNT(*) FROM sentinela")), 1);
        QCOMPARE(m_fx.scalar(QStringLiteral("SELECT COUNT(*) FROM kavro_fis.empresa")), 6);
    }
};

QTEST_MAIN(TstInjection)
#include "tst_injection.moc"
