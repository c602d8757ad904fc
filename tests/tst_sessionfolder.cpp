#include "common/appsettings.h"
#include "recording/blockheader.h"
#include "recording/sessionfolder.h"
#include "recording/sessionindex.h"
#include "recording/sessionreader.h"
#include "recording/zstdcontext.h"
#include "recording/sessionwriter.h"
#include "sensorstream.h"
#include "sessionfilebuilder.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

namespace {

using namespace TestFiles;

std::vector<FrameBatch> sensorBatches(int count)
{
    SensorStream stream;
    std::vector<FrameBatch> batches;
    for (int i = 0; i < count; ++i)
        batches.push_back(stream.next());
    return batches;
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A session file of about `bytes` bytes that ended cleanly: its size in a damaged stretch.
QByteArray cleanFileOf(qint64 bytes)
{
    SessionFileBuilder file;
    file.bytes.append(QByteArray(bytes - file.bytes.size() - BlockHeader::size, 'x'));
    file.addEnd();
    return file.bytes;
}

} // namespace

class TestSessionFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void newSessionPath();
    void unfinished();
    void answered();
    void cleanUp_data();
    void cleanUp();
};

void TestSessionFolder::init()
{
    // The answered files are remembered in the settings store (CTest gives this suite its own).
    QSettings(QString::fromLatin1(AppSettings::organisation), QString::fromLatin1(AppSettings::application)).clear();
}

void TestSessionFolder::newSessionPath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const SessionFolder folder(dir.filePath(QStringLiteral("a/sessions")));
    const QDateTime start(QDate(2026, 3, 5), QTime(14, 2, 3, 45));
    const QString first = folder.newSessionPath(start);
    const QString later = folder.newSessionPath(start.addSecs(1));
    QVERIFY(QDir(folder.path()).exists());
    QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    QVERIFY(QFileInfo(first).fileName().startsWith(QLatin1String("20260305-140203-045-")));
    QVERIFY(first < later);
    QVERIFY(!QFile::exists(first));

    // Nowhere to make it: no name.
    writeRaw(dir.filePath(QStringLiteral("file")), "x");
    QCOMPARE(SessionFolder(dir.filePath(QStringLiteral("file/sessions"))).newSessionPath(start), QString());
}

void TestSessionFolder::unfinished()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const SessionFolder folder(dir.path());
    const auto path = [&folder](int second) {
        return folder.newSessionPath(QDateTime(QDate(2026, 3, 5), QTime(9, 0, second)));
    };

    // Left by a crash: no end, a torn write after the last block.
    SessionFileBuilder crashed(1'772'700'000'000);
    crashed.addBlock(sensorBatches(40));
    crashed.addBlock(sensorBatches(40));
    const QByteArray sound = crashed.bytes;
    writeRaw(path(1), crashed.bytes + sound.mid(crashed.blockStarts[0], 50));
    // Ended cleanly.
    SessionFileBuilder clean;
    clean.addBlock(sensorBatches(10));
    clean.addEnd();
    writeRaw(path(2), clean.bytes);
    // Nothing recorded before the crash.
    writeRaw(path(3), QByteArray());
    writeRaw(path(4), crashed.bytes.left(20));
    // Not ours.
    writeRaw(dir.filePath(QStringLiteral("notes.txt")), sound);
    // A header and no frame: a run that ended before it read one, or while writing its first block.
    const SessionFileBuilder headerOnly(1'772'700'000'000);
    writeRaw(path(6), headerOnly.bytes);
    writeRaw(path(7), crashed.bytes.left(crashed.blockStarts[0] + 40));

    // Being written by this very process.
    SessionWriter running(path(5));
    QSignalSpy finished(&running, &SessionWriter::finished);
    running.start();
    const SensorStream::Stamp now = std::chrono::steady_clock::now();
    QVERIFY(running.append(1, QStringLiteral("YY1T1E\n"), {now}));
    QTRY_VERIFY(running.syncedFrames() > 0);
    QVERIFY(SessionFolder::inUse(path(5)));

    std::vector<SessionFolder::Unfinished> found = folder.unfinished();
    QCOMPARE(found.size(), std::size_t(1));
    QCOMPARE(found[0].path, path(1));
    QCOMPARE(found[0].frames, qint64(crashed.frames));
    QCOMPARE(found[0].startedAt, QDateTime::fromMSecsSinceEpoch(1'772'700'000'000, QTimeZone::utc()));

    // Recovered or declined: the file becomes a clean one, its frames as they were.
    QCOMPARE(SessionFolder::markEnded(path(1)), QString());
    QVERIFY(SessionFolder::endedCleanly(path(1)));
    // The index of its blocks goes before the end.
    ZstdCompressor compressor(BlockCodec::compressionLevel);
    const std::optional<SessionIndex> blocks = SessionReader(path(1)).index();
    QVERIFY(blocks);
    QCOMPARE(blocks->count(1), qsizetype(2));
    QByteArray ending = blocks->endOfFile(123'456'789, 2, crashed.frames, compressor);
    // Its end block says that recovery put it there.
    std::optional<BlockHeader> end = BlockHeader::decode(ending.constData() + ending.size() - BlockHeader::size);
    QVERIFY(end);
    QCOMPARE(end->flags, quint8(0));
    end->flags = BlockHeader::endedByRecovery;
    ending.replace(ending.size() - BlockHeader::size, BlockHeader::size, end->encode());
    QCOMPARE(readAll(path(1)), sound + ending);
    SessionReader reader(path(1));
    QCOMPARE(reader.read(), SessionReader::Status::Ok);
    QVERIFY(reader.endedByRecovery());
    QVERIFY(reader.damage().empty());
    QCOMPARE(reader.frames(), qint64(crashed.frames));
    QVERIFY(folder.unfinished().empty());
    // Marking a clean file again changes nothing.
    QCOMPARE(SessionFolder::markEnded(path(2)), QString());
    QCOMPARE(readAll(path(2)), clean.bytes);

    running.finish();
    QVERIFY(finished.wait(10000));
    QVERIFY(!SessionFolder::inUse(path(5)));
    QVERIFY(SessionFolder::endedCleanly(path(5)));
}

void TestSessionFolder::answered()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const SessionFolder folder(dir.path());
    SessionFileBuilder crashed;
    crashed.addBlock(sensorBatches(20));
    const QString ended = dir.filePath(QStringLiteral("ended.tvsession"));
    const QString remembered = dir.filePath(QStringLiteral("remembered.tvsession"));
    writeRaw(ended, crashed.bytes);
    writeRaw(remembered, crashed.bytes);
    QCOMPARE(folder.unfinished().size(), std::size_t(2));

    // Answered and ended: a clean file, nothing to remember.
    QCOMPARE(SessionFolder::markAnswered(ended), QString());
    QVERIFY(SessionFolder::endedCleanly(ended));
    QVERIFY(!SessionFolder::isAnswered(ended));
    QVERIFY(AppSettings::answeredSessions().isEmpty());

    // Remembered as answered, as one that could not be ended is: never offered again.
    const QString elsewhere = QStringLiteral("/elsewhere/sessions/other.tvsession");
    const QString gone = dir.filePath(QStringLiteral("gone.tvsession"));
    AppSettings::setAnsweredSessions({QFileInfo(remembered).absoluteFilePath(), gone, elsewhere});
    QVERIFY(SessionFolder::isAnswered(remembered));
    QVERIFY(folder.unfinished().empty());
    QVERIFY(!SessionFolder::endedCleanly(remembered));

    // Writable again: the clean-up ends it and forgets it, as it forgets a file that is gone;
    // another folder's stay remembered.
    QVERIFY(folder.cleanUp().isEmpty());
    QVERIFY(SessionFolder::endedCleanly(remembered));
    QCOMPARE(AppSettings::answeredSessions(), QStringList{elsewhere});
    SessionReader reader(remembered);
    QCOMPARE(reader.read(), SessionReader::Status::Ok);
    QCOMPARE(reader.frames(), qint64(crashed.frames));
    QVERIFY(folder.unfinished().empty());
}

void TestSessionFolder::cleanUp_data()
{
    // Files by name: how many days ago they were last written, their size in KiB, and
    // whether they ended cleanly ("clean"), were left by a crash ("crashed"), are being
    // written ("in use", clean so far as their bytes go) or hold nothing ("empty").
    QTest::addColumn<QStringList>("files"); // "name days KiB kind"
    QTest::addColumn<qint64>("maxKiB");
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("older than a week go")
        << QStringList{QStringLiteral("a 8 10 clean"), QStringLiteral("b 6 10 clean"),
                       QStringLiteral("c 30 10 crashed")}
        << qint64(1024) << QStringList{QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("the oldest go first beyond the size")
        << QStringList{QStringLiteral("a 1 400 clean"), QStringLiteral("b 3 400 clean"),
                       QStringLiteral("c 2 400 clean")}
        << qint64(1000) << QStringList{QStringLiteral("a"), QStringLiteral("c")};
    QTest::newRow("exactly at the size, all stay")
        << QStringList{QStringLiteral("a 1 500 clean"), QStringLiteral("b 3 500 clean")}
        << qint64(1000) << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("crashed and in-use files neither count nor go")
        << QStringList{QStringLiteral("a 9 900 crashed"), QStringLiteral("b 9 900 in use"),
                       QStringLiteral("c 1 90 clean")}
        << qint64(100) << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("files that hold nothing go")
        << QStringList{QStringLiteral("a 0 0 empty"), QStringLiteral("b 0 0 torn"), QStringLiteral("c 0 1 clean")}
        << qint64(1024) << QStringList{QStringLiteral("c")};
    // A header, then no block, half a block, or the end at once; not a file of another version.
    QTest::newRow("files without a frame go")
        << QStringList{QStringLiteral("a 0 0 header"), QStringLiteral("b 0 0 torn block"),
                       QStringLiteral("c 0 0 header end"), QStringLiteral("d 0 0 later version"),
                       QStringLiteral("e 0 10 crashed")}
        << qint64(1024) << QStringList{QStringLiteral("d"), QStringLiteral("e")};
}

void TestSessionFolder::cleanUp()
{
    QFETCH(QStringList, files);
    QFETCH(qint64, maxKiB);
    QFETCH(QStringList, kept);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const SessionFolder folder(dir.path());
    const QDateTime now(QDate(2026, 3, 5), QTime(12, 0));
    std::vector<std::unique_ptr<QLockFile>> locks;
    SessionFileBuilder crashed;
    crashed.addBlock(sensorBatches(5));
    SessionFileBuilder headerAndEnd;
    headerAndEnd.addEnd();
    for (const QString &file : std::as_const(files)) {
        const QStringList fields = file.split(u' ');
        const QString path = dir.filePath(fields[0] + QStringLiteral(".tvsession"));
        const QString kind = fields.mid(3).join(u' ');
        const qint64 bytes = fields[2].toLongLong() * 1024;
        if (kind == QLatin1String("crashed"))
            writeRaw(path, crashed.bytes + QByteArray(bytes - crashed.bytes.size(), 'x'));
        else if (kind == QLatin1String("empty"))
            writeRaw(path, QByteArray());
        else if (kind == QLatin1String("torn"))
            writeRaw(path, crashed.bytes.left(12));
        else if (kind == QLatin1String("header"))
            writeRaw(path, SessionFileBuilder().bytes);
        else if (kind == QLatin1String("torn block"))
            writeRaw(path, crashed.bytes.left(crashed.blockStarts[0] + 40));
        else if (kind == QLatin1String("header end"))
            writeRaw(path, headerAndEnd.bytes);
        else if (kind == QLatin1String("later version"))
            writeRaw(path, SessionFileBuilder(1'700'000'000'000, SessionHeader::currentVersion + 1).bytes);
        else
            writeRaw(path, cleanFileOf(bytes));
        if (kind == QLatin1String("in use")) {
            locks.push_back(std::make_unique<QLockFile>(SessionWriter::lockPath(path)));
            QVERIFY(locks.back()->tryLock(0));
        }
        // Each with a name the user gave it.
        writeRaw(SessionFolder::namePath(path), "name\n");
        QFile handle(path);
        QVERIFY(handle.open(QIODevice::ReadWrite));
        QVERIFY(handle.setFileTime(now.addDays(-fields[1].toInt()).addSecs(-60), QFileDevice::FileModificationTime));
    }

    // The name of a recording removed some other way.
    writeRaw(SessionFolder::namePath(dir.filePath(QStringLiteral("gone.tvsession"))), "name\n");

    const QStringList removed = folder.cleanUp(now, SessionFolder::defaultMaxAge, maxKiB * 1024);
    QStringList remaining;
    QStringList named;
    for (const QString &name : namesIn(dir.path())) {
        if (name.endsWith(QLatin1String(".tvsession")))
            remaining << name.chopped(10);
        else if (name.endsWith(QLatin1String(".tvsession.name")))
            named << name.chopped(15);
    }
    QCOMPARE(remaining, kept);
    // The names go with their files, and only with them.
    QCOMPARE(named, kept);
    QCOMPARE(removed.size() + remaining.size(), files.size());
    for (const QString &path : removed)
        QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestSessionFolder)
#include "tst_sessionfolder.moc"
