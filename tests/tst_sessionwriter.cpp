/*
 * Drives a session writer to failure and checks what it leaves behind. For each kind of disk
 * failure it appends random batches until the writer's failed signal fires. It then checks that
 * the signal came once with the system's error text, that later appends are refused, that the lock
 * file is gone, and that the file holds a leading run of the accepted batches. A helper program
 * run as a child process covers a folder that refuses new files, and a recording killed by SIGKILL
 * whose printed reads are matched against what a session folder and reader recover. Overflowing
 * the writer's queue is checked in process.
 */
#include "recording/sessionfolder.h"
#include "recording/sessionreader.h"
#include "recording/sessionwriter.h"
#include "filesizelimit.h"
#include "sensorstream.h"
#include "sessionreadback.h"
#include "smallfilesystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <map>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

using Stamp = FrameBatch::Stamp;

// Text of an errno value, converted from the local 8-bit encoding, so it compares equal with the
// string the writer's failed signal carries.
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Lines, and so arrival stamps, per noise batch; the read-back check multiplies the batches read
// by it to get the frames expected.
constexpr int noiseLines = 5;

// Lines no compressor can shrink much: a small file system fills after a few syncs.
FrameBatch noiseBatch(QRandomGenerator &random)
{
    FrameBatch batch;
    batch.port = 1;
    for (int line = 0; line < noiseLines; ++line) {
        for (int i = 0; i < 60; ++i)
            batch.text += QChar(char16_t(u'!' + random.bounded(90)));
        // Each line holds 60 characters from u'!' plus 0 to 89, printable but close to random.
        batch.text += u'\n';
        // One arrival per line; shifting the 64 random bits right by 2 keeps the nanosecond count
        // non-negative and well inside the signed 64-bit range.
        batch.arrivals.push_back(Stamp(std::chrono::nanoseconds(random.generate64() >> 2)));
    }
    return batch;
}

// One value per row of failure(); each is set up differently there and is paired with the errno it
// must end in.
enum class Fault { FullFileSystem, SizeCap, Removed, NoFolder, FolderIsAFile };

} // namespace

// Lets Fault serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Fault)

class TestSessionWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failure_data();
    void failure();
    void folderWithoutWriteAccess();
    void fallingBehind();
    void killedWhileRecording();
};

// Each row pairs a way to break the recording with the errno whose message the failed signal must
// carry; the removed file and the missing folder both end in ENOENT, one after data has synced and
// one with no folder to write in.
void TestSessionWriter::failure_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("error");

    QTest::newRow("file system full") << Fault::FullFileSystem << ENOSPC;
    QTest::newRow("file size cap") << Fault::SizeCap << EFBIG;
    QTest::newRow("file removed underneath") << Fault::Removed << ENOENT;
    QTest::newRow("folder missing") << Fault::NoFolder << ENOENT;
    QTest::newRow("folder is a file") << Fault::FolderIsAFile << ENOTDIR;
}

void TestSessionWriter::failure()
{
#ifdef Q_OS_LINUX
    QFETCH(Fault, fault);
    QFETCH(int, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    std::unique_ptr<SmallFileSystem> small;
    std::unique_ptr<FileSizeLimit> cap;
    // The full-file-system row mounts a small file system over a subfolder and records there;
    // without the right to mount, the row is skipped.
    if (fault == Fault::FullFileSystem) {
        folder = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkdir(folder));
        small = std::make_unique<SmallFileSystem>(folder, 64);
        if (!small->isMounted())
            QSKIP("Mounting a small file system needs the right to mount; the file size cap row "
                  "covers the same path with another error");
    } else if (fault == Fault::SizeCap) {
        // The cap holds for this process until it is reset after the writer is gone; the row
        // expects EFBIG from writes past it.
        cap = std::make_unique<FileSizeLimit>(64 * 1024);
        QVERIFY(cap->isActive());
    } else if (fault == Fault::NoFolder) {
        // A folder path that is never created.
        folder = dir.filePath(QStringLiteral("missing"));
    } else if (fault == Fault::FolderIsAFile) {
        // An empty plain file takes the folder's name, so the session path runs through a file
        // rather than a folder.
        folder = dir.filePath(QStringLiteral("file"));
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString path = folder + QStringLiteral("/s.tvsession");

    // Only the batches that append accepted, in order: the reference the file is checked against.
    std::vector<FrameBatch> appended;
    // A fixed seed gives the same noise on every run.
    QRandomGenerator random(7);
    {
        // The writer lives in this block, so it is destroyed before the lock-file check that
        // follows the block.
        SessionWriter writer(path);
        // The spy is attached before start(), so a failure raised while starting is counted too.
        QSignalSpy failed(&writer, &SessionWriter::failed);
        writer.start();
        QElapsedTimer waited;
        waited.start();
        bool removed = false;
        // Appends a batch every few milliseconds until the writer fails, giving up after 30
        // seconds so that the count check below reports a writer that never failed.
        while (failed.isEmpty() && waited.elapsed() < 30000) {
            FrameBatch batch = noiseBatch(random);
            if (writer.append(batch.port, batch.text, batch.arrivals))
                appended.push_back(batch);
            // For the removal row the file is deleted once, and only after some frames have
            // synced, so the writer has already written to it; the row expects ENOENT from then
            // on.
            if (fault == Fault::Removed && !removed && writer.syncedFrames() > 0) {
                QVERIFY(QFile::remove(path));
                removed = true;
            }
            // Lets the event loop deliver the writer's signals between appends.
            QTest::qWait(5);
        }
        // Exactly one failure, carrying the text for this row's errno; after it the writer has
        // stopped recording and refuses even a short batch.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), systemMessage(error));
        QVERIFY(!writer.isRecording());
        QVERIFY(!writer.append(1, QStringLiteral("YY1T1E\n"), {}));
        // Once only, however much more comes.
        for (int i = 0; i < 20; ++i) {
            // Twenty more batches about 50 ms apart: every one is refused, and none raises a
            // second failed signal.
            FrameBatch batch = noiseBatch(random);
            QVERIFY(!writer.append(batch.port, batch.text, batch.arrivals));
            QTest::qWait(50);
        }
        QCOMPARE(failed.count(), 1);
    }
    // Lifts the size cap once the writer is gone, before the file is checked and read.
    cap.reset();
    // Even after a failure, destroying the writer leaves no lock file for this session path.
    QVERIFY(!QFile::exists(SessionWriter::lockPath(path)));

    // What reached the file is a beginning of what was appended, in order; a torn write at
    // the end is reported, nothing else.
    if (!QFile::exists(path))
        return;
    SessionReader reader(path);
    // The callback stops at the first batch that differs from the accepted one at the same index,
    // or that lies beyond the accepted list; i counts the batches seen, so i - 1 names the one
    // that differed.
    std::size_t i = 0;
    bool same = true;
    QCOMPARE(reader.read([&](const FrameBatch &batch) {
        same = i < appended.size() && sameBatch(batch, asReadBack(appended[i]));
        ++i;
        return same;
    }),
             SessionReader::Status::Ok);
    QVERIFY2(same, qPrintable(QStringLiteral("batch %1 differs").arg(i - 1)));
    // At least one batch reached the file before the failure.
    QVERIFY(i > 0);
    // Every batch read back has noiseLines frames, so 4 batches read back mean 20 frames.
    QCOMPARE(reader.frames(), qint64(i) * noiseLines);
    // The file carries no clean end, because writing stopped on a failure.
    QVERIFY(!reader.endedCleanly());
    for (const SessionReader::Damage &damage : reader.damage())
        QCOMPARE(damage.kind, SessionReader::Damage::Kind::TornTail);
#else
    QSKIP("Needs Linux file systems and limits");
#endif
}

void TestSessionWriter::folderWithoutWriteAccess()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Others may enter and read the folder, nobody but root may add to it.
    const QFile::Permissions enter = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // The owner loses write access to the temporary folder, so creating anything in it fails with
    // EACCES.
    QVERIFY(QFile::setPermissions(dir.path(), enter));
    // Gives the owner write access back when the test returns; the guard is declared after the
    // QTemporaryDir, so it runs before the directory's destructor removes the folder.
    const auto restore = qScopeGuard([&dir, enter] {
        QFile::setPermissions(dir.path(), enter | QFile::WriteOwner);
    });
    const QString path = dir.filePath(QStringLiteral("s.tvsession"));

    QProcess child;
    QStringList arguments{QStringLiteral("once"), path};
    // Root may write anywhere: the writer then runs as nobody.
    if (::geteuid() == 0)
        arguments << QStringLiteral("65534");
    // The helper named by SESSIONWRITER_CHILD is run with "once" and the session path; it reports
    // on stdout and ends with its own exit code.
    child.start(QStringLiteral(SESSIONWRITER_CHILD), arguments);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed(),
             QStringLiteral("failed: ") + systemMessage(EACCES));
    QCOMPARE(child.exitCode(), 1);
    // Nothing was created in the folder, not even a hidden entry.
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
#else
    QSKIP("Folder permissions that refuse new files are a Unix facility here");
#endif
}

void TestSessionWriter::fallingBehind()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("s.tvsession"));
    // Produces sensor batches and counts their frames; that count is the number of synced frames
    // waited for below.
    SensorStream stream;
    std::vector<FrameBatch> kept;
    {
        SessionWriter writer(path);
        QSignalSpy failed(&writer, &SessionWriter::failed);
        writer.start();
        for (int i = 0; i < 20; ++i) {
            // kept holds every batch accepted, the reference for the read-back.
            kept.push_back(stream.next());
            QVERIFY(writer.append(1, kept.back().text, kept.back().arrivals));
        }
        // Waits until the writer has synced all 20 batches, so the file holds them before the
        // writer fails.
        QTRY_COMPARE(writer.syncedFrames(), qint64(stream.frameCount()));
        // More than the thread may have waiting at once: the disk is taken not to keep up.
        const QString flood(SessionWriter::maxQueuedText + 1, u'x');
        // One character over maxQueuedText is refused at once: the failed signal has already fired
        // when append returns, with no event loop run in between.
        QVERIFY(!writer.append(1, flood, {}));
        QCOMPARE(failed.count(), 1);
        // No particular errno applies here, so only a non-empty message is required.
        QVERIFY(!failed.at(0).at(0).toString().isEmpty());
        QVERIFY(!writer.isRecording());
        // Once failed, the writer refuses even an ordinary batch.
        QVERIFY(!writer.append(1, kept.back().text, kept.back().arrivals));
    }
    // What was synced stays; the file is not ended, so that it is not taken for a whole one.
    SessionReader reader(path);
    // The callback reads every batch without stopping, clears same at the first text that differs
    // or lies beyond kept, and counts all of them in i.
    std::size_t i = 0;
    bool same = true;
    QCOMPARE(reader.read([&](const FrameBatch &batch) {
        same = same && i < kept.size() && batch.text == kept[i].text;
        ++i;
        return true;
    }),
             SessionReader::Status::Ok);
    QVERIFY(same);
    // All 20 synced batches came back, and nothing of the flood.
    QCOMPARE(i, kept.size());
    QVERIFY(!reader.endedCleanly());
}

void TestSessionWriter::killedWhileRecording()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const SessionFolder folder(dir.path());
    // The session path comes from the folder, so that folder.unfinished() below looks for it in
    // the same place.
    const QString path = folder.newSessionPath();
    // One millisecond before now, so that a start time recorded in the same millisecond still
    // passes the lower bound.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);

    // Per port, per read: lines on the port so far and the read's last arrival.
    std::map<int, std::vector<std::pair<qint64, qint64>>> reads;
    // output gathers the child's stdout; takeLines consumes the complete lines in it.
    QByteArray output;
    // Parses each complete line of the form "port lines last" into reads; a trailing partial line
    // stays in output until the next call, and lines without exactly three fields are skipped.
    const auto takeLines = [&output, &reads] {
        qsizetype end;
        while ((end = output.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = output.left(end).split(' ');
            output.remove(0, end + 1);
            if (fields.size() == 3)
                reads[fields[0].toInt()].emplace_back(fields[1].toLongLong(), fields[2].toLongLong());
        }
    };

    QProcess child;
    // In "stream" mode the child records ports 1 and 2 and prints one line per read.
    child.start(QStringLiteral(SESSIONWRITER_CHILD), {QStringLiteral("stream"), path});
    QVERIFY(child.waitForStarted());
    // A few seconds of recording, so that several syncs lie behind the kill.
    QElapsedTimer running;
    running.start();
    // Reads the child's output for about 3.2 seconds, or less if the child ends on its own, which
    // the next check then reports.
    while (running.elapsed() < 3200 && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    QCOMPARE(child.state(), QProcess::Running);
    // Steady-clock nanoseconds at the moment of the kill, compared below as raw counts with
    // arrival stamps, so both must come from the same steady clock.
    const qint64 killedAt = std::chrono::steady_clock::now().time_since_epoch().count();
    ::kill(pid_t(child.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the child ends as a crash with no chance to close its file.
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // Output the child wrote just before it died is still in the pipe and is parsed with the rest.
    output += child.readAllStandardOutput();
    takeLines();
    // More than 100 reads on each port, so that recovery is checked over a real stretch of
    // recording.
    QVERIFY(reads[1].size() > 100);
    QVERIFY(reads[2].size() > 100);

    // The file is found as one a crash left, with what it holds.
    const std::vector<SessionFolder::Unfinished> left = folder.unfinished();
    // Exactly this one file is listed as left unfinished, with a start time between just before
    // the child's launch and now.
    QCOMPARE(left.size(), std::size_t(1));
    QCOMPARE(left[0].path, path);
    QVERIFY(left[0].startedAt >= before && left[0].startedAt <= QDateTime::currentDateTimeUtc());

    std::map<int, std::vector<FrameBatch>> recovered;
    SessionReader reader(path);
    // Groups the recovered batches by port, in file order.
    QCOMPARE(reader.read([&recovered](const FrameBatch &batch) {
        recovered[batch.port].push_back(batch);
        return true;
    }),
             SessionReader::Status::Ok);
    QVERIFY(!reader.endedCleanly());
    // The folder's frame count for the unfinished file matches the count the reader arrives at.
    QCOMPARE(left[0].frames, reader.frames());
    for (const SessionReader::Damage &damage : reader.damage())
        QCOMPARE(damage.kind, SessionReader::Damage::Kind::TornTail);

    for (int port : {1, 2}) {
        const std::vector<std::pair<qint64, qint64>> &sent = reads[port];
        const std::vector<FrameBatch> &got = recovered[port];
        // In order and nothing invented: the batches the child made, as it made them.
        SensorStream again(port, quint32(port));
        for (std::size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].text, again.nextAt(Stamp()).text);
            // Arrival of a batch's last frame; none can be later than the kill.
            const qint64 last = got[i].arrivals.back().time_since_epoch().count();
            QVERIFY(last <= killedAt);
            // Only the very last read may have been recorded before the child said so.
            if (i < sent.size())
                QCOMPARE(last, sent[i].second);
            else
                QCOMPARE(i, sent.size());
        }
        // Everything appended up to a second before the kill is there.
        if (got.size() < sent.size()) {
            // The first reported read that the file lacks must have arrived within the last second
            // (1'000'000'000 ns) before the kill, so every older read must have been synced.
            const qint64 firstMissing = sent[got.size()].second;
            QVERIFY2(firstMissing > killedAt - 1'000'000'000,
                     qPrintable(QStringLiteral("port %1: a read %2 ms before the kill is missing")
                                    .arg(port)
                                    .arg(double(killedAt - firstMissing) / 1e6)));
        }
        // Reports, per port, how many reads came back and how long before the kill the last
        // recovered one arrived; -1 means none came back.
        qInfo("port %d: %zu of %zu reads recovered, the last %.0f ms before the kill", port, got.size(),
              sent.size(), got.empty() ? -1.0 : double(killedAt - got.back().arrivals.back().time_since_epoch().count()) / 1e6);
    }
#else
    QSKIP("Needs a process killed for good (SIGKILL)");
#endif
}

QTEST_GUILESS_MAIN(TestSessionWriter)
#include "tst_sessionwriter.moc"
