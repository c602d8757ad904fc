#include "dipstream.h"
#include "drops/droprecount.h"
#include "drops/durationformat.h"
#include "drops/intervalreport.h"
#include "modalanswer.h"
#include "recording/blockheader.h"
#include "recording/sessionwriter.h"
#include "recordings/droptablemodel.h"
#include "recordings/intervalhistogramview.h"
#include "recordings/recordingswindow.h"
#include "recordings/traceview.h"
#include "review/intervalhistogram.h"
#include "review/intervalstats.h"
#include "review/intervaltable.h"
#include "review/recordingcatalog.h"
#include "sessionfilebuilder.h"
#include "testfiles.h"
#include "testsupport.h"
#include "common/languagechoice.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <chrono>

namespace {

using TestFiles::readAll;
using TestFiles::writeRaw;

// A recording of `stream` as the writer leaves it once it has ended.
void recordSession(const QString &path, const DipStream &stream)
{
    SessionWriter writer(path);
    writer.start();
    for (const FrameBatch &read : stream.reads)
        QVERIFY(writer.append(read.port, read.text, read.arrivals));
}

// A file put together block by block, started at `startedMsUtc`, each read a block of its own.
QByteArray builtSession(const DipStream &stream, qint64 startedMsUtc)
{
    SessionFileBuilder file(startedMsUtc);
    for (const FrameBatch &read : stream.reads)
        file.addBlock({read});
    file.addIndexAndEnd();
    return file.bytes;
}

// Waits for the count the window has under way.
bool waitForCount(RecordingsWindow &w)
{
    if (!w.isCounting())
        return w.result().has_value();
    QSignalSpy counted(&w, &RecordingsWindow::counted);
    return counted.wait(30000) && !w.isCounting() && w.result();
}

// Waits until the trace shows the view as it is now.
bool waitForPicture(TraceView *view)
{
    QElapsedTimer clock;
    clock.start();
    while (!view->isCurrent() && clock.elapsed() < 20000)
        QTest::qWait(5);
    return view->isCurrent();
}

// A save-file dialog that answers with `name` and remembers what it was asked.
struct SaveAnswer
{
    QString name;
    QString caption;
    QString filter;

    RecordingsWindow::NameProvider provider()
    {
        return [this](QWidget *, const QString &c, const QString &, const QString &f) {
            caption = c;
            filter = f;
            return name;
        };
    }
};

} // namespace

class TestRecordingsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void listRenameDelete();
    void countsAtAnySensitivity_data();
    void countsAtAnySensitivity();
    void cancelReturnsAtOnce();
    void damagedFileShowsItsGoodParts();
    void zoomPanHome();
    void chosenDropShownOnTheTrace();
    void followsLanguage();
};

void TestRecordingsWindow::init()
{
    TestSupport::resetSettings();
}

// Newest first with their frames and state; renamed (and the rename cancelled); deleted only
// once the user says yes.
void TestRecordingsWindow::listRenameDelete()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const qint64 day = 86'400'000;
    const qint64 start = 1'700'000'000'000;
    const QStringList paths{folder.filePath(QStringLiteral("a.tvsession")), folder.filePath(QStringLiteral("b.tvsession")),
                            folder.filePath(QStringLiteral("c.tvsession"))};
    const std::array<std::chrono::seconds, 3> lengths{std::chrono::seconds(2), std::chrono::seconds(4),
                                                      std::chrono::seconds(3)};
    std::array<qint64, 3> frames1{};
    for (int i = 0; i < 3; ++i) {
        const DipStream stream(FrameBatch::Stamp(std::chrono::nanoseconds(123'456'789)), lengths[std::size_t(i)]);
        // b is the newest, then c, then a.
        writeRaw(paths.at(i), builtSession(stream, start + (i == 1 ? 2 : i == 2 ? 1 : 0) * day));
        frames1[std::size_t(i)] = stream.frames / 2;
    }

    RecordingsWindow w;
    w.setFolder(folder.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Recordings"));
    QCOMPARE(w.recordingList->topLevelItemCount(), 3);
    const QList<int> order{1, 2, 0};
    for (int row = 0; row < 3; ++row) {
        const QTreeWidgetItem *item = w.recordingList->topLevelItem(row);
        const int file = order.at(row);
        QCOMPARE(item->data(0, Qt::UserRole).toString(), paths.at(file));
        QCOMPARE(item->text(0), QFileInfo(paths.at(file)).completeBaseName());
        QCOMPARE(item->text(3), QLocale().toString(frames1[std::size_t(file)]));
        QCOMPARE(item->text(5), QStringLiteral("Ended cleanly"));
        QCOMPARE(item->text(1), QDateTime::fromMSecsSinceEpoch(start + (file == 1 ? 2 : file == 2 ? 1 : 0) * day)
                                    .toLocalTime()
                                    .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    // The newest is chosen at first.
    QCOMPARE(w.selectedPath(), paths.at(1));

    // Renamed: the dialog is answered with a name, then cancelled.
    QVERIFY(w.selectRecording(paths.at(0)));
    QString typed = QStringLiteral("Bench run 7");
    bool cancel = false;
    {
        ModalAnswer namer([&typed, &cancel](QWidget *modal) {
            auto *dialog = qobject_cast<QInputDialog *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Rename Recording"));
            if (cancel) {
                dialog->reject();
                return;
            }
            dialog->setTextValue(typed);
            dialog->accept();
        });
        w.renameButton->click();
        QCOMPARE(namer.answered, 1);
        QCOMPARE(RecordingCatalog::nameOf(paths.at(0)), typed);
        QCOMPARE(w.selectedPath(), paths.at(0));
        QCOMPARE(w.recordingList->topLevelItem(2)->text(0), typed);
        cancel = true;
        w.renameButton->click();
        QCOMPARE(namer.answered, 2);
    }
    QCOMPARE(RecordingCatalog::nameOf(paths.at(0)), typed);
    // The name lives beside the file, which stays as it was.
    QCOMPARE(QFileInfo(paths.at(0)).size(), qint64(builtSession(
        DipStream(FrameBatch::Stamp(std::chrono::nanoseconds(123'456'789)), lengths[0]), start).size()));

    // Deleted: "No" keeps it, "Yes" removes it.
    {
        ModalAnswer answerer({QMessageBox::No});
        w.deleteButton->click();
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.first().title, QStringLiteral("Delete Recording"));
        QVERIFY2(answerer.boxes.first().text.contains(typed), qPrintable(answerer.boxes.first().text));
        QCOMPARE(answerer.boxes.first().parent, &w);
    }
    QVERIFY(QFile::exists(paths.at(0)));
    QCOMPARE(w.recordingList->topLevelItemCount(), 3);
    {
        ModalAnswer answerer({QMessageBox::Yes});
        w.deleteButton->click();
        QCOMPARE(answerer.boxes.size(), 1);
        QVERIFY(!answerer.missedButton);
    }
    QVERIFY(!QFile::exists(paths.at(0)));
    QVERIFY(RecordingCatalog::nameOf(paths.at(0)).isEmpty());
    QCOMPARE(w.recordingList->topLevelItemCount(), 2);
    QCOMPARE(w.recordings().front().path, paths.at(1));
}

void TestRecordingsWindow::countsAtAnySensitivity_data()
{
    QTest::addColumn<qint32>("sensitivity");
    // The dips are 25 to 120 mm deep: each sensitivity leaves out a different share of them.
    QTest::newRow("20 mm, every dip") << qint32(20);
    QTest::newRow("70 mm, the deeper half") << qint32(70);
}

// The chosen recording counted at the chosen sensitivity: counts, statistics, histogram and
// list per sensor, the drops marked on the trace; intervals saved as the report and as the
// plain table.
void TestRecordingsWindow::countsAtAnySensitivity()
{
    QFETCH(qint32, sensitivity);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("run.tvsession"));
    const DipStream stream(std::chrono::steady_clock::now(), std::chrono::seconds(8));
    QVERIFY(stream.clearOfDips(sensitivity));
    recordSession(path, stream);
    QVERIFY(!QTest::currentTestFailed());

    RecordingsWindow w;
    w.setFolder(folder.path());
    w.show();
    QVERIFY(waitForCount(w));
    QCOMPARE(w.result()->sensitivity, DropDetector::defaultSensitivity);

    // A new sensitivity clears what was shown at once and counts again.
    w.sensitivitySlider->setValue(sensitivity);
    QCOMPARE(w.sensitivityLabel->text(), QStringLiteral("Sensitivity: %1 mm").arg(sensitivity));
    QVERIFY(w.isCounting());
    QVERIFY(!w.result());
    QCOMPARE(w.dropModel->rowCount(), 0);
    QCOMPARE(w.dropCountLabel1->text(), QStringLiteral("Drops: –"));
    QVERIFY(w.countProgress->isVisibleTo(&w));
    QVERIFY(w.cancelButton->isVisibleTo(&w));
    QVERIFY(!w.saveIntervals1Button->isEnabled());
    QVERIFY(waitForCount(w));
    QVERIFY(!w.countProgress->isVisibleTo(&w));

    const DropRecount::Result expected = DropRecount(sensitivity).run(path);
    QCOMPARE(w.result()->sensitivity, sensitivity);
    QCOMPARE(w.result()->events, expected.events);
    QVERIFY(w.problemLabel->isHidden());
    QCOMPARE(w.countStatus->text(), QStringLiteral("Frames: %1 · Length: %2 · Sensitivity: %3 mm")
                                        .arg(QLocale().toString(stream.frames), formatDuration(expected.spanMs))
                                        .arg(sensitivity));
    QCOMPARE(w.dropModel->rowCount(), int(expected.events.size()));
    for (const int sensor : {1, 2}) {
        const qint32 drops = stream.dropsAt(sensor, sensitivity);
        QVERIFY(drops > 2);
        QCOMPARE(expected.dropCount(sensor), drops);
        QCOMPARE((sensor == 1 ? w.dropCountLabel1 : w.dropCountLabel2)->text(), QStringLiteral("Drops: %1").arg(drops));
        QCOMPARE((sensor == 1 ? w.dropCountLabel1 : w.dropCountLabel2)->accessibleName(),
                 QStringLiteral("Sensor %1 drops counted again: %2").arg(sensor).arg(drops));
        const IntervalStats stats = IntervalStats::of(expected.intervals(sensor));
        QCOMPARE(stats.count, qsizetype(drops - 1));
        const QLocale locale;
        QCOMPARE((sensor == 1 ? w.statsLabel1 : w.statsLabel2)->text(),
                 QStringLiteral("Intervals: %1\nMean: %2 ms · Median: %3 ms\nStandard deviation: %4 ms\n"
                                "Minimum: %5 ms · Maximum: %6 ms")
                     .arg(locale.toString(stats.count), locale.toString(stats.mean, 'f', 1),
                          locale.toString(stats.median, 'f', 1), locale.toString(stats.standardDeviation, 'f', 1),
                          locale.toString(stats.minimum), locale.toString(stats.maximum)));
        const IntervalHistogram bins = IntervalHistogram::of(expected.intervals(sensor), IntervalHistogramView::maxBins);
        QCOMPARE((sensor == 1 ? w.histogram1 : w.histogram2)->histogram().counts, bins.counts);
        // The list gives each drop after a sensor's first its interval, as the live log did.
        QList<qint64> listed;
        for (int row = 0; row < w.dropModel->rowCount(); ++row) {
            if (w.dropModel->event(row).sensor == sensor && w.dropModel->intervalMs(row))
                listed << *w.dropModel->intervalMs(row);
        }
        QCOMPARE(listed, expected.intervals(sensor));
    }

    // Saved: each sensor's report, then the plain table of both.
    SaveAnswer save;
    w.setSaveFileNameProvider(save.provider());
    for (const int sensor : {1, 2}) {
        save.name = folder.filePath(QStringLiteral("sensor%1.csv").arg(sensor));
        ModalAnswer answerer;
        (sensor == 1 ? w.saveIntervals1Button : w.saveIntervals2Button)->click();
        QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Success")});
        QCOMPARE(save.caption, QStringLiteral("Save Sensor %1 Intervals").arg(sensor));
        IntervalReport::Header header;
        header.sensor = sensor;
        header.sensitivity = sensitivity;
        header.totalDrops = stream.dropsAt(sensor, sensitivity);
        header.sessionMs = expected.spanMs;
        QString saved = QString::fromUtf8(readAll(save.name));
        // Line 2 is the time of saving.
        header.generated = QDateTime::fromString(saved.section(u'\n', 1, 1).mid(11), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY(header.generated.isValid());
        QCOMPARE(saved, IntervalReport::format(header, expected.events, QLocale()));
    }
    save.name = folder.filePath(QStringLiteral("table"));
    {
        ModalAnswer answerer;
        w.saveTableButton->click();
        QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Success")});
    }
    QCOMPARE(save.caption, QStringLiteral("Save Interval Table"));
    QCOMPARE(QString::fromUtf8(readAll(save.name + QStringLiteral(".csv"))), IntervalTable::format(expected.events));
}

// Cancel gives the window back at once: nothing counted is shown, nothing of that count comes
// later, and the next count runs.
void TestRecordingsWindow::cancelReturnsAtOnce()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("long.tvsession"));
    const DipStream stream(std::chrono::steady_clock::now(), std::chrono::seconds(120));
    recordSession(path, stream);
    QVERIFY(!QTest::currentTestFailed());

    RecordingsWindow w;
    w.setFolder(folder.path());
    w.show();
    QVERIFY(waitForCount(w));
    QSignalSpy counted(&w, &RecordingsWindow::counted);

    w.countButton->click();
    QVERIFY(w.isCounting());
    QVERIFY(w.cancelButton->isVisibleTo(&w));
    w.cancelButton->click();
    QVERIFY(!w.isCounting());
    QVERIFY(!w.result());
    QVERIFY(!w.cancelButton->isVisibleTo(&w));
    QVERIFY(!w.countProgress->isVisibleTo(&w));
    QCOMPARE(w.countStatus->text(), QStringLiteral("Count cancelled"));
    QCOMPARE(w.dropCountLabel1->text(), QStringLiteral("Drops: –"));
    QVERIFY(!w.saveTableButton->isEnabled());

    // The next count gets its answer, and the one called off never shows.
    w.countButton->click();
    QVERIFY(waitForCount(w));
    QCOMPARE(counted.size(), 1);
    QCOMPARE(w.result()->dropCount(1), stream.dropsAt(1, DropDetector::defaultSensitivity));
    QTest::qWait(50);
    QCOMPARE(counted.size(), 1);
}

// A file with a damaged block in its middle: the list and the window say where, the trace and
// the count show the rest.
void TestRecordingsWindow::damagedFileShowsItsGoodParts()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const DipStream stream(FrameBatch::Stamp(std::chrono::nanoseconds(123'456'789)), std::chrono::seconds(8));
    SessionFileBuilder file;
    for (const FrameBatch &read : stream.reads)
        file.addBlock({read});
    file.addEnd();
    const qsizetype middle = file.blockStarts.size() / 2;
    QByteArray bytes = file.bytes;
    const qsizetype at = file.blockStarts[middle] + BlockHeader::size + 2;
    bytes[at] = char(bytes[at] ^ 0x40);
    const QString path = folder.filePath(QStringLiteral("damaged.tvsession"));
    writeRaw(path, bytes);

    RecordingsWindow w;
    w.setFolder(folder.path());
    w.show();
    QVERIFY(waitForCount(w));
    QCOMPARE(w.recordingList->topLevelItem(0)->text(5), QStringLiteral("Ended cleanly, damaged"));
    QVERIFY(!w.problemLabel->isHidden());
    QVERIFY2(w.problemLabel->text().contains(QStringLiteral("damaged at byte %1").arg(file.blockStarts[middle])),
             qPrintable(w.problemLabel->text()));
    QCOMPARE(w.problemLabel->text(), RecordingCatalog::summarize(path).problem);

    const DropRecount::Result expected = DropRecount().run(path);
    QVERIFY(expected.readable());
    QCOMPARE(w.result()->events, expected.events);
    QVERIFY(expected.dropCount(1) > 0);
    QCOMPARE(w.dropCountLabel1->text(), QStringLiteral("Drops: %1").arg(expected.dropCount(1)));

    QVERIFY(waitForPicture(w.traceView));
    const auto picture = w.traceView->picture();
    QVERIFY(picture->present[0] && picture->present[1]);
    // The columns over the lost block's frames are empty, the others drawn.
    const qsizetype drawn = std::count_if(picture->columns[0].cbegin(), picture->columns[0].cend(),
                                          [](const TraceColumns::Column &c) { return c.any; });
    QVERIFY2(drawn > qsizetype(picture->columns[0].size()) / 2, qPrintable(QString::number(drawn)));
}

// The wheel zooms around the pointer, the keys and a drag pan, a right-button drag zooms to
// its band, Home shows the whole; each view is drawn.
void TestRecordingsWindow::zoomPanHome()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("run.tvsession"));
    recordSession(path, DipStream(std::chrono::steady_clock::now(), std::chrono::seconds(60)));
    QVERIFY(!QTest::currentTestFailed());

    RecordingsWindow w;
    w.setFolder(folder.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TraceView *view = w.traceView;
    QVERIFY(waitForPicture(view));
    const qint64 length = view->viewport().length();
    QVERIFY2(length > 59'000'000'000 && length < 61'000'000'000, qPrintable(QString::number(length)));
    QVERIFY(view->viewport().isWhole());
    QCOMPARE(view->picture()->fromNs, qint64(0));
    QCOMPARE(view->picture()->toNs, length);

    const auto current = [view] { return std::make_pair(view->viewport().from(), view->viewport().to()); };
    const auto drawnAsShown = [view] {
        return view->picture()->fromNs == view->viewport().from() && view->picture()->toNs == view->viewport().to();
    };
    const QRect area = view->rect().adjusted(56, 8, -8, -22);

    // One wheel notch at the plot's middle: 80 % of the span around the middle.
    const QPointF middle(area.center().x(), area.center().y());
    QWheelEvent wheel(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    QVERIFY(!view->viewport().isWhole());
    QVERIFY2(qAbs(double(view->viewport().span()) - 0.8 * double(length)) < 0.01 * double(length),
             qPrintable(QString::number(view->viewport().span())));
    QVERIFY(waitForPicture(view));
    QVERIFY(drawnAsShown());

    // Keys: Right pans by a tenth, Left back, + zooms in.
    const auto before = current();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    // A tenth of the span, to the nanosecond it rounds to.
    QVERIFY(qAbs(view->viewport().from() - before.first - view->viewport().span() / 10) <= 1);
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(current(), before);
    QTest::keyClick(view, Qt::Key_Plus);
    QVERIFY(view->viewport().span() < before.second - before.first);
    QVERIFY(waitForPicture(view));
    QVERIFY(drawnAsShown());

    // A drag to the left by a quarter of the plot moves the view on by a quarter of its span.
    const auto beforeDrag = current();
    const qint64 span = view->viewport().span();
    const QPoint from = area.center();
    const QPoint to = from - QPoint(area.width() / 4, 0);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    const double moved = double(view->viewport().from() - beforeDrag.first) / double(span);
    QVERIFY2(qAbs(moved - double(area.width() / 4) / double(area.width())) < 0.01, qPrintable(QString::number(moved)));
    QCOMPARE(view->viewport().span(), span);

    // A right-button drag over the plot's second quarter shows just that.
    const auto beforeBand = current();
    const QPoint bandStart(area.left() + area.width() / 4, area.center().y());
    const QPoint bandEnd(area.left() + area.width() / 2, area.center().y());
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, bandStart);
    QTest::mouseMove(view, bandEnd);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, bandEnd);
    const double bandSpan = double(beforeBand.second - beforeBand.first);
    QVERIFY2(qAbs(double(view->viewport().from() - beforeBand.first) - 0.25 * bandSpan) < 0.01 * bandSpan,
             qPrintable(QString::number(view->viewport().from())));
    QVERIFY2(qAbs(double(view->viewport().span()) - 0.25 * bandSpan) < 0.01 * bandSpan,
             qPrintable(QString::number(view->viewport().span())));
    QVERIFY(waitForPicture(view));
    QVERIFY(drawnAsShown());

    // Zoomed in as far as it goes: single frames, 5 ms apart, a millisecond on the screen.
    for (int i = 0; i < 60; ++i)
        QTest::keyClick(view, Qt::Key_Plus);
    QCOMPARE(view->viewport().span(), TraceViewport::minimumSpanNs);
    QVERIFY(waitForPicture(view));
    QVERIFY(drawnAsShown());

    QTest::keyClick(view, Qt::Key_Home);
    QVERIFY(view->viewport().isWhole());
    QCOMPARE(current(), std::make_pair(qint64(0), length));
    QVERIFY(waitForPicture(view));
    QVERIFY(drawnAsShown());
}

// Choosing a drop in the list shows it, with the interval that ends at it, on the trace.
void TestRecordingsWindow::chosenDropShownOnTheTrace()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("run.tvsession"));
    recordSession(path, DipStream(std::chrono::steady_clock::now(), std::chrono::seconds(60)));
    QVERIFY(!QTest::currentTestFailed());

    RecordingsWindow w;
    w.setFolder(folder.path());
    w.show();
    QVERIFY(waitForCount(w));
    QVERIFY(waitForPicture(w.traceView));
    QVERIFY(w.dropModel->rowCount() > 10);

    for (const int row : {0, 10}) {
        w.dropTable->setCurrentIndex(w.dropModel->index(row, 0));
        const DropEvent &drop = w.dropModel->event(row);
        const qint64 ns = w.result()->startedAt.msecsTo(drop.time) * 1'000'000;
        QVERIFY(!w.traceView->viewport().isWhole());
        QVERIFY(w.traceView->viewport().from() <= ns && ns < w.traceView->viewport().to());
        const std::optional<qint64> interval = w.dropModel->intervalMs(row);
        QCOMPARE(interval.has_value(), row != 0);
        if (interval) {
            // The drop before it is in view too.
            QVERIFY(w.traceView->viewport().from() <= ns - *interval * 1'000'000);
            QVERIFY(w.traceView->viewport().span() < 4 * *interval * 1'000'000);
        }
        QVERIFY(waitForPicture(w.traceView));
    }
}

// Switched to Polish and back while a count is shown: the window's texts, the list's headers and
// states and the counted drops follow.
void TestRecordingsWindow::followsLanguage()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("run.tvsession"));
    const DipStream stream(std::chrono::steady_clock::now(), std::chrono::seconds(4));
    recordSession(path, stream);
    QVERIFY(!QTest::currentTestFailed());
    const qint32 drops = stream.dropsAt(1, DropDetector::defaultSensitivity);

    RecordingsWindow w;
    w.setFolder(folder.path());
    w.show();
    QVERIFY(waitForCount(w));

    QTranslator polish;
    QVERIFY(polish.load(LanguageChoice::cataloguePath(QStringLiteral("pl"))));
    QCoreApplication::installTranslator(&polish);
    QTest::qWait(0);
    QCOMPARE(w.windowTitle(), QStringLiteral("Nagrania"));
    QCOMPARE(w.countButton->text(), QStringLiteral("Policz"));
    QCOMPARE(w.recordingList->headerItem()->text(0), QStringLiteral("Nazwa"));
    QCOMPARE(w.recordingList->topLevelItem(0)->text(5), QStringLiteral("Zakończone poprawnie"));
    QCOMPARE(w.dropCountLabel1->text(), QStringLiteral("Spadki: %1").arg(drops));
    QCOMPARE(w.dropCountLabel1->accessibleName(), QStringLiteral("Czujnik 1, spadki policzone ponownie: %1").arg(drops));
    QCOMPARE(w.sensitivityLabel->text(), QStringLiteral("Próg czułości: 50 mm"));
    QCOMPARE(w.dropModel->headerData(DropTableModel::IntervalColumn, Qt::Horizontal).toString(),
             QStringLiteral("Odstęp [ms]"));
    QVERIFY(w.countStatus->text().startsWith(QStringLiteral("Ramki: ")));

    QCoreApplication::removeTranslator(&polish);
    QTest::qWait(0);
    QCOMPARE(w.windowTitle(), QStringLiteral("Recordings"));
    QCOMPARE(w.recordingList->topLevelItem(0)->text(5), QStringLiteral("Ended cleanly"));
    QCOMPARE(w.dropCountLabel1->text(), QStringLiteral("Drops: %1").arg(drops));
}

QTEST_MAIN(TestRecordingsWindow)
#include "tst_recordingswindow.moc"
