/*
 * Tests the recordings command-line tool by starting it as a separate process over session files
 * built in memory and written to temporary folders. Each test compares the tool's exit code,
 * standard output and standard error with fixed messages or with what the library's own functions
 * produce from the same file. initTestCase writes one clean, indexed recording and one unfinished
 * recording into a shared folder. The other tests either use those two files or write damaged,
 * torn, foreign, empty or later-version variants into a fresh temporary folder of their own. The
 * expected exit codes are 0 for success, 1 for output that cannot be written, 2 for a wrong
 * command line, 3 for a missing recording, 4 for a damaged or empty file and 5 for a file the tool
 * cannot read as a session.
 */
#include "drops/droprecount.h"
#include "drops/intervalreport.h"
#include "rawview/framecsv.h"
#include "recording/sessionfolder.h"
#include "review/intervaltable.h"
#include "review/recordingcatalog.h"
#include "review/recordingexport.h"

#include "sensorstream.h"
#include "sessionfilebuilder.h"
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The command-line tool run as a user runs it, a process of its own, over session files made
// here.

namespace {

using namespace TestFiles;

// Outcome of one run of the tool. exitCode stays -1, and out and err stay empty, when the process
// did not end normally within the time limit, so any test comparing the exit code then fails.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// `environment` entries replace those of the test's own environment.
Run tool(const QStringList &arguments, const QStringList &environment = {}, const QString &outputFile = {})
{
    // The child starts from the test's own environment, and only the listed entries are replaced
    // or added on top of it.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    process.setProcessEnvironment(env);
    // With a file given, standard output goes straight to it (for example /dev/full), so run.out
    // is then empty.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    // TAVLIN_RECORDINGS_TOOL is a compile-time definition that names the program to start.
    process.start(QStringLiteral(TAVLIN_RECORDINGS_TOOL), arguments);
    Run run;
    // One minute at most. A crash or a timeout returns the unset Run rather than partial results.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // Both streams are read only after the process has finished, while QProcess keeps them
    // buffered.
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A recording of both ports, `blocks` rounds of a block each; SensorStream dips by 150 mm
// every 100 frames, so there are drops to count.
SessionFileBuilder built(int blocks, bool indexed, qint64 startedMsUtc = 1'700'000'000'000)
{
    // startedMsUtc becomes the recording's start time. The two fixture files get different start
    // times, which fixes the newest-first order the list command uses.
    SessionFileBuilder file(startedMsUtc);
    SensorStream one(1, 11);
    SensorStream two(2, 12);
    // Each round adds a port-1 block and then a port-2 block, each of 60 reads. Even block indices
    // therefore hold port 1 and odd indices hold port 2; for example, 3 rounds give blocks 0 to 5.
    for (int b = 0; b < blocks; ++b) {
        for (SensorStream *stream : {&one, &two}) {
            std::vector<FrameBatch> reads;
            for (int i = 0; i < 60; ++i)
                reads.push_back(stream->next());
            file.addBlock(reads);
        }
    }
    // Without the index and end, the file looks like a recording that was cut off, which the tool
    // reports as unfinished.
    if (indexed)
        file.addIndexAndEnd();
    return file;
}

// Reference CSV made by the library's export itself: the header, then each piece appended in
// order, with the callback returning true so the export continues. An empty span exports the whole
// recording. The result goes through onDisk so it can be compared with the tool's raw bytes.
QByteArray exported(const QString &path, int port, const std::optional<RecordingExport::Span> &span = {})
{
    QString text = FrameCsv::header();
    RecordingExport::writeRows(path, port, [&text](QStringView piece) {
        text += piece;
        return true;
    }, span);
    return onDisk(text);
}

QString withoutTimeStamp(QString text)
{
    // MultilineOption makes ^ and $ match at each line, so only the whole "Generated:" line is
    // replaced and the rest of the report is left as it is.
    static const QRegularExpression stamp(QStringLiteral("^Generated: [^\\n]*$"), QRegularExpression::MultilineOption);
    // The report's "Generated:" line holds the time of writing, which differs between the
    // reference and the tool's run, so both sides are normalized before they are compared.
    return text.replace(stamp, QStringLiteral("Generated: <now>"));
}

} // namespace

// Fixture shared by all tests: a temporary folder holding the clean and the crashed recording,
// with their builders kept for block offsets and sizes.
class TestRecordingTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void wrongCommandLines_data();
    void wrongCommandLines();
    void listsTheFolder();
    void show_data();
    void show();
    void frames_data();
    void frames();
    void framesOfDamagedOrForeignFiles_data();
    void framesOfDamagedOrForeignFiles();
    void intervals_data();
    void intervals();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void languages_data();
    void languages();

private:
    // Owns the temporary folder, which is removed together with the test object.
    QTemporaryDir dir;
    QString folder;
    QString clean;
    QString crashed;
    // Built when the test object is constructed, before initTestCase writes the bytes. clean has 4
    // rounds with an index and starts 200 s after crashed (3 rounds, no index), so clean is the
    // newer one and becomes number 1.
    SessionFileBuilder cleanFile = built(4, true, 1'700'000'300'000);
    SessionFileBuilder crashedFile = built(3, false, 1'700'000'100'000);
};

// Writes the two fixture files once into "sessions". frames, intervals, outputThatCannotBeWritten
// and languages read them from there.
void TestRecordingTool::initTestCase()
{
    QVERIFY(dir.isValid());
    folder = dir.filePath(QStringLiteral("sessions"));
    QVERIFY(QDir().mkpath(folder));
    clean = QDir(folder).filePath(QStringLiteral("clean.tvsession"));
    crashed = QDir(folder).filePath(QStringLiteral("crashed.tvsession"));
    writeRaw(clean, cleanFile.bytes);
    writeRaw(crashed, crashedFile.bytes);
}

void TestRecordingTool::wrongCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    // x.tvsession is never created. Getting exit 2 rather than 3 for it shows the command line is
    // checked before any recording is looked for.
    const QString f = QStringLiteral("x.tvsession");
    QTest::newRow("nothing") << QStringList{} << QStringLiteral("No command given.");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("play")} << QStringLiteral("Unknown command: play");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("list"), QStringLiteral("--fast")}
                                    << QStringLiteral("Unknown option: --fast");
    QTest::newRow("short option") << QStringList{QStringLiteral("list"), QStringLiteral("-x")}
                                  << QStringLiteral("Unknown option: -x");
    QTest::newRow("sensor 3") << QStringList{QStringLiteral("frames"), f, QStringLiteral("--sensor"), QStringLiteral("3")}
                              << QStringLiteral("The sensor is 1 or 2, not 3.");
    QTest::newRow("sensitivity 0") << QStringList{QStringLiteral("intervals"), f, QStringLiteral("--sensitivity=0")}
                                   << QStringLiteral("from 1 to 100, not 0.");
    QTest::newRow("sensitivity 101") << QStringList{QStringLiteral("intervals"), f, QStringLiteral("--sensitivity"), QStringLiteral("101")}
                                     << QStringLiteral("from 1 to 100, not 101.");
    QTest::newRow("format") << QStringList{QStringLiteral("intervals"), f, QStringLiteral("--format"), QStringLiteral("xml")}
                            << QStringLiteral("The format is report or table, not xml.");
    // Equal --from and --to make an empty span, which is rejected: --from must be strictly
    // smaller.
    QTest::newRow("empty span") << QStringList{QStringLiteral("frames"), f, QStringLiteral("--from=5"), QStringLiteral("--to=5")}
                                << QStringLiteral("--from must come before --to.");
    QTest::newRow("negative time") << QStringList{QStringLiteral("frames"), f, QStringLiteral("--from=-5")}
                                   << QStringLiteral("--from takes milliseconds from the start");
    // Options belong to commands: --sensitivity is valid for intervals but rejected for frames.
    QTest::newRow("option of another command")
        << QStringList{QStringLiteral("frames"), f, QStringLiteral("--sensitivity"), QStringLiteral("20")}
        << QStringLiteral("The option --sensitivity does not go with frames.");
    QTest::newRow("no recording") << QStringList{QStringLiteral("show")} << QStringLiteral("show needs a recording.");
    QTest::newRow("two recordings") << QStringList{QStringLiteral("show"), f, f} << QStringLiteral("Too many arguments: x.tvsession");
    QTest::newRow("value missing") << QStringList{QStringLiteral("frames"), f, QStringLiteral("--output")}
                                   << QStringLiteral("The option --output needs a value.");
    // --help is a switch and takes no value, not even with '='.
    QTest::newRow("value given to a switch") << QStringList{QStringLiteral("--help=yes")}
                                             << QStringLiteral("The option --help takes no value.");
    // Only en and pl are accepted by --language.
    QTest::newRow("language") << QStringList{QStringLiteral("--language"), QStringLiteral("de"), QStringLiteral("list")}
                              << QStringLiteral("Unknown language: de (en or pl)");
}

// Every wrong command line must give exit 2, print nothing on standard output, and write an error
// that starts with the program name and points to --help.
void TestRecordingTool::wrongCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const Run run = tool(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.startsWith(QStringLiteral("tavlin-recordings: ")) && err.contains(says), qPrintable(err));
    QVERIFY(err.contains(QLatin1String("Try \"tavlin-recordings --help\".")));
}

void TestRecordingTool::listsTheFolder()
{
    // Own folder with two recordings and one file that is no recording. Naming a.tvsession
    // "Morning run" fills the Name column.
    QTemporaryDir here;
    QVERIFY(here.isValid());
    writeRaw(here.filePath(QStringLiteral("a.tvsession")), cleanFile.bytes);
    writeRaw(here.filePath(QStringLiteral("b.tvsession")), crashedFile.bytes);
    writeRaw(here.filePath(QStringLiteral("c.tvsession")), "not a recording");
    QVERIFY(RecordingCatalog::rename(here.filePath(QStringLiteral("a.tvsession")), QStringLiteral("Morning run"), nullptr));

    // The default folder is the program's, under XDG_DATA_HOME; --folder points elsewhere.
    const QString data = here.filePath(QStringLiteral("data"));
    // The default folder is tavlin/sessions under XDG_DATA_HOME and holds a single copy of clean.
    QVERIFY(QDir().mkpath(data + QStringLiteral("/tavlin/sessions")));
    QVERIFY(QFile::copy(clean, data + QStringLiteral("/tavlin/sessions/x.tvsession")));
    // The first pass uses --folder, the second relies on the default folder through the
    // environment.
    for (const bool byDefault : {false, true}) {
        const Run run = byDefault ? tool({QStringLiteral("list")}, {QStringLiteral("XDG_DATA_HOME=") + data})
                                  : tool({QStringLiteral("--folder"), here.path(), QStringLiteral("list")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        // Output ends in a newline, so the split leaves an empty last element. It is checked and
        // dropped, and then the header line is checked.
        QStringList lines = QString::fromUtf8(run.out).split(u'\n');
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.takeFirst(), QStringLiteral("#\tStarted\tDuration\tFrames 1\tFrames 2\tState\tSize (bytes)\tName\tFile"));
        // Three rows, for a, b and c. The "data" folder inside here is not listed.
        QCOMPARE(lines.size(), byDefault ? 1 : 3);
        if (byDefault) {
            QVERIFY(lines[0].endsWith(QStringLiteral("\t%1").arg(QDir::toNativeSeparators(data + QStringLiteral("/tavlin/sessions/x.tvsession")))));
            continue;
        }
        // Newest first; a file that is no recording after the rest.
        const RecordingSummary a = RecordingCatalog::summarize(here.filePath(QStringLiteral("a.tvsession")));
        const QStringList first = lines[0].split(u'\t');
        QCOMPARE(first, (QStringList{QStringLiteral("1"),
                                     QLocale::c().toString(a.startedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                     QStringLiteral("00:00:%1.%2").arg(a.spanMs / 1000, 2, 10, QLatin1Char('0')).arg(a.spanMs % 1000, 3, 10, QLatin1Char('0')),
                                     QString::number(a.frames[0]), QString::number(a.frames[1]),
                                     QStringLiteral("ended cleanly"), QString::number(cleanFile.bytes.size()),
                                     QStringLiteral("Morning run"),
                                     QDir::toNativeSeparators(here.filePath(QStringLiteral("a.tvsession")))}));
        // Guards against an empty summary that would make the row comparison trivial.
        QVERIFY(a.frames[0] > 0 && a.spanMs > 1000);
        // b started earlier and has no index, so it comes second as unfinished. c cannot be read,
        // so it comes last and still gets number 3.
        QCOMPARE(lines[1].split(u'\t').at(5), QStringLiteral("unfinished"));
        QCOMPARE(lines[2].split(u'\t').at(5), QStringLiteral("unreadable"));
        QCOMPARE(lines[2].split(u'\t').at(0), QStringLiteral("3"));
    }
}

// kind chooses which file to write, or the number to pass. In out and err, %1 to %3 stand for the
// damage's first byte, last byte and size, filled in by show().
void TestRecordingTool::show_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("clean") << QStringLiteral("clean") << 0
                           << QStringList{QStringLiteral("Ended: cleanly"), QStringLiteral("Damage: none")} << QString();
    // "1" is resolved through the listing, where the newest recording, clean, is first.
    QTest::newRow("by number: 1 is the newest") << QStringLiteral("1") << 0
                                                << QStringList{QStringLiteral("File: %1").arg(QStringLiteral("clean"))} << QString();
    QTest::newRow("cut off") << QStringLiteral("crashed") << 0
                             << QStringList{QStringLiteral("Ended: no: the recording was cut off"), QStringLiteral("Damage: none")}
                             << QString();
    // Damage still prints the summary but ends with exit 4.
    QTest::newRow("damaged") << QStringLiteral("damaged") << 4
                             << QStringList{QStringLiteral("Damage: bytes %1 to %2 (%3 bytes), damaged blocks")}
                             << QStringLiteral("is damaged at byte %1 (%2 bytes): that part was skipped.");
    QTest::newRow("torn") << QStringLiteral("torn") << 4
                          << QStringList{QStringLiteral("Damage: bytes %1 to %2 (%3 bytes), unfinished block at the end")}
                          << QStringLiteral("ends in an unfinished block at byte %1 (%2 bytes)");
    // Exit 5 for files the tool cannot read as a session, with nothing printed on standard output.
    QTest::newRow("foreign") << QStringLiteral("foreign") << 5 << QStringList{} << QStringLiteral("is not a session file.");
    QTest::newRow("later version") << QStringLiteral("later") << 5 << QStringList{}
                                   << QStringLiteral("which this version of the program cannot read.");
    QTest::newRow("empty") << QStringLiteral("empty") << 4 << QStringList{} << QStringLiteral("is empty: it holds no recording.");
    // missing: the path is never written, so the file does not exist.
    QTest::newRow("missing") << QStringLiteral("missing") << 3 << QStringList{} << QStringLiteral("No such recording: ");
    QTest::newRow("no such number") << QStringLiteral("7") << 3 << QStringList{}
                                    << QStringLiteral("There is no recording number 7 in ");
}

void TestRecordingTool::show()
{
    QFETCH(QString, kind);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    QTemporaryDir here;
    QVERIFY(here.isValid());
    QString path = here.filePath(QStringLiteral("%1.tvsession").arg(kind));
    qint64 at = -1;
    qint64 size = -1;
    QByteArray bytes = cleanFile.bytes;
    // Flips bit 0x10 of the byte 50 bytes into block 3. The index stays intact, so the damage
    // shows only when the blocks themselves are read.
    if (kind == QLatin1String("damaged")) {
        // Inside a block of an indexed file: only reading the blocks finds it.
        at = cleanFile.blockStarts[3];
        size = cleanFile.blockSize(3);
        bytes[qsizetype(at + 50)] = char(bytes[qsizetype(at + 50)] ^ 0x10);
    } else if (kind == QLatin1String("torn")) {
        // Keeps 77 bytes of crashed's last block (index 5 of six), leaving an unfinished block at
        // the end. If that block starts at byte 5000, the file is 5077 bytes long and the tool
        // reports "bytes 5000 to 5076 (77 bytes)".
        at = crashedFile.blockStarts[5];
        size = 77;
        bytes = crashedFile.bytes.left(qsizetype(at + size));
    } else if (kind == QLatin1String("crashed")) {
        bytes = crashedFile.bytes;
    } else if (kind == QLatin1String("foreign")) {
        bytes = "sensor,time,interval_ms\n";
    } else if (kind == QLatin1String("later")) {
        // A header whose version is one above the current one, with no blocks after it.
        bytes = SessionFileBuilder(1'700'000'000'000, SessionHeader::currentVersion + 1).bytes;
    } else if (kind == QLatin1String("empty")) {
        // A file of zero bytes.
        bytes.clear();
    }
    QStringList arguments{QStringLiteral("--folder"), here.path(), QStringLiteral("show")};
    // For a number, both fixture files are written and the number is passed. path is set to clean
    // because number 1 must resolve to it.
    if (kind == QLatin1String("1") || kind == QLatin1String("7")) {
        writeRaw(here.filePath(QStringLiteral("clean.tvsession")), cleanFile.bytes);
        writeRaw(here.filePath(QStringLiteral("crashed.tvsession")), crashedFile.bytes);
        arguments << kind;
        path = here.filePath(QStringLiteral("clean.tvsession"));
    } else {
        if (kind != QLatin1String("missing"))
            writeRaw(path, bytes);
        arguments << path;
    }

    const Run run = tool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    const QString printed = QString::fromUtf8(run.out);
    const QString said = QString::fromUtf8(run.err);
    // Each expected line is a copy, so its placeholders can be filled without changing the fetched
    // data.
    for (QString line : std::as_const(out)) {
        if (line.contains(QLatin1String("%3")))
            line = line.arg(at).arg(at + size - 1).arg(size);
        // The "File: clean" placeholder becomes the native path of the file actually shown.
        line.replace(QStringLiteral("File: clean"), QStringLiteral("File: ") + QDir::toNativeSeparators(path));
        // Each expected line must appear whole, ending in its newline.
        QVERIFY2(printed.contains(line + u'\n'), qPrintable(printed));
    }
    // Exits 0 and 4 still print a summary. Frame counts and size are checked against the library's
    // summary and the file's real size only when lines were expected, so the empty file, with no
    // lines and exit 4, is skipped.
    if (exitCode == 0 || exitCode == 4) {
        if (!out.isEmpty()) {
            const RecordingSummary summary = RecordingCatalog::summarize(path);
            QVERIFY2(printed.contains(QStringLiteral("Frames, sensor 1: %1\n").arg(summary.frames[0])), qPrintable(printed));
            QVERIFY(printed.contains(QStringLiteral("Frames, sensor 2: %1\n").arg(summary.frames[1])));
            QVERIFY(printed.contains(QStringLiteral("Size: %1 bytes\n").arg(QFileInfo(path).size())));
        }
    } else {
        // Missing, unknown-number, foreign and later-version files print nothing on standard
        // output.
        QCOMPARE(run.out, QByteArray());
    }
    if (err.isEmpty()) {
        QCOMPARE(run.err, QByteArray());
    } else {
        QString expected = err;
        // Only the damaged and torn rows have placeholders, filled with the damage's offset and
        // size.
        if (expected.contains(QLatin1String("%2")))
            expected = expected.arg(at).arg(size);
        QVERIFY2(said.startsWith(QStringLiteral("tavlin-recordings: ")) && said.contains(expected), qPrintable(said));
    }
}

void TestRecordingTool::frames_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("port");
    QTest::addColumn<qint64>("fromMs");
    QTest::addColumn<qint64>("toMs");
    // -1 stands for an option not given. Times are in milliseconds, as the tool takes them.
    QTest::newRow("sensor 1 by default") << QStringList{} << 1 << qint64(-1) << qint64(-1);
    QTest::newRow("sensor 2") << QStringList{QStringLiteral("--sensor"), QStringLiteral("2")} << 2 << qint64(-1) << qint64(-1);
    QTest::newRow("a span") << QStringList{QStringLiteral("--from"), QStringLiteral("11000"), QStringLiteral("--to=13000")}
                            << 1 << qint64(11000) << qint64(13000);
    QTest::newRow("from a time on") << QStringList{QStringLiteral("--sensor=2"), QStringLiteral("--from=12345")}
                                    << 2 << qint64(12345) << qint64(-1);
}

void TestRecordingTool::frames()
{
    QFETCH(QStringList, options);
    QFETCH(int, port);
    QFETCH(qint64, fromMs);
    QFETCH(qint64, toMs);
    // The library takes nanoseconds, so 11000 ms becomes 11'000'000'000 ns. A side that is not
    // given keeps the Span's default.
    std::optional<RecordingExport::Span> span;
    if (fromMs >= 0 || toMs >= 0) {
        span = RecordingExport::Span();
        if (fromMs >= 0)
            span->fromNs = fromMs * 1'000'000;
        if (toMs >= 0)
            span->toNs = toMs * 1'000'000;
    }
    QTemporaryDir here;
    QVERIFY(here.isValid());
    // As the program's own export writes it (which equals "Save data": tst_recordingexport).
    const QByteArray expected = exported(clean, port, span);
    // Newlines minus the header line's own newline.
    const qsizetype rows = expected.count('\n') - 1;
    // Makes sure the comparison covers a real amount of data: over 1000 rows for a whole
    // recording, over 100 for a span.
    QVERIFY(rows > (span ? 100 : 1000));

    // To standard output, and to a file.
    Run run = tool(QStringList{QStringLiteral("frames"), clean} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, expected);
    const QString file = here.filePath(QStringLiteral("frames.csv"));
    // The output file already holds other text, so a byte-for-byte match shows --output replaces
    // the file rather than appending to it.
    writeRaw(file, "an older export\n");
    run = tool(QStringList{QStringLiteral("frames"), clean, QStringLiteral("--output"), file} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(readAll(file), expected);
}

void TestRecordingTool::framesOfDamagedOrForeignFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("damaged, to standard output") << QStringLiteral("damaged") << false << 4;
    QTest::newRow("damaged, to a file") << QStringLiteral("damaged") << true << 4;
    QTest::newRow("foreign, to standard output") << QStringLiteral("foreign") << false << 5;
    QTest::newRow("foreign, to a file") << QStringLiteral("foreign") << true << 5;
    QTest::newRow("missing, to a file") << QStringLiteral("missing") << true << 3;
}

void TestRecordingTool::framesOfDamagedOrForeignFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, toFile);
    QFETCH(int, exitCode);
    QTemporaryDir here;
    QVERIFY(here.isValid());
    const QString path = here.filePath(QStringLiteral("a.tvsession"));
    // Block 2 holds port 1, the sensor that frames exports by default, so the damage falls inside
    // the exported data.
    const qsizetype at = cleanFile.blockStarts[2];
    if (kind == QLatin1String("damaged")) {
        QByteArray bytes = cleanFile.bytes;
        bytes[at + 50] = char(bytes[at + 50] ^ 0x10);
        writeRaw(path, bytes);
    } else if (kind == QLatin1String("foreign")) {
        // Text that resembles a CSV export but is no session file.
        writeRaw(path, "Distance,Time (mm:ss),Milliseconds,Raw Time (ms)\n800,00:01,1,1000\n");
    }
    const QString file = here.filePath(QStringLiteral("frames.csv"));
    QStringList arguments{QStringLiteral("frames"), path};
    if (toFile)
        arguments << QStringLiteral("--output") << file;
    const Run run = tool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Output is compared wherever it went: the --output file or standard output.
    const QByteArray written = toFile ? readAll(file) : run.out;
    const QString said = QString::fromUtf8(run.err);
    if (kind == QLatin1String("damaged")) {
        // The rest, and where the damage is.
        QCOMPARE(written, exported(path, 1));
        QVERIFY(written.count('\n') > 500);
        QVERIFY2(said.contains(QStringLiteral("is damaged at byte %1 (%2 bytes)").arg(at).arg(cleanFile.blockSize(2))),
                 qPrintable(said));
    } else {
        // Nothing at all.
        QVERIFY(toFile ? !QFile::exists(file) : run.out.isEmpty());
        QVERIFY2(said.contains(kind == QLatin1String("foreign") ? QStringLiteral("is not a session file.")
                                                                  : QStringLiteral("No such recording")),
                 qPrintable(said));
    }
}

void TestRecordingTool::intervals_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<qint32>("sensitivity");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("sensor");
    // sensor 0, used only by a table row, stands for both sensors. The defaults are sensor 1 and
    // sensitivity 50.
    QTest::newRow("report, defaults") << QStringList{} << qint32(50) << false << 1;
    QTest::newRow("report, sensor 2") << QStringList{QStringLiteral("--sensor=2"), QStringLiteral("--sensitivity=100")}
                                      << qint32(100) << false << 2;
    QTest::newRow("table, both sensors") << QStringList{QStringLiteral("--format"), QStringLiteral("table")}
                                         << qint32(50) << true << 0;
    QTest::newRow("table, sensor 2") << QStringList{QStringLiteral("--format=table"), QStringLiteral("--sensor"), QStringLiteral("2"),
                                                    QStringLiteral("--sensitivity"), QStringLiteral("7")}
                                     << qint32(7) << true << 2;
}

void TestRecordingTool::intervals()
{
    QFETCH(QStringList, options);
    QFETCH(qint32, sensitivity);
    QFETCH(bool, table);
    QFETCH(int, sensor);
    // Reference drops counted by the library itself, with the same sensitivity as the row.
    const DropRecount::Result counted = DropRecount(sensitivity).run(clean);
    // Both sensors must have several drops, so an empty report cannot pass by matching an empty
    // reference.
    QVERIFY(counted.dropCount(1) > 5 && counted.dropCount(2) > 5);
    const QString expected = table ? IntervalTable::format(counted.events, sensor)
                                   : IntervalReport::format(counted.reportHeader(sensor, QDateTime::currentDateTime()),
                                                            counted.events, QLocale::c());

    QTemporaryDir here;
    QVERIFY(here.isValid());
    const QString file = here.filePath(QStringLiteral("intervals.csv"));
    // Standard output first, then the --output file, both compared with the same reference.
    for (const bool toFile : {false, true}) {
        QStringList arguments = QStringList{QStringLiteral("intervals"), clean} + options;
        if (toFile)
            arguments << QStringLiteral("--output") << file;
        const Run run = tool(arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QByteArray());
        const QString written = QString::fromUtf8(toFile ? readAll(file) : run.out);
        // Tables are compared exactly. Reports are compared after their Generated line has been
        // normalized on both sides.
        QCOMPARE(table ? written : withoutTimeStamp(written),
                 QString::fromUtf8(onDisk(table ? expected : withoutTimeStamp(expected))));
    }
}

void TestRecordingTool::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("says");
    // No such folder exists, so opening the file for writing fails.
    const QString nowhere = QStringLiteral("/nonexistent-folder/out.csv");
    QTest::newRow("frames, to a file in no folder")
        << QStringList{QStringLiteral("frames"), QStringLiteral("clean"), QStringLiteral("--output"), nowhere} << false
        << QStringLiteral("Cannot write file %1:\n").arg(QDir::toNativeSeparators(nowhere));
    QTest::newRow("intervals, to a file in no folder")
        << QStringList{QStringLiteral("intervals"), QStringLiteral("clean"), QStringLiteral("--output"), nowhere} << false
        << QStringLiteral("Cannot write file %1:\n").arg(QDir::toNativeSeparators(nowhere));
#ifdef Q_OS_LINUX
    QTest::newRow("frames, to a full device") << QStringList{QStringLiteral("frames"), QStringLiteral("clean")} << true
                                              << QStringLiteral("Cannot write to the standard output.");
    QTest::newRow("list, to a full device") << QStringList{QStringLiteral("list")} << true
                                            << QStringLiteral("Cannot write to the standard output.");
#endif
}

void TestRecordingTool::outputThatCannotBeWritten()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, full);
    QFETCH(QString, says);
    // Each "clean" placeholder becomes the fixture path. This runs before --folder is prepended,
    // so the folder path itself is left untouched.
    arguments.replaceInStrings(QStringLiteral("clean"), clean);
    // --folder points at the shared folder, so list has rows to write.
    const Run run = tool(QStringList{QStringLiteral("--folder"), folder} + arguments, {},
                         full ? QStringLiteral("/dev/full") : QString());
    // Any failure to write output ends with exit 1.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(says), run.err.constData());
}

void TestRecordingTool::languages_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("polish");
    // An empty LC_ALL with LANGUAGE=pl over an English LANG selects Polish. --language overrides
    // the environment in both directions.
    QTest::newRow("English system") << QStringList{QStringLiteral("LC_ALL=en_US.UTF-8")} << QStringList{} << false;
    QTest::newRow("Polish system") << QStringList{QStringLiteral("LC_ALL=pl_PL.UTF-8")} << QStringList{} << true;
    QTest::newRow("Polish by LANGUAGE") << QStringList{QStringLiteral("LC_ALL="), QStringLiteral("LANG=en_GB.UTF-8"), QStringLiteral("LANGUAGE=pl")}
                                        << QStringList{} << true;
    QTest::newRow("English system, --language pl") << QStringList{QStringLiteral("LC_ALL=en_US.UTF-8")}
                                                   << QStringList{QStringLiteral("--language"), QStringLiteral("pl")} << true;
    QTest::newRow("Polish system, --language=en") << QStringList{QStringLiteral("LC_ALL=pl_PL.UTF-8")}
                                                  << QStringList{QStringLiteral("--language=en")} << false;
}

void TestRecordingTool::languages()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, options);
    QFETCH(bool, polish);
    // Messages and titles follow the language; the files' contents do not (but the frames'
    // header, which is the program's own in each language).
    Run run = tool(options + QStringList{QStringLiteral("show"), QStringLiteral("nothing-here")}, environment);
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(QString::fromUtf8(run.err), polish ? QStringLiteral("tavlin-recordings: Nie ma takiego nagrania: nothing-here\n")
                                                : QStringLiteral("tavlin-recordings: No such recording: nothing-here\n"));
    // The summary's titles follow the language as well.
    run = tool(options + QStringList{QStringLiteral("show"), clean}, environment);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QString::fromUtf8(run.out).contains(polish ? QStringLiteral("Zakończone: poprawnie\n") : QStringLiteral("Ended: cleanly\n")));

    // The table is the same everywhere.
    run = tool(options + QStringList{QStringLiteral("intervals"), clean, QStringLiteral("--format=table")}, environment);
    QCOMPARE(run.exitCode, 0);
    // The table must match the library's output with the default sensitivity of 50, whatever the
    // language.
    QCOMPARE(run.out, onDisk(IntervalTable::format(DropRecount(50).run(clean).events)));
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestRecordingTool)
#include "tst_recordingtool.moc"
