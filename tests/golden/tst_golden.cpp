#include "TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <map>

// The four reports of a fixed demo database (scale 2, seed 7, later year 2025), company 1, every
// month, written by the command line as CSV and as PDF, compared with the reference files of this
// folder: the CSV whole, the PDF as the text of its first page (pdftotext -layout) with the time of
// printing and the session's user left out, and the factor compared to ten decimals (each server
// divides to its own number of digits). Both servers give the same files. To write the
// references again on purpose: scripts/renew-golden.sh (ESTORNOS_RENEW_GOLDEN=1), then review the
// diff with the change that caused it.
class TstGolden : public QObject {
    Q_OBJECT

    std::map<db::Backend, db::ConnectionSpec> m_demo;
    QTemporaryDir m_dir;

    static bool renewing() { return qEnvironmentVariableIntValue("ESTORNOS_RENEW_GOLDEN") == 1; }

    static QByteArray run(const QStringList& args, int* code)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        p.setProcessEnvironment(env);
        p.start(args.first(), args.mid(1));
        p.waitForFinished(180000);
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return p.readAllStandardOutput() + p.readAllStandardError();
    }

    // The factor is each server's quotient to its own number of digits: compared to ten decimals.
    static QByteArray csvWithFactorTo10(const QByteArray& csv)
    {
        QList<QByteArray> lines = csv.split('\n');
        const int fator = lines.value(0).split(',').indexOf("FATOR");
        for (int i = 1; fator >= 0 && i < lines.size(); ++i) {
            // FATOR comes after every text column that could hold a comma, so it is counted from the end.
            QList<QByteArray> cells = lines[i].split(',');
            const int fromEnd = static_cast<int>(lines.value(0).split(',').size()) - fator;
            const int at = static_cast<int>(cells.size()) - fromEnd;
            if (at < 0 || cells.value(at).isEmpty())
                continue;
            cells[at] = QByteArray::number(cells.at(at).toDouble(), 'f', 10);
            lines[i] = cells.join(',');
        }
        return lines.join('\n');
    }

    // The first page's text, without what changes from run to run.
    static QByteArray firstPage(const QString& pdf)
    {
        int code = 0;
        QString text = QString::fromUtf8(
            run({QStringLiteral("pdftotext"), QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("1"),
                 QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")},
                &code));
        text.replace(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d{1,2}:\\d\\d(:\\d\\d)?")),
                     QStringLiteral("<data e hora>"));
        text.replace(QRegularExpression(QStringLiteral("Usuário: *\\S+")), QStringLiteral("Usuário: <usuário>"));
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& l : lines) // the layout's blanks differ with the widths of the replaced texts
            l = l.simplified();
        return lines.join(QLatin1Char('\n')).trimmed().toUtf8() + '\n';
    }

    void compare(const QString& name, const QByteArray& actual)
    {
        const QString path = QStringLiteral(GOLDEN_DIR "/") + name;
        QFile f(path);
        if (renewing()) {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(actual);
            return;
        }
        QVERIFY2(f.open(QIODevice::ReadOnly),
                 qPrintable(path + QStringLiteral(": no reference; scripts/renew-golden.sh writes it")));
        const QList<QByteArray> expected = f.readAll().split('\n');
        const QList<QByteArray> seen = actual.split('\n');
        for (int i = 0; i < std::max(expected.size(), seen.size()); ++i)
            QVERIFY2(expected.value(i) == seen.value(i),
                     qPrintable(QStringLiteral("%1 line %2:\n  reference: %3\n  now:       %4")
                                    .arg(name)
                                    .arg(i + 1)
                                    .arg(QString::fromUtf8(expected.value(i)), QString::fromUtf8(seen.value(i)))));
    }

private slots:
    void initTestCase()
    {
        testdb::ensureRolePassword();
        QVERIFY(m_dir.isValid());
    }

    void reports_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("opcao");
        for (const db::Backend b : {db::Backend::Sqlite, db::Backend::Postgres})
            for (const char* tipo : {"consumo", "credito"})
                for (const char* opcao : {"sintetico", "analitico"})
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1 %2 %3")
                                       .arg(QLatin1String(testdb::backendName(b)), QLatin1String(tipo), QLatin1String(opcao))))
                        << int(b) << QString::fromLatin1(tipo) << QString::fromLatin1(opcao);
    }
    void reports()
    {
        QFETCH(int, backend);
        QFETCH(QString, tipo);
        QFETCH(QString, opcao);
        const auto b = static_cast<db::Backend>(backend);
        if (renewing() && b != db::Backend::Sqlite)
            QSKIP("the references are written from SQLite; PostgreSQL is compared with them");
        if (!m_demo.count(b))
            m_demo[b] = testdb::freshDatabase(b, true, 2, 2025);
        const db::ConnectionSpec& endpoint = m_demo[b];
        const QStringList where = b == db::Backend::Sqlite ? QStringList{QStringLiteral("--db"), endpoint.sqliteFolder}
                                                           : QStringList{QStringLiteral("--pg"), endpoint.pgConninfo};
        const QString stem = QStringLiteral("%1-%2").arg(tipo, opcao);
        const QStringList report = QStringList{QStringLiteral(ESTORNOS_CLI), QStringLiteral("relatorio")} + where
                                   + QStringList{"--empresa", "1",      "--ano", "2025",    "--mes",
                                                 "00",        "--tipo", tipo,    "--opcao", opcao};
        const QString csv = m_dir.filePath(stem + QLatin1String(testdb::backendName(b)) + QStringLiteral(".csv"));
        const QString pdf = m_dir.filePath(stem + QLatin1String(testdb::backendName(b)) + QStringLiteral(".pdf"));
        int code = 0;
        QByteArray out = run(report + QStringList{QStringLiteral("--csv"), csv}, &code);
        QVERIFY2(code == 0, out.constData());
        out = run(report + QStringList{QStringLiteral("--pdf"), pdf}, &code);
        QVERIFY2(code == 0, out.constData());
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        compare(stem + QStringLiteral(".csv"), csvWithFactorTo10(f.readAll()));
        compare(stem + QStringLiteral(".page1.txt"), firstPage(pdf));
    }
};

QTEST_GUILESS_MAIN(TstGolden)
#include "tst_golden.moc"
