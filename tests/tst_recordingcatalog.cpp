/*
 * Tests how RecordingCatalog describes, names, lists and removes recording files, using bytes made
 * by SessionFileBuilder from two SensorStreams instead of a real writer. build lays out blocks the
 * way a writer does and keeps its own per-port frame counts and latest arrival, so each test can
 * check RecordingCatalog::summarize against them. Tests write these bytes into a QTemporaryDir,
 * then may damage them, add a partial block, hold the writer's lock file or add name files. Only
 * then do they read the catalog, SessionFolder or SessionReader.
 */
#include "recording/blockheader.h"
#include "recording/sessionfolder.h"
#include "recording/sessionreader.h"
#include "recording/sessionwriter.h"
#include "review/recordingcatalog.h"

#include "sensorstream.h"
#include "sessionfilebuilder.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <chrono>
#include <memory>

namespace {

using namespace TestFiles;
using Stamp = FrameBatch::Stamp;

// Where SessionFileBuilder's recordings start by the steady clock.
const Stamp builtStart{std::chrono::nanoseconds(123'456'789)};

// What build made: the file's bytes and block layout, plus the expected totals worked out while
// the reads were generated, not read back from the file.
struct Built
{
    SessionFileBuilder file;
    // Frames per port, where index 0 is port 1 and index 1 is port 2.
    std::array<qint64, 2> frames{0, 0};
    // Latest arrival over all reads. It starts default-constructed and only grows through
    // std::max.
    Stamp lastArrival;
};

// Blocks of both ports as a writer lays them out: `blocks` rounds of a block of port 1 and one
// of port 2, then the ending `ending` names.
Built build(int blocks, const QString &ending, qint64 startedMsUtc = 1'700'000'000'000)
{
    // Only the "version 1" ending writes an older header; every other ending uses the current
    // version.
    const quint16 version = ending == QLatin1String("version 1") ? 1 : SessionHeader::currentVersion;
    Built built{SessionFileBuilder(startedMsUtc, version), {0, 0}, {}};
    SensorStream one(1, 7);
    SensorStream two(2, 8);
    for (int b = 0; b < blocks; ++b) {
        for (SensorStream *stream : {&one, &two}) {
            std::vector<FrameBatch> reads;
            // Twenty reads go into each block, so each block's frame count is the sum of twenty
            // batches' readings.
            for (int i = 0; i < 20; ++i) {
                reads.push_back(stream->next());
                // Ports are numbered 1 and 2, so subtracting one gives the array index.
                built.frames[std::size_t(reads.back().port - 1)] += reads.back().readings.size();
                // Uses the last arrival of each batch, so every batch must carry at least one
                // arrival.
                built.lastArrival = std::max(built.lastArrival, reads.back().arrivals.back());
            }
            // Blocks alternate by port. With three rounds, blocks 0, 2 and 4 hold port 1 and
            // blocks 1, 3 and 5 hold port 2. The tests below pick blocks by this rule.
            built.file.addBlock(reads);
        }
    }
    // "end" and "version 1" add only an end block. Any other ending, such as "none", leaves the
    // file with no end, as a crash would.
    if (ending == QLatin1String("index and end"))
        built.file.addIndexAndEnd();
    else if (ending == QLatin1String("end") || ending == QLatin1String("version 1"))
        built.file.addEnd();
    return built;
}

qint64 spanOf(const Built &built)
{
    // Span in milliseconds, rounded to nearest. For example, a last arrival at 1'624'056'789 ns is
    // 1'500'600'000 ns after builtStart, which gives 1501.
    return std::chrono::round<std::chrono::milliseconds>(built.lastArrival - builtStart).count();
}

} // namespace

// Each slot makes its own temporary directory and files, so no slot depends on files left by
// another.
class TestRecordingCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describesEachFile_data();
    void describesEachFile();
    void endedByRecovery_data();
    void endedByRecovery();
    void damagedOrForeign_data();
    void damagedOrForeign();
    void checkFindsWhatTheIndexCannotShow();
    void runningRecording();
    void listsNewestFirst();
    void namesKeptBeside();
    void removesFileAndName();
};

void TestRecordingCatalog::describesEachFile_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("clean");
    // A file counts as ended cleanly exactly when it has an end block, with or without an index.
    // The crash case has none.
    QTest::newRow("index and end") << QStringLiteral("index and end") << true;
    QTest::newRow("end without index") << QStringLiteral("end") << true;
    QTest::newRow("version 1") << QStringLiteral("version 1") << true;
    QTest::newRow("left by a crash") << QStringLiteral("none") << false;
}

void TestRecordingCatalog::describesEachFile()
{
    QFETCH(QString, ending);
    QFETCH(bool, clean);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Three rounds give six blocks, three per port.
    const Built built = build(3, ending);
    const QString path = dir.filePath(QStringLiteral("a.tvsession"));
    writeRaw(path, built.file.bytes);

    const RecordingSummary summary = RecordingCatalog::summarize(path);
    QCOMPARE(summary.path, path);
    QCOMPARE(summary.status, SessionReader::Status::Ok);
    QCOMPARE(summary.problem, QString());
    QVERIFY(summary.damage.empty());
    // The start is stored as UTC milliseconds but reported in local time.
    QCOMPARE(summary.startedAt, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc()).toLocalTime());
    QCOMPARE(summary.frames[0], built.frames[0]);
    QCOMPARE(summary.frames[1], built.frames[1]);
    QVERIFY(summary.frames[0] > 0 && summary.frames[1] > 0);
    QCOMPARE(summary.spanMs, spanOf(built));
    QCOMPARE(summary.endedCleanly, clean);
    QVERIFY(!summary.recovered);
    QVERIFY(!summary.running);
    // The size is the whole file's byte count, header and end included.
    QCOMPARE(summary.sizeBytes, qint64(built.file.bytes.size()));
    QCOMPARE(summary.name, QString());
}

void TestRecordingCatalog::endedByRecovery_data()
{
    QTest::addColumn<quint16>("version");
    QTest::addColumn<SessionFolder::EndedBy>("by");
    QTest::addColumn<bool>("recovered");
    // Only EndedBy::Recovery sets the recovered flag; Program leaves it clear in both versions.
    QTest::newRow("recovery") << SessionHeader::currentVersion << SessionFolder::EndedBy::Recovery << true;
    QTest::newRow("program after its writer failed")
        << SessionHeader::currentVersion << SessionFolder::EndedBy::Program << false;
    QTest::newRow("version 1, recovery") << quint16(1) << SessionFolder::EndedBy::Recovery << true;
    QTest::newRow("version 1, program") << quint16(1) << SessionFolder::EndedBy::Program << false;
}

void TestRecordingCatalog::endedByRecovery()
{
    QFETCH(quint16, version);
    QFETCH(SessionFolder::EndedBy, by);
    QFETCH(bool, recovered);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A version-1 file is built with its end block, and chopping BlockHeader::size bytes removes
    // that block again, so both versions start without an end.
    Built built = build(2, version == 1 ? QStringLiteral("version 1") : QStringLiteral("none"));
    if (version == 1)
        built.file.bytes.chop(BlockHeader::size);
    // A crash in the middle of a block.
    const QString path = dir.filePath(QStringLiteral("a.tvsession"));
    // Adds the first 100 bytes of block 1 as an unfinished block after the whole ones. markEnded
    // must end the file despite it.
    writeRaw(path, built.file.bytes + built.file.bytes.mid(built.file.blockStarts[1], 100));

    // An empty string means markEnded succeeded.
    QCOMPARE(SessionFolder::markEnded(path, by), QString());
    const RecordingSummary summary = RecordingCatalog::summarize(path);
    // After the mark, the unfinished tail is not reported as damage, and the frame counts match
    // the whole blocks only.
    QVERIFY(summary.endedCleanly);
    QCOMPARE(summary.recovered, recovered);
    QCOMPARE(summary.frames[0], built.frames[0]);
    QCOMPARE(summary.frames[1], built.frames[1]);
    QVERIFY(summary.damage.empty());

    // The flag sits in a byte earlier readers skipped; the rest of the end block is as before.
    const QByteArray bytes = readAll(path);
    const std::optional<BlockHeader> end = BlockHeader::decode(bytes.constData() + bytes.size() - BlockHeader::size);
    QVERIFY(end);
    QCOMPARE(end->kind, BlockHeader::Kind::End);
    // The end block's seventh byte carries the recovery flag as 1 or 0. The eighth stays zero.
    QCOMPARE(int(bytes[bytes.size() - BlockHeader::size + 6]), recovered ? 1 : 0);
    QCOMPARE(int(bytes[bytes.size() - BlockHeader::size + 7]), 0);
    // The end block's frame count equals the builder's total over all blocks.
    QCOMPARE(end->frames, quint32(built.file.frames));
    // Read block by block, too.
    SessionReader reader(path);
    // SessionReader, reading the file on its own, must agree with the catalog about the clean end
    // and the recovery flag.
    QCOMPARE(reader.read(), SessionReader::Status::Ok);
    QVERIFY(reader.endedCleanly());
    QCOMPARE(reader.endedByRecovery(), recovered);
    QCOMPARE(reader.frames(), qint64(built.file.frames));
}

// The says text is found inside the problem text. Its %1 and %2 are filled with the damage offset
// and size, which are -1 for kinds that have no block damage.
void TestRecordingCatalog::damagedOrForeign_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<SessionReader::Status>("status");
    QTest::addColumn<QString>("says");
    QTest::newRow("corrupt block") << QStringLiteral("corrupt") << SessionReader::Status::Ok
                                   << QStringLiteral("is damaged at byte %1 (%2 bytes)");
    QTest::newRow("torn tail") << QStringLiteral("torn") << SessionReader::Status::Ok
                               << QStringLiteral("ends in an unfinished block at byte %1 (%2 bytes)");
    QTest::newRow("not a session") << QStringLiteral("csv") << SessionReader::Status::NotASession
                                   << QStringLiteral("is not a session file.");
    QTest::newRow("empty") << QStringLiteral("empty") << SessionReader::Status::Empty
                           << QStringLiteral("is empty: it holds no recording.");
    QTest::newRow("later version") << QStringLiteral("later") << SessionReader::Status::OtherVersion
                                   << QStringLiteral("is a session file of version %1,").arg(SessionHeader::currentVersion + 1);
    QTest::newRow("missing") << QStringLiteral("missing") << SessionReader::Status::CannotOpen
                             << QStringLiteral("Cannot open");
}

void TestRecordingCatalog::damagedOrForeign()
{
    QFETCH(QString, kind);
    QFETCH(SessionReader::Status, status);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.tvsession"));
    // Read block by block: a file without its index.
    const Built built = build(3, QStringLiteral("none"));
    QByteArray bytes = built.file.bytes;
    qint64 damageAt = -1;
    qint64 damageSize = -1;
    std::array<qint64, 2> frames{0, 0};
    if (kind == QLatin1String("corrupt")) {
        // A byte of block 2 (port 1's second) flipped: its checksum fails, its frames are lost.
        damageAt = built.file.blockStarts[2];
        damageSize = built.file.blockSize(2);
        // XOR with 0x55 changes a byte 40 bytes into block 2, port 1's second block, so its
        // checksum fails.
        bytes[qsizetype(damageAt + 40)] = char(bytes[qsizetype(damageAt + 40)] ^ 0x55);
        // Only port 1 loses frames: the damaged block's count comes off its total, and port 2's
        // stays whole.
        frames = {built.frames[0] - built.file.summaries[2].frames, built.frames[1]};
    } else if (kind == QLatin1String("torn")) {
        damageAt = built.file.blockStarts[5];
        // Keeps 50 bytes of block 5, port 2's third, so the file ends mid-block and the damage is
        // 50 bytes at that block's start.
        bytes = bytes.left(qsizetype(damageAt + 50));
        damageSize = 50;
        frames = {built.frames[0], built.frames[1] - built.file.summaries[5].frames};
    } else if (kind == QLatin1String("csv")) {
        bytes = "Distance,Time (mm:ss),Milliseconds,Raw Time (ms)\n800,00:01,1,1000\n";
    } else if (kind == QLatin1String("empty")) {
        bytes.clear();
    } else if (kind == QLatin1String("later")) {
        // A header-only file that claims the version after the current one.
        bytes = SessionFileBuilder(1'700'000'000'000, SessionHeader::currentVersion + 1).bytes;
    }
    // The missing kind writes nothing, so summarize must fail to open the path.
    if (kind != QLatin1String("missing"))
        writeRaw(path, bytes);

    const RecordingSummary summary = RecordingCatalog::summarize(path);
    QCOMPARE(summary.status, status);
    QVERIFY2(summary.problem.contains(says.arg(damageAt).arg(damageSize)), qPrintable(summary.problem));
    // Every problem names the file in the platform's native path form.
    QVERIFY(summary.problem.contains(QDir::toNativeSeparators(path)));
    QCOMPARE(summary.readable(), status == SessionReader::Status::Ok);
    if (damageAt >= 0) {
        QCOMPARE(summary.damage.size(), std::size_t(1));
        QCOMPARE(summary.damage[0].offset, damageAt);
        QCOMPARE(summary.damage[0].size, damageSize);
        QCOMPARE(summary.frames[0], frames[0]);
        QCOMPARE(summary.frames[1], frames[1]);
    } else {
        // Files that cannot be read report no frames at all.
        QCOMPARE(summary.totalFrames(), qint64(0));
    }
}

void TestRecordingCatalog::checkFindsWhatTheIndexCannotShow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.tvsession"));
    // This time the file has an index and an end, and block 3, port 2's second, is corrupted.
    const Built built = build(3, QStringLiteral("index and end"));
    QByteArray bytes = built.file.bytes;
    const qint64 at = built.file.blockStarts[3];
    bytes[qsizetype(at + 40)] = char(bytes[qsizetype(at + 40)] ^ 0x55);
    writeRaw(path, bytes);

    // The index is whole and says what the blocks held when they were written.
    RecordingSummary summary = RecordingCatalog::summarize(path);
    // summarize trusts the whole index, so it sees no damage and still counts port 2's frames from
    // it.
    QVERIFY(summary.damage.empty());
    QCOMPARE(summary.frames[1], built.frames[1]);
    // checkBlocks reads the blocks themselves. That is where the checksum failure at block 3 shows
    // up, with the block's full size.
    RecordingCatalog::checkBlocks(summary);
    QCOMPARE(summary.status, SessionReader::Status::Ok);
    QCOMPARE(summary.damage.size(), std::size_t(1));
    QCOMPARE(summary.damage[0].kind, SessionReader::Damage::Kind::CorruptBlock);
    QCOMPARE(summary.damage[0].offset, at);
    QCOMPARE(summary.damage[0].size, qint64(built.file.blockSize(3)));
    QVERIFY2(summary.problem.contains(QStringLiteral("is damaged at byte %1").arg(at)), qPrintable(summary.problem));

    // A whole file stays so.
    writeRaw(path, built.file.bytes);
    summary = RecordingCatalog::summarize(path);
    RecordingCatalog::checkBlocks(summary);
    QVERIFY(summary.damage.empty());
    QCOMPARE(summary.problem, QString());
}

void TestRecordingCatalog::runningRecording()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.tvsession"));
    const Built built = build(2, QStringLiteral("none"));
    // The block being written is on its way: not damage while the writer holds the file.
    writeRaw(path, built.file.bytes + built.file.bytes.mid(built.file.blockStarts[1], 100));
    // Holding the writer's lock file is what marks the recording as running.
    QLockFile lock(SessionWriter::lockPath(path));
    // A timeout of 0 takes the lock without waiting, and fails if it is already held.
    QVERIFY(lock.tryLock(0));

    RecordingSummary summary = RecordingCatalog::summarize(path);
    // While the lock is held, the partial block is taken as one still being written, so there is
    // no damage, no problem text and no clean end.
    QVERIFY(summary.running);
    QVERIFY(!summary.endedCleanly);
    QVERIFY(summary.damage.empty());
    QCOMPARE(summary.problem, QString());
    QCOMPARE(summary.frames[0], built.frames[0]);
    QString error;
    // remove refuses a running recording and leaves the file in place.
    QVERIFY(!RecordingCatalog::remove(path, &error));
    QVERIFY(error.contains(QLatin1String("is being recorded now")));
    QVERIFY(QFile::exists(path));

    // Once nobody writes it, the same bytes are a crash's leftovers.
    lock.unlock();
    // Once unlocked, the same partial block is reported as a torn tail.
    summary = RecordingCatalog::summarize(path);
    QVERIFY(!summary.running);
    QCOMPARE(summary.damage.size(), std::size_t(1));
    QCOMPARE(summary.damage[0].kind, SessionReader::Damage::Kind::TornTail);
}

void TestRecordingCatalog::listsNewestFirst()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Names out of the order of their starts: the list goes by the start.
    writeRaw(dir.filePath(QStringLiteral("a.tvsession")), build(1, QStringLiteral("index and end"), 1'700'000'200'000).file.bytes);
    writeRaw(dir.filePath(QStringLiteral("b.tvsession")), build(1, QStringLiteral("index and end"), 1'700'000'000'000).file.bytes);
    writeRaw(dir.filePath(QStringLiteral("c.tvsession")), build(1, QStringLiteral("none"), 1'700'000'100'000).file.bytes);
    // A file without the session extension must not appear in the list.
    writeRaw(dir.filePath(QStringLiteral("notes.txt")), "not ours");
    // A null error pointer is accepted when the caller does not need the message.
    QVERIFY(RecordingCatalog::rename(dir.filePath(QStringLiteral("b.tvsession")), QStringLiteral("Morning run"), nullptr));

    const std::vector<RecordingSummary> list = RecordingCatalog(dir.path()).list();
    QStringList names;
    for (const RecordingSummary &summary : list)
        names << QFileInfo(summary.path).fileName();
    QCOMPARE(names, (QStringList{QStringLiteral("a.tvsession"), QStringLiteral("c.tvsession"), QStringLiteral("b.tvsession")}));
    QCOMPARE(list[2].name, QStringLiteral("Morning run"));
    QCOMPARE(list[0].name, QString());
    // The name file is beside the session file and no session file itself.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("b.tvsession.name"))));
    // The name file beside b does not count as a session file, so there are still three.
    QCOMPARE(SessionFolder(dir.path()).sessionFiles().size(), 3);
    // c is the only file built without an end, so it is the only unfinished one.
    QCOMPARE(SessionFolder(dir.path()).unfinished().size(), std::size_t(1));
}

void TestRecordingCatalog::namesKeptBeside()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.tvsession"));
    const QByteArray bytes = build(1, QStringLiteral("index and end")).file.bytes;
    writeRaw(path, bytes);

    QString error;
    // Leading and trailing whitespace is trimmed and inner runs, newline included, shrink to one
    // space. Non-ASCII letters are kept.
    QVERIFY(RecordingCatalog::rename(path, QStringLiteral("  Pomiar\n łódź  2 "), &error));
    QCOMPARE(RecordingCatalog::nameOf(path), QStringLiteral("Pomiar łódź 2"));
    QCOMPARE(RecordingCatalog::summarize(path).name, QStringLiteral("Pomiar łódź 2"));
    // Never inside the recording.
    QCOMPARE(readAll(path), bytes);
    QVERIFY(RecordingCatalog::rename(path, QStringLiteral("Second"), &error));
    QCOMPARE(RecordingCatalog::nameOf(path), QStringLiteral("Second"));
    // A blank name clears the name and deletes the name file instead of saving an empty one.
    QVERIFY(RecordingCatalog::rename(path, QStringLiteral("   "), &error));
    QCOMPARE(RecordingCatalog::nameOf(path), QString());
    QVERIFY(!QFile::exists(SessionFolder::namePath(path)));

    // A gone recording takes no name.
    QVERIFY(!RecordingCatalog::rename(dir.filePath(QStringLiteral("gone.tvsession")), QStringLiteral("x"), &error));
    QVERIFY(error.contains(QLatin1String("is gone")));
    QVERIFY(!QFile::exists(SessionFolder::namePath(dir.filePath(QStringLiteral("gone.tvsession")))));
}

void TestRecordingCatalog::removesFileAndName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.tvsession"));
    const QString other = dir.filePath(QStringLiteral("b.tvsession"));
    writeRaw(path, build(1, QStringLiteral("index and end")).file.bytes);
    writeRaw(other, build(1, QStringLiteral("index and end")).file.bytes);
    QVERIFY(RecordingCatalog::rename(path, QStringLiteral("One"), nullptr));
    QVERIFY(RecordingCatalog::rename(other, QStringLiteral("Two"), nullptr));

    QString error;
    // Removing a recording also deletes its name file, while other recordings keep theirs.
    QVERIFY(RecordingCatalog::remove(path, &error));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(SessionFolder::namePath(path)));
    QCOMPARE(RecordingCatalog::nameOf(other), QStringLiteral("Two"));
    QCOMPARE(RecordingCatalog(dir.path()).list().size(), std::size_t(1));
}

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestRecordingCatalog)
#include "tst_recordingcatalog.moc"
