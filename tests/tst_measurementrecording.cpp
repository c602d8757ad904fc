#include "common/appsettings.h"
#include "rawview/framecsv.h"
#include "frames/frameparser.h"
#include "mainwindow/mainwindow.h"
#include "ptypair.h"
#include "recording/sessionfolder.h"
#include "recording/sessionreader.h"
#include "smallfilesystem.h"
#include "drops/droprecount.h"
#include "mainwindow/appmenu.h"
#include "modalanswer.h"
#include "recordings/recordingswindow.h"
#include "recordings/traceview.h"
#include "testfiles.h"
#include "stoppers/stopperswindow.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTreeWidget>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <atomic>
#include <thread>

#include <unistd.h>

namespace {

using TestSupport::choosePorts;

// The session files of the folder measurements record into, oldest first.
QStringList sessionFiles()
{
    const QDir folder(SessionFolder::defaultPath());
    QStringList files;
    for (const QString &name : folder.entryList({QStringLiteral("*.tvsession")}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    return files;
}

// The frames of a view, without the empty lines between batches.
QStringList framesOf(const FrameLog &view)
{
    QStringList frames;
    view.forEachLine([&frames](QStringView line) {
        if (!line.isEmpty())
            frames << line.toString();
        return true;
    });
    return frames;
}

// Sends `count` frames in writes of up to 50, as a sensor would; `scattered` distances and times
// compress poorly, so that they take room on the disk.
QStringList send(const PtyPair &device, int count, qsizetype first = 0, bool scattered = false)
{
    QStringList sent;
    QByteArray bytes;
    QRandomGenerator random(quint32(first + 1));
    for (qsizetype i = first; i < first + count; ++i) {
        const QString frame = scattered ? QStringLiteral("YY%1T%2E").arg(random.bounded(10000)).arg(random.bounded(1 << 30))
                                        : QStringLiteral("YY%1T%2E").arg(1000 + (i * 7) % 300).arg(i * 5);
        sent << frame;
        bytes += frame.toLatin1() + "\r\n";
        if ((i + 1) % 50 == 0 || i + 1 == first + count) {
            if (!device.write(bytes))
                return {};
            bytes.clear();
        }
    }
    return sent;
}

// The intervals an interval log shows, in ms.
QList<qint64> loggedIntervals(const QTextEdit *log)
{
    static const QRegularExpression line(QStringLiteral("^Drop interval: (\\d+)\\.(\\d{3})s$"));
    QList<qint64> intervals;
    for (const QString &text : log->toPlainText().split(u'\n')) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            intervals << m.captured(1).toLongLong() * 1000 + m.captured(2).toLongLong();
    }
    return intervals;
}

// A data folder so deep that the session folder in it can just be made, but no file in that
// folder can be named: its path would be longer than the system takes.
QString dataHomeTooDeepForFiles(const QString &base)
{
    const long pathMax = ::pathconf(QFile::encodeName(base).constData(), _PC_PATH_MAX);
    qputenv("XDG_DATA_HOME", QFile::encodeName(base));
    const qsizetype tail = SessionFolder::defaultPath().size() - base.size();
    // The folder's path 16 short of the limit: a session file's name takes more than 30.
    const qsizetype wanted = qsizetype(pathMax) - 16 - tail;
    QString home = base;
    while (wanted - home.size() > 201)
        home += u'/' + QString(200, u'd');
    if (wanted - home.size() >= 2)
        home += u'/' + QString(wanted - home.size() - 1, u'd');
    else
        home += QString(wanted - home.size(), u'd');
    return home;
}

} // namespace

class TestMeasurementRecording : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void recordsWhatTheViewsHold_data();
    void recordsWhatTheViewsHold();
    void failureLeavesTheMeasurementRunning_data();
    void failureLeavesTheMeasurementRunning();
    void longMeasurementLetsGoOfItsText();
    void eachFrameReadOnce();
    void liveDropsCountedAgain_data();
    void liveDropsCountedAgain();
    void countedAgainAfterQuickRestart();
    void runningRecordingListedWhileRecorded_data();
    void runningRecordingListedWhileRecorded();
};

void TestMeasurementRecording::init()
{
    TestSupport::resetSettings();
    QDir(SessionFolder::defaultPath()).removeRecursively();
    QFile::remove(SessionFolder::defaultPath());
}

void TestMeasurementRecording::cleanup()
{
    init();
}

void TestMeasurementRecording::recordsWhatTheViewsHold_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<bool>("record");

    QTest::newRow("one port") << false << true;
    QTest::newRow("two ports") << true << true;
    QTest::newRow("recording turned off") << true << false;
}

void TestMeasurementRecording::recordsWhatTheViewsHold()
{
    QFETCH(bool, dual);
    QFETCH(bool, record);

    PtyPair device1;
    PtyPair device2;
    QVERIFY(device1.isValid() && device2.isValid());
    AppSettings::setRecordMeasurements(record);
    MainWindow w;
    w.show();
    choosePorts(w, device1.slavePath(), device2.slavePath());
    w.dualPortCheck->setChecked(dual);
    // Two measurements: each has a file of its own, and the views hold both.
    for (int measurement = 0; measurement < 2; ++measurement) {
        const QStringList views1 = framesOf(w.rawView1);
        const QStringList views2 = framesOf(w.rawView2);
        w.startStopButton->click();
        QVERIFY(w.isMeasuring);
        const QStringList sent1 = send(device1, 3000, measurement * 3000);
        const QStringList sent2 = dual ? send(device2, 2000, measurement * 2000) : QStringList();
        QTRY_COMPARE_WITH_TIMEOUT(framesOf(w.rawView1), views1 + sent1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(framesOf(w.rawView2), views2 + sent2, 20000);
        w.startStopButton->click();
        QVERIFY(!w.isMeasuring);
    }

    const QStringList files = sessionFiles();
    if (!record) {
        QVERIFY2(files.isEmpty(), qPrintable(files.join(u' ')));
        return;
    }
    QCOMPARE(files.size(), 2);
    FrameLog replay1;
    FrameLog replay2;
    for (const QString &path : files) {
        QVERIFY(SessionFolder::endedCleanly(path));
        QVERIFY(!SessionFolder::inUse(path));
        SessionReader reader(path);
        QCOMPARE(reader.read([&](const FrameBatch &batch) {
            (batch.port == 1 ? replay1 : replay2).appendBatch(batch.text);
            // Every frame with its arrival and its sensor time.
            const qsizetype lines = FrameBatch::lineCount(batch.text);
            if (qsizetype(batch.arrivals.size()) != lines || batch.readings.size() != lines)
                return false;
            for (qsizetype i = 1; i < lines; ++i) {
                if (batch.arrivals[std::size_t(i)] < batch.arrivals[std::size_t(i - 1)])
                    return false;
            }
            return true;
        }), SessionReader::Status::Ok);
        QVERIFY(reader.damage().empty());
        QVERIFY(reader.endedCleanly());
    }
    // Batch for batch what the views were given.
    QCOMPARE(replay1.toPlainText(), w.rawView1.toPlainText());
    QCOMPARE(replay2.toPlainText(), w.rawView2.toPlainText());
    QVERIFY(SessionFolder().unfinished().empty());
}

void TestMeasurementRecording::failureLeavesTheMeasurementRunning_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder cannot be made") << QStringLiteral("folder") << QStringLiteral("cannot make the folder");
    QTest::newRow("file removed") << QStringLiteral("removed") << QStringLiteral("No such file or directory");
    QTest::newRow("disk full") << QStringLiteral("full") << QStringLiteral("No space left on device");
}

void TestMeasurementRecording::failureLeavesTheMeasurementRunning()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);

    const QString folder = SessionFolder::defaultPath();
    std::unique_ptr<SmallFileSystem> small;
    if (fault == QLatin1String("folder")) {
        // A file where the folder should be.
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (fault == QLatin1String("full")) {
#ifdef Q_OS_LINUX
        QVERIFY(QDir().mkpath(folder));
        small = std::make_unique<SmallFileSystem>(folder, 64);
        if (!small->isMounted())
            QSKIP("Mounting a small file system needs root");
#else
        QSKIP("Needs a small file system of its own");
#endif
    }

    PtyPair device;
    QVERIFY(device.isValid());
    MainWindow w;
    w.show();
    choosePorts(w, device.slavePath());
    QStringList news;
    connect(w.statusBar(), &QStatusBar::messageChanged, this, [&news](const QString &text) {
        if (text.contains(QLatin1String("Recording stopped")))
            news << text;
    });
    w.startStopButton->click();
    QVERIFY(w.isMeasuring);

    QStringList sent = send(device, 2000, 0, true);
    QTRY_COMPARE_WITH_TIMEOUT(framesOf(w.rawView1), sent, 20000);
    if (fault == QLatin1String("removed")) {
        QTRY_VERIFY(!sessionFiles().isEmpty() && QFileInfo(sessionFiles().constFirst()).size() > 1000);
        QVERIFY(QFile::remove(sessionFiles().constFirst()));
    }
    // Enough to fill the small file system several times over, in steps, so that the
    // recording meets the fault while frames keep coming.
    for (int step = 1; step <= 10 && news.isEmpty(); ++step) {
        sent += send(device, 8000, sent.size(), true);
        QTRY_COMPARE_WITH_TIMEOUT(framesOf(w.rawView1).size(), sent.size(), 20000);
        QTest::qWait(600);
    }
    QTRY_COMPARE_WITH_TIMEOUT(news.size(), 1, 5000);
    QVERIFY2(news.constFirst().startsWith(QLatin1String("Recording stopped: ") + reason),
             qPrintable(news.constFirst()));
    QVERIFY(w.statusBar()->isVisible());

    // The measurement goes on, and nothing of it is lost; the news is not repeated.
    QVERIFY(w.isMeasuring);
    sent += send(device, 3000, sent.size(), true);
    QTRY_COMPARE_WITH_TIMEOUT(framesOf(w.rawView1), sent, 20000);
    QTest::qWait(1200);
    QCOMPARE(news.size(), 1);
    QCOMPARE(w.statusBar()->currentMessage(), news.constFirst());
    w.startStopButton->click();
    QCOMPARE(framesOf(w.rawView1), sent);
    // A recording that failed is no crash to offer at the next start.
    if (fault != QLatin1String("folder"))
        QVERIFY(SessionFolder().unfinished().empty());
    // The next measurement starts without the old news.
    w.startStopButton->click();
    QVERIFY(!w.statusBar()->currentMessage().startsWith(QLatin1String("Recording stopped: ") + reason)
            || fault == QLatin1String("folder"));
    w.startStopButton->click();
}

void TestMeasurementRecording::longMeasurementLetsGoOfItsText()
{
    PtyPair device;
    QVERIFY(device.isValid());
    MainWindow w;
    w.show();
    choosePorts(w, device.slavePath());
    w.startStopButton->click();
    QVERIFY(w.isMeasuring);
    QStringList sent;
    // Megabytes, sent in steps so that the recording keeps up.
    while (w.rawView1.length() < 6 * 1024 * 1024) {
        sent += send(device, 20000, sent.size());
        QTRY_COMPARE_WITH_TIMEOUT(framesOf(w.rawView1).size(), sent.size(), 30000);
    }
    QTest::qWait(1200);
    sent += send(device, 10, sent.size());
    QTRY_COMPARE_WITH_TIMEOUT(framesOf(w.rawView1).size(), sent.size(), 30000);
    w.startStopButton->click();
    QVERIFY2(w.rawView1.heldLength() < w.rawView1.length() / 2,
             qPrintable(QStringLiteral("%1 of %2 held").arg(w.rawView1.heldLength()).arg(w.rawView1.length())));
    QCOMPARE(framesOf(w.rawView1), sent);
    // The data export's rows, most of them read back from the file, are those of the frames sent.
    QString expected;
    for (const QString &frame : std::as_const(sent)) {
        const qsizetype t = frame.indexOf(u'T');
        FrameCsv::appendRow(expected, QStringView(frame).sliced(2, t - 2),
                            QStringView(frame).sliced(t + 1, frame.size() - t - 2));
    }
    QString rows;
    const qint64 count = FrameCsv::writeRows(w.rawView1, QRegularExpression(FrameParser::parsePatternText()),
                                             [&rows](QStringView piece) {
                                                 rows += piece;
                                                 return true;
                                             });
    QCOMPARE(count, sent.size());
    QVERIFY(rows == expected);
}

// The reader thread reads each frame as it cuts it; the recording, the raw views, the panels,
// the graph and drop detection all take those numbers.
void TestMeasurementRecording::eachFrameReadOnce()
{
    PtyPair device1;
    PtyPair device2;
    QVERIFY(device1.isValid() && device2.isValid());
    MainWindow w;
    w.show();
    choosePorts(w, device1.slavePath(), device2.slavePath());
    w.dualPortCheck->setChecked(true);
    w.openGraphWindow();
    const qint64 before = FrameParser::framesRead();
    w.stoppersButton->click();
    QVERIFY(w.isMeasuring);
    QVERIFY(w.stoppersWindow);
    const QStringList sent1 = send(device1, 4000);
    const QStringList sent2 = send(device2, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(framesOf(w.rawView1), sent1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(framesOf(w.rawView2), sent2, 20000);
    w.startStopButton->click();
    QVERIFY(!w.isMeasuring);
    QCOMPARE(FrameParser::framesRead() - before, qint64(sent1.size() + sent2.size()));
    // And all of them were recorded.
    const QStringList files = sessionFiles();
    QCOMPARE(files.size(), 1);
    SessionReader reader(files.first());
    QCOMPARE(reader.read(), SessionReader::Status::Ok);
    QCOMPARE(reader.frames(), qint64(sent1.size() + sent2.size()));
}

void TestMeasurementRecording::liveDropsCountedAgain_data()
{
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<bool>("sameAsLive");

    QTest::newRow("the live sensitivity") << int(DropDetector::defaultSensitivity) << true;
    QTest::newRow("only the deep dips") << 150 << false;
}

void TestMeasurementRecording::liveDropsCountedAgain()
{
    QFETCH(int, sensitivity);
    QFETCH(bool, sameAsLive);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());

    // 200 frames a second of the sensor's time, written ten at a time as they are due; a dip
    // every 100 frames, 100 mm deep and every third one 200 mm.
    PtyPair device;
    QVERIFY(device.isValid());
    MainWindow w;
    w.show();
    choosePorts(w, device.slavePath());
    w.stoppersButton->click();
    QVERIFY(w.isMeasuring);
    QVERIFY(w.stoppersWindow);
    int deepDips = 0;
    int dips = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 1600; frame += 10) {
        QByteArray bytes;
        for (int i = frame; i < frame + 10; ++i) {
            int distance = 1500;
            if (i % 100 == 99) {
                const bool deep = (i / 100) % 3 == 2;
                distance -= deep ? 200 : 100;
                ++dips;
                deepDips += deep ? 1 : 0;
            }
            bytes += "YY" + QByteArray::number(distance) + 'T' + QByteArray::number(90000 + i * 5) + "E\r\n";
        }
        QVERIFY(device.write(bytes));
        std::this_thread::sleep_until(start + std::chrono::milliseconds((frame + 10) * 5));
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(w.rawView1.toPlainText().count(u'E'), 1600, 10000);
    QCOMPARE(w.stoppersWindow->dropCount1(), dips);
    w.startStopButton->click();
    QVERIFY(!w.isMeasuring);

    const QStringList files = sessionFiles();
    QCOMPARE(files.size(), 1);
    const DropRecount::Result again = DropRecount(sensitivity).run(files.constFirst());
    QVERIFY2(again.problem().isEmpty(), qPrintable(again.problem()));
    QCOMPARE(again.frames, 1600);
    if (sameAsLive) {
        QCOMPARE(again.dropCount(1), w.stoppersWindow->dropCount1());
        QCOMPARE(again.intervals(1), loggedIntervals(w.stoppersWindow->intervalLog1));
    } else {
        QCOMPARE(again.dropCount(1), deepDips);
        QVERIFY(again.dropCount(1) < w.stoppersWindow->dropCount1());
        // Three dips apart, as the sensor made them: 1.5 s of its time.
        for (const qint64 interval : again.intervals(1))
            QVERIFY2(qAbs(interval - 1500) <= 50, qPrintable(QString::number(interval)));
    }

    // The recordings window, from the menu's last entry, counts the same at the live sensitivity
    // (one of the window's range, which is the live window's).
    if (!sameAsLive)
        return;
    QCOMPARE(w.appMenu->menu->actions().constLast(), w.appMenu->recordingsAction);
    w.appMenu->recordingsAction->trigger();
    RecordingsWindow *r = w.recordingsWindow;
    QVERIFY(r);
    QVERIFY(r->isVisible());
    QCOMPARE(r->selectedPath(), files.constFirst());
    QCOMPARE(r->sensitivitySlider->value(), int(DropDetector::defaultSensitivity));
    r->sensitivitySlider->setValue(sensitivity);
    QVERIFY(r->isCounting() || r->result());
    QTRY_VERIFY_WITH_TIMEOUT(!r->isCounting() && r->result(), 20000);
    QCOMPARE(r->result()->sensitivity, sensitivity);
    QCOMPARE(r->result()->events, again.events);
    QCOMPARE(r->dropCountLabel1->text(), QStringLiteral("Drops: %1").arg(again.dropCount(1)));
    QCOMPARE(r->result()->intervals(1), loggedIntervals(w.stoppersWindow->intervalLog1));

    // Its frame export equals the live data export of the same frames, byte for byte.
    const QString live = tmp.filePath(QStringLiteral("live.csv"));
    const QString recorded = tmp.filePath(QStringLiteral("recorded.csv"));
    QStringList said;
    {
        ModalAnswer answerer([&live, &said](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(nameEdit);
                nameEdit->setText(live);
                // What the dialog's Save button does.
                static_cast<QDialog *>(dialog)->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                said << box->windowTitle();
                box->button(QMessageBox::Ok)->click();
            } else {
                modal->close();
            }
        });
        w.saveSensorData(1);
        QCOMPARE(said, QStringList{QStringLiteral("Success")});
    }
    r->setSaveFileNameProvider([&recorded](QWidget *, const QString &, const QString &, const QString &) {
        return recorded;
    });
    {
        ModalAnswer answerer;
        QVERIFY(r->saveFrames(1, false));
        QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Success")});
    }
    const QByteArray liveBytes = TestFiles::readAll(live);
    QCOMPARE(liveBytes.count('\n'), 1601);
    QCOMPARE(TestFiles::readAll(recorded), liveBytes);

    // The stretch the trace shows: the rows of the frames within it, in the same form.
    r->traceView->show(r->traceView->viewport().length() / 4, r->traceView->viewport().length() / 2);
    {
        ModalAnswer answerer;
        QVERIFY(r->saveFrames(1, true));
    }
    const QByteArray stretch = TestFiles::readAll(recorded);
    const QByteArray header = liveBytes.left(liveBytes.indexOf('\n') + 1);
    QVERIFY(stretch.startsWith(header));
    const QByteArray rows = stretch.mid(header.size());
    QVERIFY2(rows.count('\n') > 300 && rows.count('\n') < 500, qPrintable(QString::number(rows.count('\n'))));
    QVERIFY(liveBytes.contains(rows));
}

// Stopped and started again within a second while the sensor keeps sending: the second
// measurement's recording, counted again at the live sensitivity, gives exactly what live
// detection counted in it, from its first drop on.
void TestMeasurementRecording::countedAgainAfterQuickRestart()
{
    PtyPair device;
    QVERIFY(device.isValid());
    MainWindow w;
    w.show();
    choosePorts(w, device.slavePath());
    w.stoppersButton->click();
    QVERIFY(w.isMeasuring);
    QVERIFY(w.stoppersWindow);

    // 200 frames a second of the sensor's time, written ten at a time as they are due, a dip
    // every 100 frames (every 500 ms). The writes go on while the port is closed.
    std::atomic<bool> sending{true};
    std::atomic<qint64> nextTime{0};
    std::thread sensor([&device, &sending, &nextTime] {
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; sending.load(); frame += 10) {
            QByteArray bytes;
            for (int i = frame; i < frame + 10; ++i) {
                const int distance = i % 100 == 99 ? 1400 : 1500;
                bytes += "YY" + QByteArray::number(distance) + 'T' + QByteArray::number(90000 + i * 5) + "E\r\n";
            }
            device.write(bytes);
            nextTime.store(90000 + (frame + 10) * 5);
            std::this_thread::sleep_until(start + std::chrono::milliseconds((frame + 10) * 5));
        }
    });
    // Also when a check fails on the way.
    const auto stopSending = qScopeGuard([&sending, &sensor] {
        sending.store(false);
        if (sensor.joinable())
            sensor.join();
    });

    QTest::qWait(2300);
    w.startStopButton->click();
    QVERIFY(!w.isMeasuring);
    const qint32 dropsBefore = w.stoppersWindow->dropCount1();
    const qsizetype intervalsBefore = loggedIntervals(w.stoppersWindow->intervalLog1).size();
    QVERIFY(dropsBefore >= 3);
    QTest::qWait(400);
    w.startStopButton->click();
    QVERIFY(w.isMeasuring);
    QTest::qWait(2800);
    sending.store(false);
    sensor.join();
    // The last frame, once seen, tells that every frame before it has been taken in.
    const QByteArray last = "YY1500T" + QByteArray::number(nextTime.load()) + 'E';
    QVERIFY(device.write(last + "\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(w.rawView1.toPlainText().contains(QString::fromLatin1(last)), 10000);
    w.startStopButton->click();
    QVERIFY(!w.isMeasuring);

    const qint32 liveDrops = w.stoppersWindow->dropCount1() - dropsBefore;
    const QList<qint64> liveIntervals = loggedIntervals(w.stoppersWindow->intervalLog1).mid(intervalsBefore);
    QVERIFY2(liveDrops >= 5, qPrintable(QString::number(liveDrops)));
    const QStringList files = sessionFiles();
    QCOMPARE(files.size(), 2);
    const DropRecount::Result again = DropRecount(w.stoppersWindow->sensitivity()).run(files.at(1));
    QVERIFY2(again.problem().isEmpty(), qPrintable(again.problem()));
    QCOMPARE(again.dropCount(1), liveDrops);
    QCOMPARE(again.intervals(1), liveIntervals);
    // The first drop of the measurement has no interval, and it came within its first second.
    QCOMPARE(liveIntervals.size(), liveDrops - 1);
    QVERIFY2(again.events.constFirst().time < again.startedAt.addMSecs(1000),
             qPrintable(again.events.constFirst().time.toString(Qt::ISODateWithMs)));
}

void TestMeasurementRecording::runningRecordingListedWhileRecorded_data()
{
    QTest::addColumn<bool>("record");
    QTest::addColumn<QString>("fault");

    QTest::newRow("recording") << true << QString();
    QTest::newRow("recording turned off") << false << QString();
    QTest::newRow("folder cannot be made") << true << QStringLiteral("folder");
    QTest::newRow("file cannot be made") << true << QStringLiteral("file");
}

// The recordings window, opened by "Count Drops Again…", lists the running measurement's
// recording while its file is being written and follows it as it grows; not when the recording
// could not even make its folder or its file.
void TestMeasurementRecording::runningRecordingListedWhileRecorded()
{
    QFETCH(bool, record);
    QFETCH(QString, fault);

    AppSettings::setRecordMeasurements(record);
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&dataHome] { qputenv("XDG_DATA_HOME", dataHome); });
    QTemporaryDir deep;
    QVERIFY(deep.isValid());
    if (fault == QLatin1String("folder")) {
        // A file where the folder should be.
        QVERIFY(QDir().mkpath(QFileInfo(SessionFolder::defaultPath()).absolutePath()));
        QFile blocker(SessionFolder::defaultPath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (fault == QLatin1String("file")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHomeTooDeepForFiles(deep.path())));
        QVERIFY(QDir().mkpath(SessionFolder::defaultPath()));
    }

    PtyPair device;
    QVERIFY(device.isValid());
    MainWindow w;
    w.show();
    choosePorts(w, device.slavePath());
    w.stoppersButton->click();
    QVERIFY(w.isMeasuring);
    QVERIFY(w.stoppersWindow);
    w.stoppersWindow->recountButton->click();
    RecordingsWindow *r = w.recordingsWindow;
    QVERIFY(r);
    QVERIFY(r->isVisible());
    const QStringList sent = send(device, 200);
    QTRY_COMPARE_WITH_TIMEOUT(framesOf(w.rawView1), sent, 20000);

    if (record && fault.isEmpty()) {
        QTRY_VERIFY(!sessionFiles().isEmpty());
        const QString path = sessionFiles().constFirst();
        // Listed within a second of its file's making.
        QTRY_COMPARE_WITH_TIMEOUT(r->recordingList->topLevelItemCount(), 1, 5000);
        QCOMPARE(r->selectedPath(), path);
        QCOMPARE(r->recordingList->topLevelItem(0)->text(5), QStringLiteral("Recording"));
        // It cannot be deleted while it is written.
        QVERIFY(!r->deleteButton->isEnabled());
        // It grows on the screen as the frames reach the disk.
        QTRY_COMPARE_WITH_TIMEOUT(r->recordingList->topLevelItem(0)->text(3), QLocale().toString(200), 10000);
        const QStringList more = send(device, 300, 200);
        QTRY_COMPARE_WITH_TIMEOUT(r->recordingList->topLevelItem(0)->text(3), QLocale().toString(500), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(r->traceView->picture() && r->traceView->picture()->lengthNs > 0, 10000);
        QCOMPARE(framesOf(w.rawView1), sent + more);

        // Once it stops it is a recording like any other.
        w.startStopButton->click();
        QVERIFY(!w.isMeasuring);
        QCOMPARE(r->recordingList->topLevelItem(0)->text(5), QStringLiteral("Ended cleanly"));
        QCOMPARE(r->recordingList->topLevelItem(0)->text(3), QLocale().toString(500));
        QVERIFY(r->deleteButton->isEnabled());
        return;
    }
    if (record) {
        QTRY_VERIFY_WITH_TIMEOUT(w.statusBar()->currentMessage().startsWith(QLatin1String("Recording stopped: ")),
                                 10000);
        if (fault == QLatin1String("file"))
            QVERIFY2(w.statusBar()->currentMessage().contains(QLatin1String("File name too long")),
                     qPrintable(w.statusBar()->currentMessage()));
    }
    QVERIFY(sessionFiles().isEmpty());
    QCOMPARE(r->recordingList->topLevelItemCount(), 0);
    QVERIFY(!r->runningTimer->isActive());
    w.startStopButton->click();
    QVERIFY(!w.isMeasuring);
    QCOMPARE(framesOf(w.rawView1), sent);
}

QTEST_MAIN(TestMeasurementRecording)
#include "tst_measurementrecording.moc"
