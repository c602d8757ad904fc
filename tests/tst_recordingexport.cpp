/*
 * Checks that RecordingExport turns a recorded session file into the same CSV rows the live "Save
 * data" buttons write, and how it handles time spans, a damaged block, unreadable or missing files
 * and a progress callback that calls the export off. The live test feeds frames through
 * pseudo-terminal pairs into a measuring MainWindow, then exports both ways and compares the
 * bytes. The other tests build session files with SessionFileBuilder through `built`.
 * `expectedRows` works out the expected CSV on its own from the builder's batches. init runs
 * before each test and cleanup after it; both reset settings and delete the default session
 * folder, so a test sees only the recording it made itself.
 */
#include "common/appsettings.h"
#include "rawview/framecsv.h"
#include "mainwindow/mainwindow.h"
#include "recording/sessionfolder.h"
#include "review/recordingexport.h"

#include "modalanswer.h"
#include "ptypair.h"
#include "sensorstream.h"
#include "sessionfilebuilder.h"
#include "testfiles.h"
#include "testsupport.h"

#include <QDir>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <optional>

namespace {

using namespace TestFiles;
using Stamp = FrameBatch::Stamp;
using namespace std::chrono_literals;

// Where SessionFileBuilder's recordings start by the steady clock.
const Stamp builtStart{std::chrono::nanoseconds(123'456'789)};

// Lists the `*.tvsession` files in the default folder, sorted by name; the live test expects
// exactly one.
QStringList sessionFiles()
{
    const QDir folder(SessionFolder::defaultPath());
    QStringList files;
    for (const QString &name : folder.entryList({QStringLiteral("*.tvsession")}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    return files;
}

// Frames as a sensor sends them, in writes of up to 40: distances with leading zeros now and
// then, and sensor times that run past the signed 32-bit range (the export writes 0 for them).
QStringList send(const PtyPair &device, int count, int seed)
{
    QStringList sent;
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        // Every 500th frame (i = 499, 999, …) gets a time above 2,147,483,647, for example
        // 3,000,000,499. The others get seed·100,000 + 5·i, so seed 1 and i = 2 give 100,010.
        const qint64 time = i % 500 == 499 ? 3'000'000'000LL + i : qint64(seed) * 100'000 + i * 5;
        // The distance stays within 700..999 and is zero-padded to a width of i % 3 + 3. With seed
        // 1, i = 1 gives 714 padded to "0714", and i = 2 gives 727 padded to "00727".
        const QString frame = QStringLiteral("YY%1T%2E").arg(QString::number(700 + (i * 13 + seed) % 300).rightJustified(i % 3 + 3, u'0')).arg(time);
        sent << frame;
        bytes += frame.toLatin1() + "\r\n";
        // Flushes after every 40th frame and after the last one, so 4000 frames go out in 100
        // writes.
        if ((i + 1) % 40 == 0 || i + 1 == count) {
            // If a write fails, an empty list is returned in place of the frames sent so far.
            if (!device.write(bytes))
                return {};
            bytes.clear();
        }
    }
    return sent;
}

qint64 nonEmptyLines(const FrameLog &log)
{
    qint64 lines = 0;
    log.forEachLine([&lines](QStringView line) {
        lines += line.isEmpty() ? 0 : 1;
        return true;
    });
    return lines;
}

// The live export's save dialog gets `chosen`; its message boxes OK.
struct SaveAnswer
{
    explicit SaveAnswer(QString name)
        : chosen(std::move(name))
    {
    }

    QString chosen;
    int dialogs = 0;
    // Every modal widget that comes up is handled here; only file dialogs raise the count the test
    // checks.
    ModalAnswer poll{[this](QWidget *widget) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
            ++dialogs;
            auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // The answer is posted to the event loop rather than given straight away. With the
            // dialog as its context, it is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, dialog, [this, dialog, nameEdit] {
                // A dialog that has no line edit of that name is rejected, so the export does not
                // wait forever.
                if (!nameEdit) {
                    dialog->reject();
                    return;
                }
                nameEdit->setText(chosen);
                static_cast<QDialog *>(dialog)->accept();
            });
        } else if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        } else {
            // Any other modal widget is closed, so the test does not block on it.
            widget->close();
        }
    }};
};

// A recording of both ports in `blocks` rounds, as a writer lays it out.
SessionFileBuilder built(int blocks, bool indexed)
{
    // Blocks alternate between port 1 and port 2, 30 reads each, so block 2k holds port 1's k-th
    // round and block 2k+1 holds port 2's.
    SessionFileBuilder file;
    SensorStream one(1, 3);
    SensorStream two(2, 4);
    for (int b = 0; b < blocks; ++b) {
        for (SensorStream *stream : {&one, &two}) {
            std::vector<FrameBatch> reads;
            for (int i = 0; i < 30; ++i)
                reads.push_back(stream->next());
            file.addBlock(reads);
        }
    }
    if (indexed)
        file.addIndexAndEnd();
    return file;
}

// The export's rows of the port's frames that arrived within `span`, worked out from the
// batches the file was made of, line by line.
QString expectedRows(const SessionFileBuilder &file, int port, const std::optional<RecordingExport::Span> &span,
                     const std::vector<qsizetype> &skippedBlocks = {})
{
    QString rows;
    qsizetype batch = 0;
    // `summaries` gives each block's batch count, and `batch` tracks where that block's batches
    // start in the flat `batches` list.
    for (qsizetype block = 0; block < qsizetype(file.summaries.size()); ++block) {
        const qsizetype batches = qsizetype(file.summaries[std::size_t(block)].batches);
        const bool skipped = std::find(skippedBlocks.begin(), skippedBlocks.end(), block) != skippedBlocks.end();
        for (qsizetype b = batch; b < batch + batches; ++b) {
            const FrameBatch &read = file.batches[std::size_t(b)];
            if (read.port != port || skipped)
                continue;
            const QStringList lines = read.text.split(u'\n', Qt::SkipEmptyParts);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // Arrival times are measured from `builtStart`, the same origin the export uses
                // for spans.
                const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(read.arrivals[std::size_t(i)] - builtStart).count();
                if (span && !span->contains(ns))
                    continue;
                const QString &line = lines[i];
                const qsizetype t = line.indexOf(u'T');
                // Each line is taken as "YY", then the distance, then 'T', then the time and one
                // trailing character. So "YY714T100010E" gives "714" and "100010".
                FrameCsv::appendRow(rows, QStringView(line).sliced(2, t - 2), QStringView(line).sliced(t + 1, line.size() - t - 2));
            }
        }
        // Skipped blocks still advance the offset, so the blocks after them line up with their own
        // batches.
        batch += batches;
    }
    return rows;
}

qint64 nsOf(Stamp stamp)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(stamp - builtStart).count();
}

} // namespace

class TestRecordingExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Resetting after each test as well leaves no recording or setting behind once the last test
    // has run.
    void cleanup() { init(); }
    void equalsTheLiveExport_data();
    void equalsTheLiveExport();
    void span_data();
    void span();
    void damagedFileExportsTheRest_data();
    void damagedFileExportsTheRest();
    void unreadableFileWritesNothing();
    void callingOffLeavesTheFileAsItWas();
};

void TestRecordingExport::init()
{
    TestSupport::resetSettings();
    QDir(SessionFolder::defaultPath()).removeRecursively();
}

void TestRecordingExport::equalsTheLiveExport_data()
{
    QTest::addColumn<bool>("dual");
    QTest::newRow("one port") << false;
    QTest::newRow("two ports") << true;
}

void TestRecordingExport::equalsTheLiveExport()
{
    QFETCH(bool, dual);
    PtyPair device1;
    PtyPair device2;
    QVERIFY(device1.isValid() && device2.isValid());
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    MainWindow w;
    w.show();
    TestSupport::choosePorts(w, device1.slavePath(), device2.slavePath());
    w.dualPortCheck->setChecked(dual);
    w.startStopButton->click();
    QVERIFY(w.isMeasuring);
    // 4000 frames on port 1, plus 3000 on port 2 when both ports are used.
    const QStringList sent1 = send(device1, 4000, 1);
    const QStringList sent2 = dual ? send(device2, 3000, 2) : QStringList();
    // Recording is stopped only once every sent frame has shown up, so the session file holds all
    // of them.
    QTRY_COMPARE_WITH_TIMEOUT(nonEmptyLines(w.rawView1), qint64(sent1.size()), 20000);
    // With one port, `sent2` is empty and the second view must stay at zero lines.
    QTRY_COMPARE_WITH_TIMEOUT(nonEmptyLines(w.rawView2), qint64(sent2.size()), 20000);
    w.startStopButton->click();
    QVERIFY(!w.isMeasuring);
    const QStringList files = sessionFiles();
    QCOMPARE(files.size(), 1);

    for (int port = 1; port <= (dual ? 2 : 1); ++port) {
        // "Save data 1"/"Save data 2", as a user saves them.
        const QString live = tmp.filePath(QStringLiteral("live%1.csv").arg(port));
        {
            // The answerer lives only for this block, so it handles just this save.
            SaveAnswer answer(live);
            (port == 1 ? w.saveData1Button : w.saveData2Button)->click();
            QCOMPARE(answer.dialogs, 1);
        }
        const QString recorded = tmp.filePath(QStringLiteral("recorded%1.csv").arg(port));
        const RecordingExport::Result result = RecordingExport::writeFile(files[0], port, recorded);
        QVERIFY(result.written);
        QCOMPARE(result.rows, qint64((port == 1 ? sent1 : sent2).size()));
        // An export with no damage reports an empty problem string.
        QCOMPARE(result.problem(files[0]), QString());
        const QByteArray liveBytes = readAll(live);
        QVERIFY(liveBytes.startsWith("Distance,Time (mm:ss),Milliseconds,Raw Time (ms)\n"));
        // The frames whose time is out of range come out as a zeroed time row.
        QVERIFY(liveBytes.contains(",00:00,0,0\n"));
        QCOMPARE(readAll(recorded), liveBytes);
    }
}

void TestRecordingExport::span_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("where");
    QTest::newRow("port 1, whole") << 1 << QStringLiteral("whole");
    QTest::newRow("port 2, within a batch to within another") << 2 << QStringLiteral("middle");
    QTest::newRow("port 1, one nanosecond") << 1 << QStringLiteral("one");
    QTest::newRow("port 1, before the first frame") << 1 << QStringLiteral("before");
    QTest::newRow("port 2, after the last frame") << 2 << QStringLiteral("after");
}

void TestRecordingExport::span()
{
    QFETCH(int, port);
    QFETCH(QString, where);
    const SessionFileBuilder file = built(4, true);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("a.tvsession"));
    writeRaw(path, file.bytes);

    // The port's arrival times in nanoseconds, in file order.
    std::vector<qint64> arrivals;
    for (const FrameBatch &read : file.batches) {
        if (read.port == port) {
            for (const Stamp &arrival : read.arrivals)
                arrivals.push_back(nsOf(arrival));
        }
    }
    // For "whole" the span stays default-constructed, and every arrival must be exported.
    RecordingExport::Span span;
    if (where == QLatin1String("middle")) {
        // Both ends sit 1 ns after an arrival, so each boundary falls between frames. The span
        // runs from the frame at one fifth of the list to the frame at three quarters.
        span = {arrivals[arrivals.size() / 5] + 1, arrivals[arrivals.size() * 3 / 4] + 1};
    } else if (where == QLatin1String("one")) {
        // A 1 ns span at the middle arrival. Frames that share that arrival time come along too,
        // hence the check for at least one row.
        span = {arrivals[arrivals.size() / 2], arrivals[arrivals.size() / 2] + 1};
    } else if (where == QLatin1String("before")) {
        // Ends exactly at the first arrival. Zero rows are expected, so a span excludes its end.
        span = {0, arrivals.front()};
    } else if (where == QLatin1String("after")) {
        // Starts 1 ns after the last arrival and lasts one second.
        span = {arrivals.back() + 1, arrivals.back() + 1'000'000'000};
    }
    QString rows;
    // Rows arrive in pieces through the callback; joined together, they must equal the expected
    // text.
    const RecordingExport::Result result = RecordingExport::writeRows(path, port, [&rows](QStringView piece) {
        rows += piece;
        return true;
    }, span);
    const QString expected = expectedRows(file, port, span);
    QCOMPARE(rows, expected);
    // One row for each newline.
    QCOMPARE(result.rows, qint64(expected.count(u'\n')));
    if (where == QLatin1String("whole"))
        QCOMPARE(result.rows, qint64(arrivals.size()));
    else if (where == QLatin1String("middle"))
        QVERIFY(result.rows > 100 && result.rows < qint64(arrivals.size()));
    else if (where == QLatin1String("one"))
        QVERIFY(result.rows >= 1);
    else
        QCOMPARE(result.rows, qint64(0));
}

void TestRecordingExport::damagedFileExportsTheRest_data()
{
    QTest::addColumn<bool>("indexed");
    QTest::newRow("found by reading the blocks") << false;
    QTest::newRow("found once the index's block is read") << true;
}

void TestRecordingExport::damagedFileExportsTheRest()
{
    QFETCH(bool, indexed);
    const SessionFileBuilder file = built(3, indexed);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("a.tvsession"));
    QByteArray bytes = file.bytes;
    // Port 1's second block.
    const qsizetype at = file.blockStarts[2];
    // Flipping bits in one byte inside the block corrupts only that block.
    bytes[at + 60] = char(bytes[at + 60] ^ 0x21);
    writeRaw(path, bytes);

    const QString csv = tmp.filePath(QStringLiteral("out.csv"));
    const RecordingExport::Result result = RecordingExport::writeFile(path, 1, csv);
    QVERIFY(result.readable());
    QVERIFY(result.written);
    // Exactly one damage record, covering the whole corrupted block.
    QCOMPARE(result.damage.size(), std::size_t(1));
    QCOMPARE(result.damage[0].kind, SessionReader::Damage::Kind::CorruptBlock);
    QCOMPARE(result.damage[0].offset, qint64(at));
    QCOMPARE(result.damage[0].size, qint64(file.blockSize(2)));
    QVERIFY2(result.problem(path).contains(QStringLiteral("is damaged at byte %1").arg(at)), qPrintable(result.problem(path)));
    // The expected rows are every port 1 row except those in block 2.
    const QString rows = expectedRows(file, 1, std::nullopt, {2});
    QCOMPARE(readAll(csv), onDisk(FrameCsv::header() + rows));
    QCOMPARE(result.rows, qint64(rows.count(u'\n')));
}

void TestRecordingExport::unreadableFileWritesNothing()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("a.tvsession"));
    // CSV text in place of a session, which the reader must reject as not a session.
    writeRaw(path, "Distance,Time (mm:ss),Milliseconds,Raw Time (ms)\n800,00:01,1,1000\n");
    const QString csv = tmp.filePath(QStringLiteral("out.csv"));
    RecordingExport::Result result = RecordingExport::writeFile(path, 1, csv);
    QCOMPARE(result.status, SessionReader::Status::NotASession);
    QVERIFY(!result.written);
    // No CSV file is created when the input cannot be read.
    QVERIFY(!QFile::exists(csv));
    QVERIFY(result.problem(path).contains(QLatin1String("is not a session file.")));

    // A path that does not exist gives CannotOpen, and still no CSV is written.
    result = RecordingExport::writeFile(tmp.filePath(QStringLiteral("missing.tvsession")), 2, csv);
    QCOMPARE(result.status, SessionReader::Status::CannotOpen);
    QVERIFY(!QFile::exists(csv));
}

void TestRecordingExport::callingOffLeavesTheFileAsItWas()
{
    const SessionFileBuilder file = built(5, true);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("a.tvsession"));
    writeRaw(path, file.bytes);
    const QString csv = tmp.filePath(QStringLiteral("out.csv"));
    // Existing content that calling the export off must leave untouched.
    writeRaw(csv, "before\n");
    QList<double> told;
    // The callback returns false on its third call, which calls the export off.
    const RecordingExport::Result result = RecordingExport::writeFile(path, 2, csv, std::nullopt, [&told](double done) {
        told << done;
        return told.size() < 3;
    });
    QVERIFY(result.cancelled);
    QVERIFY(!result.written);
    QCOMPARE(readAll(csv), QByteArray("before\n"));
    QCOMPARE(told.size(), 3);
    // Progress must grow with each call and stay below 1.0, since the export is stopped before it
    // finishes.
    QVERIFY(told[0] < told[1] && told[1] < told[2] && told[2] < 1.0);
}

QTEST_MAIN(TestRecordingExport)
#include "tst_recordingexport.moc"
