#include "db/DateText.h"

#include <QTest>
#include <cstdlib>
#include <ctime>

using namespace db;

// Runs in the zone of the ERP's users, where summer time (until 2019) began at midnight: the
// hour from 00:00 to 01:00 of its first day did not exist.
class TstDateText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(QTimeZone::systemTimeZone().id() == "America/Sao_Paulo"); }

    void readings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::newRow("date and time") << "2026-01-31 23:59:58" << true << QDate(2026, 1, 31) << QTime(23, 59, 58);
        QTest::newRow("date only") << "2024-02-29" << true << QDate(2024, 2, 29) << QTime(0, 0);
        QTest::newRow("summer time") << "2018-12-20 10:00:00" << true << QDate(2018, 12, 20) << QTime(10, 0);
        QTest::newRow("skipped midnight") << "2018-11-04 00:00:00" << true << QDate(2018, 11, 4) << QTime(0, 0);
        QTest::newRow("skipped hour") << "2018-11-04 00:30:15" << true << QDate(2018, 11, 4) << QTime(0, 30, 15);
        QTest::newRow("repeated hour") << "2019-02-16 23:30:00" << true << QDate(2019, 2, 16) << QTime(23, 30);
        QTest::newRow("no such day") << "2026-02-30" << false << QDate() << QTime();
        QTest::newRow("no such time") << "2026-01-01 24:00:00" << false << QDate() << QTime();
        QTest::newRow("other shape") << "31/01/2026" << false << QDate() << QTime();
    }
    void readings()
    {
        QFETCH(QString, text);
        QFETCH(bool, isDate);
        QDateTime dt;
        QCOMPARE(parseDateText(text.constData(), text.size(), dt), isDate);
        const QByteArray bytes = text.toLatin1();
        QDateTime fromBytes;
        QCOMPARE(parseDateText(bytes.constData(), bytes.size(), fromBytes), isDate);
        if (!isDate)
            return;
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        // The wall-clock date and time as written, whatever the zone does at that hour.
        QVERIFY(dt.isValid());
        QCOMPARE(dt.date(), date);
        QCOMPARE(dt.time(), time);
        QCOMPARE(fromBytes, dt);
        // Outside the skipped hour, the same instant as the system's local time.
        const QDateTime local(date, time);
        if (local.isValid())
            QCOMPARE(dt.toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
    }
};

int main(int argc, char** argv)
{
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
    TstDateText t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_datetext.moc"
