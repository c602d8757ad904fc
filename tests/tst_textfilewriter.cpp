#include "common/textfilewriter.h"

#include "filesizelimit.h"
#include "smallfilesystem.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

using namespace TestFiles;

// The system's own description of an error number, as the user should see it.
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}


#ifdef Q_OS_UNIX
// The user the writer runs as when the test itself is root, for whom folder permissions
// do not apply.
constexpr uid_t unprivilegedId = 65534;

struct ChildResult
{
    bool started = false;
    int exitCode = -1;
    uint userId = 0;
    QString outcome; // "written" or "failed: <reason>"
};

// Why the unprivileged user cannot reach `path` (a folder on the way to it that the user may
// not enter, or a file system that runs no programs when `runs`), or an empty string when it
// can. Root passes every folder; the child, once it has dropped to that user, does not.
QString unreachableReason(const QString &path, bool runs)
{
    const QStringList parts =
        QDir::cleanPath(QFileInfo(path).absolutePath()).split(u'/', Qt::SkipEmptyParts);
    QString folder = QStringLiteral("/");
    for (qsizetype i = 0; i <= parts.size(); ++i) {
        if (i > 0)
            folder += (i > 1 ? QStringLiteral("/") : QString()) + parts.at(i - 1);
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
            return QStringLiteral("%1 cannot be examined").arg(folder);
        const mode_t enter = info.st_uid == unprivilegedId   ? S_IXUSR
                             : info.st_gid == unprivilegedId ? S_IXGRP
                                                             : S_IXOTH;
        if ((info.st_mode & enter) == 0)
            return QStringLiteral("uid %1 may not enter %2 (mode %3)")
                .arg(unprivilegedId)
                .arg(folder)
                .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    struct statvfs fileSystem {};
    if (runs && ::statvfs(QFile::encodeName(folder).constData(), &fileSystem) == 0
        && (fileSystem.f_flag & ST_NOEXEC) != 0)
        return QStringLiteral("%1 lies on a file system mounted noexec").arg(folder);
    return QString();
}

// Runs the writer `program` in a child process: as an unprivileged user if we are root, and
// with the given file size cap (0: none).
ChildResult writeInChild(const QString &program, const QString &path, const QString &text,
                         int repeat, rlim_t sizeCap)
{
    QProcess child;
    child.setProgram(program);
    child.setArguments({path, text, QString::number(repeat)});
    child.setChildProcessModifier([sizeCap] {
        // Runs between fork and exec: system calls only. A failure ends the child with a
        // status the test does not take for the writer's.
        if (sizeCap > 0) {
            std::signal(SIGXFSZ, SIG_IGN); // survives exec; the write fails with EFBIG instead
            const rlimit cap{sizeCap, sizeCap};
            if (::setrlimit(RLIMIT_FSIZE, &cap) != 0)
                ::_exit(120);
        }
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(unprivilegedId) != 0
                || ::setuid(unprivilegedId) != 0))
            ::_exit(121);
    });
    child.start();
    ChildResult result;
    result.started = child.waitForStarted() && child.waitForFinished(60000)
                     && child.exitStatus() == QProcess::NormalExit;
    result.exitCode = child.exitCode();
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n');
    result.userId = lines.value(0).toUInt();
    result.outcome = lines.value(1);
    return result;
}
#endif

} // namespace

class TestTextFileWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writes_data();
    void writes();
    void writesInPieces_data();
    void writesInPieces();
    void missingDirectory();
    void failedWriteLeavesFileAlone_data();
    void failedWriteLeavesFileAlone();
    void fullFileSystemLeavesFileAlone();
    void folderWithoutWriteAccess_data();
    void folderWithoutWriteAccess();

private:
#ifdef Q_OS_UNIX
    // The writer the child runs. As root, a copy in a temporary folder of its own that the
    // unprivileged user may enter: the build tree may lie where only its owner can (a
    // checkout in a home folder of mode 0700).
    QString childProgram = QStringLiteral(TEXTFILEWRITER_CHILD);
    std::unique_ptr<QTemporaryDir> childFolder;
    // Why the child cannot run as the unprivileged user; empty when it can.
    QString childUnreachable;
#endif
};

void TestTextFileWriter::initTestCase()
{
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        return;
    childFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(childFolder->isValid());
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                    | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(childFolder->path(), open));
    childProgram = childFolder->filePath(QStringLiteral("textfilewriterchild"));
    QVERIFY(QFile::copy(QStringLiteral(TEXTFILEWRITER_CHILD), childProgram));
    QVERIFY(QFile::setPermissions(childProgram, open));
    childUnreachable = unreachableReason(childProgram, true);
#endif
}

void TestTextFileWriter::writes_data()
{
    QTest::addColumn<QByteArray>("existing"); // empty: no file before
    QTest::addColumn<QString>("text");

    QTest::newRow("new file") << QByteArray() << QStringLiteral("a,b\n1,2\n");
    QTest::newRow("UTF-8 without byte-order mark") << QByteArray()
        << QStringLiteral("Próg czułości: 50 mm\n");
    QTest::newRow("longer file is replaced whole") << QByteArray(5000, 'x') << QStringLiteral("short\n");
    QTest::newRow("empty text") << QByteArray("old") << QString();
}

void TestTextFileWriter::writes()
{
    QFETCH(QByteArray, existing);
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    if (!existing.isEmpty())
        writeRaw(path, existing);

    QCOMPARE(TextFileWriter::write(path, text), QString());
    QCOMPARE(readAll(path), onDisk(text));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.csv")});
}

void TestTextFileWriter::writesInPieces_data()
{
    QTest::addColumn<QStringList>("pieces");

    const QString smiley = QStringLiteral("\U0001F600");
    QTest::newRow("many rows, several blocks on the way")
        << QStringList(20000, QStringLiteral("0812,01:05,432,65432\n"));
    QTest::newRow("one piece far larger than a block")
        << QStringList{QStringLiteral("Próg,%1\n").arg(smiley).repeated(30000)};
    QTest::newRow("character split between two pieces")
        << QStringList{QStringLiteral("a") + smiley.front(), smiley.back() + QStringLiteral("b\n")};
    QTest::newRow("character split where a piece is cut into slices")
        << QStringList{QString(16 * 1024 - 1, u'x') + smiley + QStringLiteral("\n")};
    QTest::newRow("empty pieces between") << QStringList{QString(), QStringLiteral("a\n"), QString()};
}

void TestTextFileWriter::writesInPieces()
{
    QFETCH(QStringList, pieces);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    writeRaw(path, "previous export\n");

    TextFileWriter writer(path);
    QVERIFY(writer.open());
    for (const QString &piece : std::as_const(pieces))
        writer.append(piece);
    // Nothing reaches the file's name before the commit.
    QCOMPARE(readAll(path), QByteArray("previous export\n"));
    QVERIFY2(writer.commit(), qPrintable(writer.errorString()));
    QCOMPARE(readAll(path), onDisk(pieces.join(QString())));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("out.csv")});
}

void TestTextFileWriter::missingDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("missing/out.csv"));
    QVERIFY(!TextFileWriter::write(path, QStringLiteral("x\n")).isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestTextFileWriter::failedWriteLeavesFileAlone_data()
{
    QTest::addColumn<QByteArray>("existing"); // empty: no file before
    QTest::addColumn<bool>("inPieces");

    QTest::newRow("existing file") << QByteArray("previous export\n") << false;
    QTest::newRow("no file before") << QByteArray() << false;
    QTest::newRow("existing file, written in pieces") << QByteArray("previous export\n") << true;
    QTest::newRow("no file before, written in pieces") << QByteArray() << true;
}

void TestTextFileWriter::failedWriteLeavesFileAlone()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, existing);
    QFETCH(bool, inPieces);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    if (!existing.isEmpty())
        writeRaw(path, existing);
    // Far beyond every buffer on the way, so the failure is not hidden until commit.
    const QString row = QStringLiteral("14:02:03.643,523,0.523,172\n");
    const int rows = 4000;

    QString error;
    bool committed = true;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.isActive());
        if (inPieces) {
            TextFileWriter writer(path);
            QVERIFY(writer.open());
            for (int i = 0; i < rows; ++i)
                writer.append(row);
            committed = writer.commit();
            error = writer.errorString();
        } else {
            error = TextFileWriter::write(path, row.repeated(rows));
            committed = error.isEmpty();
        }
    }
    QVERIFY(!committed);
    // The system's reason, not "Unknown error".
    QCOMPARE(error, systemMessage(EFBIG));
    QCOMPARE(QFile::exists(path), !existing.isEmpty());
    if (!existing.isEmpty())
        QCOMPARE(readAll(path), existing);
    // No temporary file is left behind either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), existing.isEmpty() ? 0 : 1);
#else
    QSKIP("The file size cap is a Unix facility");
#endif
}

void TestTextFileWriter::fullFileSystemLeavesFileAlone()
{
#ifdef Q_OS_LINUX
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkdir(folder));
    SmallFileSystem fs(folder, 64);
    if (!fs.isMounted())
        QSKIP("Mounting a small file system needs the right to mount; the file size cap test "
              "covers the same path with a different error");
    const QString path = folder + QStringLiteral("/out.csv");
    writeRaw(path, "previous export\n");

    const QString error = TextFileWriter::write(path, QStringLiteral("0812,01:05,432,65432\n").repeated(20000));
    QCOMPARE(error, systemMessage(ENOSPC));
    QCOMPARE(readAll(path), QByteArray("previous export\n"));
    QCOMPARE(filesIn(folder), QStringList{QStringLiteral("out.csv")});
#else
    QSKIP("Needs a Linux tmpfs to fill");
#endif
}

void TestTextFileWriter::folderWithoutWriteAccess_data()
{
    QTest::addColumn<QByteArray>("existing"); // empty: no file before
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<int>("sizeCap");          // 0: none
    QTest::addColumn<QString>("outcome");      // the writer's report
    QTest::addColumn<QByteArray>("afterwards"); // the file's contents; empty: no file

    const QByteArray previous("previous export\n");
    const QString text = QStringLiteral("0812,01:05,432,65432\n");
    const int repeat = 10;
    const QByteArray written = onDisk(text.repeated(repeat));
    QTest::newRow("writable file is replaced in place")
        << previous << true << 0 << QStringLiteral("written") << written;
    QTest::newRow("write-protected file stays")
        << previous << false << 0 << QStringLiteral("failed: ") << previous;
    QTest::newRow("no file: none can be made")
        << QByteArray() << true << 0 << QStringLiteral("failed: %1").arg(systemMessage(EACCES))
        << QByteArray();
    // Written in place, a failure cannot keep the old text; the file must not vanish too.
    QTest::newRow("failing in place: the reason, and the file is not removed")
        << previous << true << 100 << QStringLiteral("failed: %1").arg(systemMessage(EFBIG))
        << written.left(100);
}

void TestTextFileWriter::folderWithoutWriteAccess()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, existing);
    QFETCH(bool, fileWritable);
    QFETCH(int, sizeCap);
    QFETCH(QString, outcome);
    QFETCH(QByteArray, afterwards);

    if (!childUnreachable.isEmpty())
        QSKIP(qPrintable(QStringLiteral("the writer cannot run as an unprivileged user: %1; "
                                        "point TMPDIR to a folder that user may enter")
                             .arg(childUnreachable)));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    if (::geteuid() == 0) {
        const QString unreachable = unreachableReason(dir.path(), false);
        if (!unreachable.isEmpty())
            QSKIP(qPrintable(QStringLiteral("the unprivileged user cannot reach the test folder: "
                                            "%1; point TMPDIR to a folder that user may enter")
                                 .arg(unreachable)));
    }
    if (!existing.isEmpty()) {
        writeRaw(path, existing);
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        QVERIFY(QFile::setPermissions(path, fileWritable ? readable | writable : readable));
    }
    // Others may enter and read the folder, nobody but root may add to it.
    const QFile::Permissions enter = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(dir.path(), enter));
    const auto restore = qScopeGuard([&dir, enter] {
        QFile::setPermissions(dir.path(), enter | QFile::WriteOwner);
    });

    const ChildResult child = writeInChild(childProgram, path, QStringLiteral("0812,01:05,432,65432\n"), 10,
                                           rlim_t(sizeCap));
    QVERIFY2(child.started, "the writer process did not run to its end");
    if (::geteuid() == 0)
        QCOMPARE(child.userId, uint(unprivilegedId));
    QVERIFY2(child.exitCode == 0 || child.exitCode == 1,
             qPrintable(QStringLiteral("exit status %1").arg(child.exitCode)));
    if (outcome.endsWith(QLatin1String(": ")))
        QVERIFY2(child.outcome.startsWith(outcome), qPrintable(child.outcome));
    else
        QCOMPARE(child.outcome, outcome);
    QCOMPARE(child.exitCode, outcome == QLatin1String("written") ? 0 : 1);

    QCOMPARE(QFile::exists(path), !afterwards.isEmpty());
    if (!afterwards.isEmpty())
        QCOMPARE(readAll(path), afterwards);
    QCOMPARE(filesIn(dir.path()),
             afterwards.isEmpty() ? QStringList() : QStringList{QStringLiteral("out.csv")});
#else
    QSKIP("Folder permissions that refuse new files are a Unix facility here");
#endif
}

QTEST_GUILESS_MAIN(TestTextFileWriter)
#include "tst_textfilewriter.moc"
