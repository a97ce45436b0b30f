#include "db/RowSpool.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace db;

namespace {

// Row r's cells: a text whose length varies down the rows (empty included), a null every third
// row, and now and then one long enough to outgrow a small chunk.
QVector<QByteArray> rowValues(int r)
{
    QVector<QByteArray> v;
    v << QByteArray(r % 7, char('a' + r % 26));
    v << (r % 3 == 0 ? QByteArray() : QByteArray::number(r * 1234.5, 'f', 2));
    v << (r % 50 == 7 ? QByteArray(3000, 'x') : QByteArray("Ação"));
    return v;
}

QVector<Cell> cellsOf(const QVector<QByteArray>& values)
{
    QVector<Cell> cells;
    for (const QByteArray& v : values)
        cells.append(v.isNull() ? Cell() : Cell{v.constData(), int(v.size())});
    return cells;
}

int filesIn(const QString& dir) { return int(QDir(dir).entryList(QDir::Files).size()); }

} // namespace

class TstRowSpool : public QObject {
    Q_OBJECT
private slots:
    // Rows come back in order with every cell as appended (a null is not an empty text), whether
    // they stayed in memory, went to the file one by one, or cross the chunks' borders.
    void readsBackWhatWasAppended_data()
    {
        QTest::addColumn<qsizetype>("chunk");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("onDisk");
        QTest::newRow("in memory") << qsizetype(1) * 1024 * 1024 << 200 << false;
        QTest::newRow("no rows") << qsizetype(64) << 0 << false;
        QTest::newRow("a row per chunk") << qsizetype(16) << 200 << true;
        QTest::newRow("rows across chunks") << qsizetype(1000) << 2000 << true;
    }
    void readsBackWhatWasAppended()
    {
        QFETCH(qsizetype, chunk);
        QFETCH(int, rows);
        QFETCH(bool, onDisk);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        // Put back also when a check fails half-way, so that the next rows do not write to a
        // folder already removed.
        const auto restore = qScopeGuard([&] {
            if (oldTmp.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", oldTmp);
        });
        {
            RowSpool spool(chunk);
            for (int r = 0; r < rows; ++r) {
                const QVector<QByteArray> values = rowValues(r);
                const QVector<Cell> cells = cellsOf(values);
                spool.append(cells.constData(), int(cells.size()));
            }
            QCOMPARE(spool.rowCount(), qint64(rows));
            QCOMPARE(spool.isOnDisk(), onDisk);
            QVector<Cell> cells;
            for (int r = 0; r < rows; ++r) {
                QVERIFY2(spool.read(cells), qPrintable(QStringLiteral("row %1").arg(r)));
                const QVector<QByteArray> expected = rowValues(r);
                QCOMPARE(cells.size(), expected.size());
                for (int i = 0; i < cells.size(); ++i) {
                    QCOMPARE(cells.at(i).isNull(), expected.at(i).isNull());
                    if (!cells.at(i).isNull())
                        QCOMPARE(QByteArray(cells.at(i).data, cells.at(i).length), expected.at(i));
                }
            }
            QVERIFY(!spool.read(cells));
            QVERIFY(!spool.read(cells));
        }
        // The documents' values kept aside do not outlive the spool.
        QCOMPARE(filesIn(tmp.path()), 0);
    }
};

QTEST_GUILESS_MAIN(TstRowSpool)
#include "tst_rowspool.moc"
