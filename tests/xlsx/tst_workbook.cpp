#include "xlsx/Workbook.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The workbook's writing thread: the same file as without it, the library's refusal reported,
// and a workbook let go half written without a hang.
class TstWorkbook : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Enough rows for many batches, of every kind of cell.
    static void preencher(xlsx::Workbook& livro, int linhas)
    {
        const xlsx::Style dinheiro = livro.style(QStringLiteral("#,##0.00"));
        const xlsx::Style data = livro.style(QStringLiteral("dd/mm/yyyy"));
        xlsx::Sheet& folha = livro.addSheet(QStringLiteral("Relatório"));
        folha.freezeRows(1);
        for (int r = 1; r <= linhas; ++r) {
            folha.text(r, 0, QStringLiteral("Nota %1 ç").arg(r));
            folha.number(r, 1, r * 1.25, dinheiro);
            folha.date(r, 2, QDate(2026, 1, 1).addDays(r % 365), data);
            folha.number(r, 3, -r);
        }
        folha.autofilter(0, 0, linhas, 3);
        folha.fitColumns();
    }

    static QByteArray parte(const QString& arquivo, const char* nome)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys,zipfile;sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
                 arquivo, QLatin1String(nome)});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return p.readAllStandardOutput();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void mesmaFolha()
    {
        const QString direto = m_dir.filePath(QStringLiteral("direto.xlsx"));
        const QString fio = m_dir.filePath(QStringLiteral("fio.xlsx"));
        {
            xlsx::Workbook livro(direto, {.constantMemory = true});
            preencher(livro, 30000);
            livro.close();
        }
        {
            xlsx::Workbook livro(fio, {.constantMemory = true, .writerThread = true});
            preencher(livro, 30000);
            livro.close();
        }
        const QByteArray a = parte(direto, "xl/worksheets/sheet1.xml");
        QVERIFY(a.contains("<row r=\"30001\""));
        QVERIFY(a.contains("<autoFilter ref=\"A1:D30001\"/>"));
        QCOMPARE(parte(fio, "xl/worksheets/sheet1.xml"), a);
    }

    // A text over the spreadsheet's limit, refused on the writing thread, fails the workbook: the
    // refusal comes back from a later cell or from close(), never lost.
    void recusaDaBiblioteca()
    {
        const QString arquivo = m_dir.filePath(QStringLiteral("recusa.xlsx"));
        xlsx::Workbook livro(arquivo, {.constantMemory = true, .writerThread = true});
        xlsx::Sheet& folha = livro.addSheet(QStringLiteral("a"));
        QString mensagem;
        try {
            folha.text(0, 0, QString(40000, QLatin1Char('x')));
            for (int r = 1; r < 20000; ++r)
                folha.number(r, 0, r);
            livro.close();
        } catch (const xlsx::Error& e) {
            mensagem = QString::fromUtf8(e.what());
        }
        QVERIFY2(mensagem.contains(QStringLiteral("texto")), qPrintable(mensagem));
        QVERIFY(!QFile::exists(arquivo));
    }

    void largadaPelaMetade()
    {
        xlsx::Workbook livro(m_dir.filePath(QStringLiteral("metade.xlsx")), {.constantMemory = true, .writerThread = true});
        preencher(livro, 20000);
        // no close(): the destructor stops the thread and frees what was written aside
    }
};

QTEST_GUILESS_MAIN(TstWorkbook)
#include "tst_workbook.moc"
