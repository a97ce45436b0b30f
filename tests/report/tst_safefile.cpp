// Output files: only a regular file (or a new name) is ever replaced; a device, a FIFO or a folder
// of the name is refused and stays; a symbolic link is followed only where the kernel's
// protected-symlinks rule allows it; several files are replaced together or not at all.

#include "report/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeText(const QString& target, const QByteArray& text)
{
    report::safefile::write(target, [&](QIODevice& out) { out.write(text); });
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

void makeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

mode_t typeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

uid_t nobody()
{
    const passwd* p = ::getpwnam("nobody");
    return p ? p->pw_uid : 65534;
}

// The error a call throws, or "" when it throws none.
QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

class TstSafeFile : public QObject {
    Q_OBJECT

    // What a case makes in `folder`; returns the target to write, or "" after a QSKIP.
    enum Target { Device, Fifo, Folder, LinkToDevice, OthersLinkInSharedFolder };
    static QString make(int kind, const QString& folder)
    {
        const QString target = QDir(folder).filePath(QStringLiteral("saida.csv"));
        const QString shared = QDir(folder).filePath(QStringLiteral("compartilhada"));
        switch (kind) {
        case Device: return QStringLiteral("/dev/null");
        case Fifo: return ::mkfifo(QFile::encodeName(target).constData(), 0600) == 0 ? target : QString();
        case Folder: return QDir(folder).mkdir(QStringLiteral("saida.csv")) ? target : QString();
        case LinkToDevice: return QFile::link(QStringLiteral("/dev/null"), target) ? target : QString();
        default: {
            // A folder everyone may write, with the sticky bit (as /tmp), and in it a link someone
            // else planted towards a file of ours.
            QDir(folder).mkdir(QStringLiteral("compartilhada"));
            ::chmod(QFile::encodeName(shared).constData(), 01777);
            const QString victim = QDir(folder).filePath(QStringLiteral("nosso.txt"));
            makeFile(victim, "nosso");
            const QString link = QDir(shared).filePath(QStringLiteral("saida.csv"));
            QFile::link(victim, link);
            return ::lchown(QFile::encodeName(link).constData(), nobody(), static_cast<gid_t>(-1)) == 0 ? link : QString();
        }
        }
    }

private slots:
    void refusesWhatIsNoFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("device") << int(Device) << QStringLiteral("é um dispositivo");
        QTest::newRow("fifo") << int(Fifo) << QStringLiteral("é um FIFO");
        QTest::newRow("folder") << int(Folder) << QStringLiteral("é uma pasta");
        QTest::newRow("link to a device") << int(LinkToDevice) << QStringLiteral("é um dispositivo");
        QTest::newRow("another user's link in a shared sticky folder")
            << int(OthersLinkInSharedFolder) << QStringLiteral("link simbólico de outro usuário");
    }
    // Refused with the reason, and the name stays what it was: as root, /dev/null itself is
    // asked for and stays the device it is.
    void refusesWhatIsNoFile()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (kind == OthersLinkInSharedFolder && ::geteuid() != 0)
            QSKIP("only root can give a link to another user");
        const QString target = make(kind, dir.path());
        QVERIFY(!target.isEmpty());
        const mode_t before = typeOf(target);
        // The system's /dev changes on its own; our folders do not.
        const QString folder = kind == Device ? dir.path() : QFileInfo(target).absolutePath();
        const QStringList filesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);

        const QString error = errorOf([&] { writeText(target, "novo"); });
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(error.contains(target), qPrintable(error));
        QCOMPARE(typeOf(target), before);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden), filesBefore);
        if (kind == Device)
            QVERIFY(S_ISCHR(typeOf(QStringLiteral("/dev/null"))));
        if (kind == OthersLinkInSharedFolder)
            QCOMPARE(contentOf(QDir(dir.path()).filePath(QStringLiteral("nosso.txt"))), QByteArray("nosso"));
    }

    void followsPermittedLinks_data()
    {
        QTest::addColumn<QString>("folderOwner");
        QTest::addColumn<QString>("linkOwner");
        QTest::addColumn<bool>("sharedFolder");
        QTest::newRow("own link in a shared sticky folder") << "me"
                                                            << "me" << true;
        QTest::newRow("own link in a private folder") << "me"
                                                      << "me" << false;
        QTest::newRow("another user's link in a private folder") << "me"
                                                                 << "nobody" << false;
        QTest::newRow("the shared folder owner's link") << "nobody"
                                                        << "nobody" << true;
    }
    // The file the link leads to gets the new content; the link stays a link.
    void followsPermittedLinks()
    {
        QFETCH(QString, folderOwner);
        QFETCH(QString, linkOwner);
        QFETCH(bool, sharedFolder);
        const bool others = folderOwner != QLatin1String("me") || linkOwner != QLatin1String("me");
        if (others && ::geteuid() != 0)
            QSKIP("only root can give a link or a folder to another user");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("pasta"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
        const QByteArray nativeFolder = QFile::encodeName(folder);
        ::chmod(nativeFolder.constData(), sharedFolder ? 01777 : 0755);
        const QString file = QDir(dir.path()).filePath(QStringLiteral("relatorio.csv"));
        makeFile(file, "velho");
        const QString link = QDir(folder).filePath(QStringLiteral("saida.csv"));
        QVERIFY(QFile::link(file, link));
        if (linkOwner != QLatin1String("me"))
            QCOMPARE(::lchown(QFile::encodeName(link).constData(), nobody(), static_cast<gid_t>(-1)), 0);
        if (folderOwner != QLatin1String("me"))
            QCOMPARE(::chown(nativeFolder.constData(), nobody(), static_cast<gid_t>(-1)), 0);

        const QString error = errorOf([&] { writeText(link, "novo"); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(typeOf(link), mode_t(S_IFLNK));
        QCOMPARE(contentOf(file), QByteArray("novo"));
    }

    // "-" is no file name for a plain write; where standard output is allowed it is standard output.
    void dashIsNoFileName()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QString error = errorOf([] { writeText(QStringLiteral("-"), "x"); });
        QDir::setCurrent(before);
        QVERIFY2(error.contains(QStringLiteral("saída padrão")), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void batchAllOrNothing_data()
    {
        QTest::addColumn<bool>("secondIsFolder");
        QTest::addColumn<bool>("secondBecomesFolder");
        QTest::newRow("all written") << false << false;
        QTest::newRow("second output a folder") << true << false;
        QTest::newRow("second output turns into a folder before the files are put in place") << false << true;
    }
    // Two earlier files: both replaced, keeping their permissions, or, when the second cannot be,
    // the first as it was too, and nothing left beside them.
    void batchAllOrNothing()
    {
        QFETCH(bool, secondIsFolder);
        QFETCH(bool, secondBecomesFolder);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = QDir(dir.path()).filePath(QStringLiteral("linhas.txt"));
        const QString second = QDir(dir.path()).filePath(QStringLiteral("memoria.pdf"));
        makeFile(first, "linhas velhas");
        QFile::setPermissions(first, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        if (secondIsFolder)
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("memoria.pdf")));
        else
            makeFile(second, "memoria velha");

        const QString error = errorOf([&] {
            report::safefile::Batch batch;
            batch.write(first, [](QIODevice& out) { out.write("linhas novas"); });
            batch.write(second, [](QIODevice& out) { out.write("memoria nova"); });
            if (secondBecomesFolder) {
                QFile::remove(second);
                QDir(dir.path()).mkdir(QStringLiteral("memoria.pdf"));
            }
            batch.commit();
        });
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, (QStringList{QStringLiteral("linhas.txt"), QStringLiteral("memoria.pdf")}));
        if (!secondIsFolder && !secondBecomesFolder) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(contentOf(first), QByteArray("linhas novas"));
            QCOMPARE(contentOf(second), QByteArray("memoria nova"));
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(first).constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, mode_t(0640));
            return;
        }
        QVERIFY2(error.contains(QStringLiteral("é uma pasta")) && error.contains(second), qPrintable(error));
        QCOMPARE(contentOf(first), QByteArray("linhas velhas"));
    }
};

QTEST_MAIN(TstSafeFile)
#include "tst_safefile.moc"
