/*
 * Lists a folder's recordings, shows the chosen one's trace, and counts its drops again on a
 * worker thread at the slider's sensitivity. The selection drives the rest: onSelectionChanged()
 * sets the buttons and calls showSelected(), which opens the trace and calls countAgain(). Each
 * count carries an id, and progress or results whose id is not lastCount are ignored. A recording
 * named by setRunningRecording() is followed by a timer that updates its row from the writer's
 * index and refreshes its trace. Every CSV export runs through a CsvSaveFlow built by saveFlow().
 */
#include "recordings/recordingswindow.h"

#include "drops/durationformat.h"
#include "recording/sessionindex.h"
#include "recording/sessionreader.h"
#include "recordings/droptablemodel.h"
#include "recordings/intervalhistogramview.h"
#include "recordings/traceview.h"
#include "review/intervalstats.h"
#include "review/intervaltable.h"
#include "review/recordingexport.h"
#include "common/textfilewriter.h"
#include "stoppers/intervalexport.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QAbstractButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {

// This is how often updateRunning() reads the running recording's frames, span and size again.
constexpr auto runningRefresh = std::chrono::seconds(1);
// A chosen drop is shown with this much around it.
constexpr qint64 dropSpanNs = 2'000'000'000;

} // namespace

RecordingsWindow::RecordingsWindow(QWidget *parent)
    : QMainWindow(parent)
    , folder(SessionFolder::defaultPath())
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    // Three panes from top to bottom: the list, the trace and the drops. The stretch factors set
    // below give the trace and the drops twice the list's share of the height.
    auto *splitter = new QSplitter(Qt::Vertical, central);
    layout->addWidget(splitter);

    // The list and what can be done with a recording.
    listGroup = new QGroupBox(splitter);
    auto *listLayout = new QVBoxLayout(listGroup);
    recordingList = new QTreeWidget(listGroup);
    recordingList->setColumnCount(ListColumnCount);
    recordingList->setRootIsDecorated(false);
    recordingList->setUniformRowHeights(true);
    recordingList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every column fits its content except the name, which takes whatever room is left.
    recordingList->header()->setStretchLastSection(false);
    recordingList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    recordingList->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    listLayout->addWidget(recordingList);
    auto *listButtons = new QHBoxLayout;
    renameButton = new QPushButton(listGroup);
    deleteButton = new QPushButton(listGroup);
    saveFramesButton = new QPushButton(listGroup);
    saveFramesMenu = new QMenu(saveFramesButton);
    // The four export actions start with empty text. retranslate() names them, and each is wired
    // below to a sensor and to whole-or-shown.
    wholeFrames1 = saveFramesMenu->addAction(QString());
    shownFrames1 = saveFramesMenu->addAction(QString());
    saveFramesMenu->addSeparator();
    wholeFrames2 = saveFramesMenu->addAction(QString());
    shownFrames2 = saveFramesMenu->addAction(QString());
    saveFramesButton->setMenu(saveFramesMenu);
    listButtons->addWidget(renameButton);
    listButtons->addWidget(deleteButton);
    listButtons->addStretch();
    listButtons->addWidget(saveFramesButton);
    listLayout->addLayout(listButtons);
    problemLabel = new QLabel(listGroup);
    problemLabel->setWordWrap(true);
    problemLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label stays hidden until showSelected() finds a problem text for the chosen recording.
    problemLabel->hide();
    listLayout->addWidget(problemLabel);

    // The trace.
    traceGroup = new QGroupBox(splitter);
    auto *traceLayout = new QVBoxLayout(traceGroup);
    traceView = new TraceView(traceGroup);
    traceLayout->addWidget(traceView, 1);
    traceHint = new QLabel(traceGroup);
    traceHint->setWordWrap(true);
    traceLayout->addWidget(traceHint);

    // The drops at the chosen sensitivity.
    dropsGroup = new QGroupBox(splitter);
    auto *dropsLayout = new QVBoxLayout(dropsGroup);
    auto *countRow = new QHBoxLayout;
    sensitivityLabel = new QLabel(dropsGroup);
    sensitivitySlider = new QSlider(Qt::Horizontal, dropsGroup);
    // The live window's range.
    sensitivitySlider->setRange(1, 100);
    // The slider is set before its valueChanged connection is made, so this starting value does
    // not start a count. retranslate() writes its label.
    sensitivitySlider->setValue(DropDetector::defaultSensitivity);
    sensitivitySlider->setMinimumWidth(200);
    countSensor1Check = new QCheckBox(dropsGroup);
    countSensor2Check = new QCheckBox(dropsGroup);
    countSensor1Check->setChecked(true);
    countSensor2Check->setChecked(true);
    countButton = new QPushButton(dropsGroup);
    countRow->addWidget(sensitivityLabel);
    countRow->addWidget(sensitivitySlider, 1);
    countRow->addWidget(countSensor1Check);
    countRow->addWidget(countSensor2Check);
    countRow->addWidget(countButton);
    dropsLayout->addLayout(countRow);
    auto *progressRow = new QHBoxLayout;
    countProgress = new QProgressBar(dropsGroup);
    // Progress arrives as a fraction from 0 to 1 and is shown in thousandths (see showProgress()).
    countProgress->setRange(0, 1000);
    countProgress->setTextVisible(false);
    cancelButton = new QPushButton(dropsGroup);
    countStatus = new QLabel(dropsGroup);
    progressRow->addWidget(countStatus, 1);
    progressRow->addWidget(countProgress, 1);
    progressRow->addWidget(cancelButton);
    dropsLayout->addLayout(progressRow);

    auto *results = new QHBoxLayout;
    // createSensorPanel() fills the four member pointers passed to it by reference, so the panels
    // must be built before the connections below use those buttons.
    sensor1Group = createSensorPanel(1, dropCountLabel1, statsLabel1, histogram1, saveIntervals1Button);
    sensor2Group = createSensorPanel(2, dropCountLabel2, statsLabel2, histogram2, saveIntervals2Button);
    results->addWidget(sensor1Group);
    results->addWidget(sensor2Group);
    auto *tableColumn = new QVBoxLayout;
    dropModel = new DropTableModel(this);
    dropTable = new QTableView(dropsGroup);
    dropTable->setModel(dropModel);
    dropTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    dropTable->setSelectionMode(QAbstractItemView::SingleSelection);
    dropTable->verticalHeader()->hide();
    // One drop is chosen at a time: the table's select-all corner has nothing to do.
    dropTable->setCornerButtonEnabled(false);
    dropTable->verticalHeader()->setDefaultSectionSize(dropTable->fontMetrics().height() + 4);
    dropTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dropTable->setMinimumWidth(300);
    tableColumn->addWidget(dropTable, 1);
    saveTableButton = new QPushButton(dropsGroup);
    tableColumn->addWidget(saveTableButton);
    results->addLayout(tableColumn, 1);
    dropsLayout->addLayout(results, 1);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 2);

    runningTimer = new QTimer(this);
    runningTimer->setInterval(runningRefresh);

    // The worker is handed calledOff, the value this window stores lastCount into when it calls
    // counts off. Its results come back as signals carrying the count's id.
    recount = thread.start(std::make_unique<RecountWorker>(calledOff));
    connect(recount, &RecountWorker::progressed, this, &RecordingsWindow::showProgress);
    connect(recount, &RecountWorker::counted, this, &RecordingsWindow::takeCount);
    connect(recordingList, &QTreeWidget::itemSelectionChanged, this, &RecordingsWindow::onSelectionChanged);
    connect(renameButton, &QPushButton::clicked, this, &RecordingsWindow::renameSelected);
    connect(deleteButton, &QPushButton::clicked, this, &RecordingsWindow::deleteSelected);
    connect(wholeFrames1, &QAction::triggered, this, [this] { saveFrames(1, false); });
    connect(shownFrames1, &QAction::triggered, this, [this] { saveFrames(1, true); });
    connect(wholeFrames2, &QAction::triggered, this, [this] { saveFrames(2, false); });
    connect(shownFrames2, &QAction::triggered, this, [this] { saveFrames(2, true); });
    // Each slider step relabels and counts again, so a drag starts a count for every value and
    // calls off the count before it.
    connect(sensitivitySlider, &QSlider::valueChanged, this, [this] {
        sensitivityLabel->setText(tr("Sensitivity: %1 mm").arg(sensitivitySlider->value()));
        countAgain();
    });
    connect(countSensor1Check, &QCheckBox::toggled, this, &RecordingsWindow::countAgain);
    connect(countSensor2Check, &QCheckBox::toggled, this, &RecordingsWindow::countAgain);
    connect(countButton, &QPushButton::clicked, this, &RecordingsWindow::countAgain);
    connect(cancelButton, &QPushButton::clicked, this, &RecordingsWindow::cancelCount);
    // This listens to currentRowChanged rather than clicks, so moving through the table with the
    // keys also moves the trace.
    connect(dropTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &RecordingsWindow::onDropChosen);
    connect(saveIntervals1Button, &QPushButton::clicked, this, [this] { saveIntervals(1); });
    connect(saveIntervals2Button, &QPushButton::clicked, this, [this] { saveIntervals(2); });
    connect(saveTableButton, &QPushButton::clicked, this, &RecordingsWindow::saveIntervalTable);
    connect(runningTimer, &QTimer::timeout, this, &RecordingsWindow::updateRunning);

    resize(980, 760);
    // retranslate() runs while listed is still empty, so it fills no rows. refreshList() then
    // lists the folder and selects a recording, which starts the first count.
    retranslate();
    refreshList();
}

RecordingsWindow::~RecordingsWindow()
{
    // A count under way stops at its next report instead of holding the window up.
    calledOff->store(lastCount);
}

// Builds one sensor's panel inside the drops group and returns its widgets through the reference
// parameters: count label, statistics, histogram and save button, top to bottom.
QGroupBox *RecordingsWindow::createSensorPanel(int sensor, QLabel *&dropCountLabel, QLabel *&statsLabel,
                                               IntervalHistogramView *&histogram, QPushButton *&saveButton)
{
    auto *group = new QGroupBox(dropsGroup);
    auto *layout = new QVBoxLayout(group);
    dropCountLabel = new QLabel(group);
    layout->addWidget(dropCountLabel);
    statsLabel = new QLabel(group);
    statsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(statsLabel);
    histogram = new IntervalHistogramView(group);
    layout->addWidget(histogram, 1);
    saveButton = new QPushButton(group);
    layout->addWidget(saveButton);
    group->setProperty("sensor", sensor);
    return group;
}

// The list is read from the new folder. showList() keeps the chosen recording only if the same
// path is listed there.
void RecordingsWindow::setFolder(const QString &location)
{
    folder = location;
    refreshList();
}

void RecordingsWindow::setRunningRecording(const QString &path, std::shared_ptr<const SessionIndex> index)
{
    // An empty path means that no recording runs now.
    const QString endedPath = runningPath;
    // The list names files by the folder's path; the writer may have been given another form.
    runningPath = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // ended is true when a recording was running and the path now differs, an empty one included.
    // For example, going from a running file to empty, or to a newer file, ends the old one.
    const bool ended = !endedPath.isEmpty() && runningPath != endedPath;
    runningIndex = std::move(index);
    // Cleared so that updateRunning() reads the start stamp from the new file.
    runningOriginNs.reset();
    if (runningPath.isEmpty())
        runningTimer->stop();
    else
        runningTimer->start();
    // The trace of a recording that has just begun follows the writer's index, and one that has
    // just ended reads its own from now on.
    const QString shown = shownPath.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(shownPath).absoluteFilePath());
    const bool reopen = !shown.isEmpty() && (shown == runningPath || (ended && shown == endedPath));
    refreshList();
    if (reopen) {
        // Clearing shownPath stops showSelected() from taking the trace as already shown, so it
        // opens the file again: with the writer's index while the file runs, and with its own
        // index once it has ended.
        shownPath.clear();
        showSelected();
    }
}

void RecordingsWindow::setSensitivity(qint32 mm)
{
    sensitivitySlider->setValue(mm);
}

void RecordingsWindow::setSensorEnabled(int sensor, bool enabled)
{
    (sensor == 1 ? countSensor1Check : countSensor2Check)->setChecked(enabled);
}

void RecordingsWindow::setSaveFileNameProvider(NameProvider provider)
{
    saveFileNameProvider = std::move(provider);
}

QString RecordingsWindow::selectedPath() const
{
    // The current item counts only while it is also selected. The path comes from the name
    // column's user data, not from the name shown.
    const QTreeWidgetItem *item = recordingList->currentItem();
    return item && item->isSelected() ? item->data(NameColumn, Qt::UserRole).toString() : QString();
}

bool RecordingsWindow::isRunning(const QString &path) const
{
    // Both sides are compared in the cleaned absolute form that setRunningRecording() keeps, so
    // two spellings of one file match.
    return !runningPath.isEmpty() && !path.isEmpty()
           && QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == runningPath;
}

// Points into listed: anything that replaces listed (refreshList()) leaves this pointer dangling,
// so callers must not keep it across such calls.
const RecordingSummary *RecordingsWindow::selected() const
{
    const QString path = selectedPath();
    const auto found = std::find_if(listed.cbegin(), listed.cend(),
                                    [&path](const RecordingSummary &r) { return r.path == path; });
    return found == listed.cend() ? nullptr : &*found;
}

bool RecordingsWindow::selectRecording(const QString &path)
{
    for (int row = 0; row < recordingList->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = recordingList->topLevelItem(row);
        // The stored path is compared as a plain string with the given one.
        if (item->data(NameColumn, Qt::UserRole).toString() == path) {
            recordingList->setCurrentItem(item);
            item->setSelected(true);
            return true;
        }
    }
    return false;
}

void RecordingsWindow::refreshList()
{
    listed = RecordingCatalog(folder).list();
    showList();
}

void RecordingsWindow::showList()
{
    // The selection is kept through the rebuild. If nothing is selected, the path still on show is
    // kept instead.
    const QString keep = selectedPath().isEmpty() ? shownPath : selectedPath();
    {
        // Signals are blocked while the rows are rebuilt, so clearing and adding do not reach
        // onSelectionChanged() on each change. The selection made afterwards does reach it.
        const QSignalBlocker quiet(recordingList);
        recordingList->clear();
        for (std::size_t i = 0; i < listed.size(); ++i) {
            auto *item = new QTreeWidgetItem(recordingList);
            item->setData(NameColumn, Qt::UserRole, listed[i].path);
            fillRow(int(i));
        }
    }
    // If the kept path is gone, the first listed recording is chosen. An empty list calls
    // onSelectionChanged() directly, since no selection signal would come.
    if (keep.isEmpty() || !selectRecording(keep)) {
        if (!listed.empty())
            selectRecording(listed.front().path);
        else
            onSelectionChanged();
    }
}

QString RecordingsWindow::stateText(const RecordingSummary &summary) const
{
    // Checks run in order: unreadable wins, then running (as this window knows it or as the
    // summary says), then the end state, with damage added last. For example, a recovered, damaged
    // file reads "Recovered, damaged".
    if (!summary.readable())
        return tr("Unreadable");
    if (isRunning(summary.path) || summary.running)
        return tr("Recording");
    QString state = summary.endedCleanly ? (summary.recovered ? tr("Recovered") : tr("Ended cleanly"))
                                         : tr("Not ended");
    if (!summary.damage.empty())
        state = tr("%1, damaged").arg(state);
    return state;
}

void RecordingsWindow::fillRow(int row)
{
    QTreeWidgetItem *item = recordingList->topLevelItem(row);
    const RecordingSummary &summary = listed[std::size_t(row)];
    const QLocale locale;
    // A recording with no name is shown by its file name without the extension.
    item->setText(NameColumn, summary.name.isEmpty() ? QFileInfo(summary.path).completeBaseName() : summary.name);
    item->setToolTip(NameColumn, QDir::toNativeSeparators(summary.path));
    item->setText(StartedColumn, summary.startedAt.isValid()
                                     ? summary.startedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                     : QString());
    item->setText(DurationColumn, formatDuration(summary.spanMs));
    item->setText(Frames1Column, locale.toString(summary.frames[0]));
    item->setText(Frames2Column, locale.toString(summary.frames[1]));
    item->setText(StateColumn, stateText(summary));
    item->setText(SizeColumn, locale.formattedDataSize(summary.sizeBytes));
    for (const int column : {DurationColumn, Frames1Column, Frames2Column, SizeColumn})
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
}

void RecordingsWindow::updateRunning()
{
    // Nothing to follow until setRunningRecording() has given both a path and an index.
    if (runningPath.isEmpty() || !runningIndex)
        return;
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [this](const RecordingSummary &r) { return isRunning(r.path); });
    if (found == listed.end()) {
        // Made since the list was read.
        refreshList();
        return;
    }
    if (!found->readable()) {
        // Listed before its header was on the disk: read it again, now that it may be.
        *found = RecordingCatalog::summarize(found->path);
        fillRow(int(found - listed.begin()));
        // Now that the summary is readable, the buttons enable, and showSelected() sees
        // shownReadable change and opens the trace.
        onSelectionChanged();
        if (!found->readable())
            return;
    }
    // The file's start stamp is read once per recording. Until the file opens, no span is computed
    // and the row shows 0.
    if (!runningOriginNs) {
        SessionReader reader(runningPath);
        if (reader.open() == SessionReader::Status::Ok)
            runningOriginNs = reader.startedSteadyNs();
    }
    qint64 lastNs = 0;
    // Frames come from the writer's index, which holds only blocks on the disk. The span is the
    // later of the two ports' last arrivals, less the start. For example, a start at 5 000 000 000
    // ns and a last arrival at 7 500 000 000 ns give 2 500 ms.
    for (const int port : {1, 2}) {
        found->frames[std::size_t(port - 1)] = runningIndex->frames(port);
        const qsizetype blocks = runningIndex->count(port);
        if (blocks > 0 && runningOriginNs) {
            const qint64 arrival = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       runningIndex->at(port, blocks - 1).lastArrival.time_since_epoch())
                                       .count();
            lastNs = std::max(lastNs, arrival - *runningOriginNs);
        }
    }
    found->spanMs = lastNs / 1'000'000;
    found->sizeBytes = QFileInfo(runningPath).size();
    fillRow(int(found - listed.begin()));
    if (isRunning(shownPath))
        traceView->refresh();
}

void RecordingsWindow::onSelectionChanged()
{
    const RecordingSummary *summary = selected();
    renameButton->setEnabled(summary);
    // Deleting is refused for a file that runs here or that its summary reports as running.
    deleteButton->setEnabled(summary && !isRunning(summary->path) && !summary->running);
    saveFramesButton->setEnabled(summary && summary->readable());
    showSelected();
}

void RecordingsWindow::showSelected()
{
    const RecordingSummary *summary = selected();
    const QString path = summary ? summary->path : QString();
    const QString problem = summary ? summary->problem : QString();
    problemLabel->setText(problem);
    problemLabel->setVisible(!problem.isEmpty());
    const bool readable = summary && summary->readable();
    // A recording that has just begun may have had no header on the disk when it was listed.
    if (path == shownPath && readable == shownReadable)
        return;
    shownPath = path;
    shownReadable = readable;
    // A running recording's trace gets the writer's index, any other gets none, and an unreadable
    // one clears the trace. Every change of what is shown counts again.
    traceView->setRecording(readable ? path : QString(), isRunning(path) ? runningIndex : nullptr);
    countAgain();
}

void RecordingsWindow::renameSelected()
{
    const RecordingSummary *summary = selected();
    if (!summary)
        return;
    // The path is copied before the dialog, whose event loop may run the timer. A refresh there
    // replaces listed and so the entry that summary points to.
    const QString path = summary->path;
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Rename Recording"), tr("Name of the recording:"),
                                               QLineEdit::Normal, summary->name, &ok);
    if (!ok)
        return;
    QString error;
    if (!RecordingCatalog::rename(path, name, &error)) {
        QMessageBox::warning(this, tr("Error"), tr("Cannot rename the recording:\n%1").arg(error));
        return;
    }
    refreshList();
}

void RecordingsWindow::deleteSelected()
{
    const RecordingSummary *summary = selected();
    if (!summary || isRunning(summary->path))
        return;
    // Path and name are copied before the question dialog, for the same reason as in
    // renameSelected().
    const QString path = summary->path;
    const QString shown = summary->name.isEmpty() ? QFileInfo(path).fileName() : summary->name;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Delete Recording"),
        tr("Delete the recording %1 of %2?\nIt cannot be brought back.")
            .arg(shown, summary->startedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    if (shownPath == path) {
        // Nothing may hold the file open while it goes (a system may refuse to remove it then):
        // the trace closes it, and a count called off stops at its next report.
        traceView->closeRecording();
        cancelCount();
        // The empty call is made only after the count is called off, so that the worker's thread
        // gets past that count before the file is removed.
        thread.call([] {});
        // Cleared so that the next showSelected() opens whatever is chosen after the refresh.
        shownPath.clear();
    }
    QString error;
    if (!RecordingCatalog::remove(path, &error))
        QMessageBox::warning(this, tr("Error"), tr("Cannot delete the recording:\n%1").arg(error));
    refreshList();
}

void RecordingsWindow::countAgain()
{
    // Every call starts over: the running count is called off, and old results and trace markers
    // are cleared before anything is decided.
    calledOff->store(lastCount);
    lastResult.reset();
    dropModel->clear();
    traceView->setMarkers({});
    const RecordingSummary *summary = selected();
    if (!summary || !summary->readable()) {
        counting = false;
        showResult();
        return;
    }
    RecountWorker::Order order;
    // Ids grow by one with each count, so a late signal from an older count fails the id checks in
    // showProgress() and takeCount().
    order.id = ++lastCount;
    order.path = summary->path;
    order.sensitivity = sensitivitySlider->value();
    order.enabled = {countSensor1Check->isChecked(), countSensor2Check->isChecked()};
    counting = true;
    countProgress->setValue(0);
    // The order is copied into the posted job, so later changes to the slider or boxes do not
    // change a count under way.
    thread.post([worker = recount, order] { worker->count(order); });
    showResult();
}

void RecordingsWindow::cancelCount()
{
    if (!counting)
        return;
    calledOff->store(lastCount);
    counting = false;
    showResult();
    // Set after showResult(), which would otherwise overwrite this text with an empty one.
    countStatus->setText(tr("Count cancelled"));
}

void RecordingsWindow::showProgress(quint64 id, double done)
{
    // For example, a fraction of 0.25 shows as 250 of 1000.
    if (id == lastCount && counting)
        countProgress->setValue(int(done * 1000));
}

void RecordingsWindow::takeCount(quint64 id, std::shared_ptr<const DropRecount::Result> result)
{
    // Results of an older id, results after a cancel, and results the worker gave up on are all
    // dropped.
    if (id != lastCount || !counting || result->cancelled)
        return;
    counting = false;
    lastResult = *result;
    dropModel->setDrops(lastResult->events, lastResult->intervalsMs);
    std::vector<TraceView::Marker> markers;
    markers.reserve(std::size_t(lastResult->events.size()));
    for (const DropEvent &drop : std::as_const(lastResult->events))
        markers.push_back({drop.sensor, lastResult->startedAt.msecsTo(drop.time) * 1'000'000});
    traceView->setMarkers(std::move(markers));
    showResult();
    // This is emitted only after the table, markers and labels show the new count.
    Q_EMIT counted();
}

void RecordingsWindow::showResult()
{
    // A result that could not read the recording counts as not done: it shows its problem and
    // leaves the panels empty.
    const bool done = lastResult && lastResult->readable();
    countProgress->setVisible(counting);
    cancelButton->setVisible(counting);
    cancelButton->setEnabled(counting);
    countButton->setEnabled(!selectedPath().isEmpty());
    const QLocale locale;
    if (counting)
        countStatus->setText(tr("Counting…"));
    else if (done)
        countStatus->setText(tr("Frames: %1 · Length: %2 · Sensitivity: %3 mm")
                                 .arg(locale.toString(lastResult->frames), formatDuration(lastResult->spanMs))
                                 .arg(lastResult->sensitivity));
    else if (lastResult)
        countStatus->setText(lastResult->problem());
    else
        countStatus->setText(selectedPath().isEmpty() ? tr("No recording chosen") : QString());

    for (const int sensor : {1, 2}) {
        QLabel *countLabel = sensor == 1 ? dropCountLabel1 : dropCountLabel2;
        QLabel *statsLabel = sensor == 1 ? statsLabel1 : statsLabel2;
        IntervalHistogramView *histogram = sensor == 1 ? histogram1 : histogram2;
        // With no readable result, the intervals are empty, so the statistics show 0 and the
        // histogram shows its note.
        const QList<qint64> intervals = done ? lastResult->intervals(sensor) : QList<qint64>();
        const qint32 drops = done ? lastResult->dropCount(sensor) : 0;
        countLabel->setText(done ? tr("Drops: %1").arg(drops) : tr("Drops: –"));
        countLabel->setAccessibleName(done ? tr("Sensor %1 drops counted again: %2").arg(sensor).arg(drops)
                                           : tr("Sensor %1 drops: not counted").arg(sensor));
        const IntervalStats stats = IntervalStats::of(intervals);
        if (stats.count == 0) {
            statsLabel->setText(tr("Intervals: 0"));
        } else {
            statsLabel->setText(tr("Intervals: %1\nMean: %2 ms · Median: %3 ms\nStandard deviation: %4 ms\n"
                                   "Minimum: %5 ms · Maximum: %6 ms")
                                    .arg(locale.toString(stats.count), locale.toString(stats.mean, 'f', 1),
                                         locale.toString(stats.median, 'f', 1),
                                         locale.toString(stats.standardDeviation, 'f', 1),
                                         locale.toString(stats.minimum), locale.toString(stats.maximum)));
        }
        histogram->setIntervals(intervals);
        (sensor == 1 ? saveIntervals1Button : saveIntervals2Button)->setEnabled(done);
    }
    saveTableButton->setEnabled(done);
}

void RecordingsWindow::onDropChosen()
{
    const int row = dropTable->currentIndex().isValid() ? dropTable->currentIndex().row() : -1;
    // This also guards against a current index left from a table that has since been cleared.
    if (row < 0 || !lastResult || row >= dropModel->rowCount())
        return;
    const DropEvent &drop = dropModel->event(row);
    const qint64 ns = lastResult->startedAt.msecsTo(drop.time) * 1'000'000;
    const std::optional<qint64> interval = dropModel->intervalMs(row);
    // For example, a drop 10 s in with an interval of 800 ms shows the stretch from 9 200 000 000
    // to 10 000 000 000 ns. A first drop, or one with a zero interval, is shown at the centre of a
    // fixed span instead.
    if (interval && *interval > 0) {
        // The interval that ends at this drop, and the drop marked.
        traceView->showInterval(drop.sensor, ns - *interval * 1'000'000, ns);
    } else {
        traceView->showMoment(TraceView::Marker{drop.sensor, ns}, dropSpanNs);
    }
}

QString RecordingsWindow::defaultStem() const
{
    const RecordingSummary *summary = selected();
    // The recording's start in yyyyMMdd_hhmmss form, or the current time when the start is
    // unknown.
    return summary && summary->startedAt.isValid()
               ? summary->startedAt.toString(QStringLiteral("yyyyMMdd_hhmmss"))
               : QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

bool RecordingsWindow::saveFrames(int sensor, bool shownSpanOnly)
{
    const RecordingSummary *summary = selected();
    if (!summary || !summary->readable())
        return false;
    const QString path = summary->path;
    std::optional<RecordingExport::Span> span;
    // A shown stretch is sent only when the view is zoomed; otherwise the whole recording is
    // written either way.
    if (shownSpanOnly && !traceView->viewport().isWhole())
        span = RecordingExport::Span{traceView->viewport().from(), traceView->viewport().to()};
    CsvSaveFlow flow = saveFlow(tr("Save Frames of Sensor %1").arg(sensor),
                                QStringLiteral("Sensor%1_Frames_%2.csv").arg(sensor).arg(defaultStem()),
                                tr("Frames have been saved to %1"));
    // The path, sensor and span are captured by value, so the write does not depend on the
    // selection when it runs.
    flow.write = [path, sensor, span](const QString &fileName) {
        const RecordingExport::Result result = RecordingExport::writeFile(path, sensor, fileName, span);
        QString error = result.writeError;
        // A problem reading the recording replaces any write error as the text reported.
        if (!result.readable())
            error = result.problem(path);
        return CsvSaveFlow::Outcome{result.written, error, true};
    };
    return flow.run();
}

// The save flow of this window's exports, with its texts; the caller gives the writing.
CsvSaveFlow RecordingsWindow::saveFlow(const QString &caption, const QString &defaultName,
                                       const QString &successText)
{
    CsvSaveFlow flow;
    flow.parent = this;
    flow.caption = caption;
    flow.defaultName = defaultName;
    flow.filter = tr("CSV Files (*.csv)");
    flow.existsTitle = tr("File exists");
    flow.existsQuestion = tr("The file %1 already exists.\nDo you want to replace it?");
    flow.errorTitle = tr("Error");
    flow.errorText = tr("Cannot write file %1:\n%2.");
    flow.successTitle = tr("Success");
    flow.successText = successText;
    flow.askName = saveFileNameProvider;
    return flow;
}

bool RecordingsWindow::saveIntervals(int sensor)
{
    // Refused while no count has finished, or when the last count could not read the recording.
    if (!lastResult || !lastResult->readable())
        return false;
    // What was shown when the button was pressed is what is saved.
    return IntervalExport::save(this, sensor, saveFileNameProvider, [result = *lastResult, sensor] {
        IntervalExport::Report report;
        report.header.sensitivity = result.sensitivity;
        report.header.totalDrops = result.dropCount(sensor);
        report.header.sessionMs = result.spanMs;
        // The events of both sensors are handed over, while the header counts only this sensor's
        // drops.
        report.events = result.events;
        return report;
    });
}

bool RecordingsWindow::saveIntervalTable()
{
    if (!lastResult || !lastResult->readable())
        return false;
    CsvSaveFlow flow = saveFlow(tr("Save Interval Table"), QStringLiteral("Intervals_%1.csv").arg(defaultStem()),
                                tr("Intervals have been saved to %1"));
    // The events are copied into the write, so a count that starts while the dialog is open does
    // not change what is saved.
    flow.write = [events = lastResult->events](const QString &fileName) {
        const QString error = TextFileWriter::write(fileName, IntervalTable::format(events));
        return CsvSaveFlow::Outcome{error.isEmpty(), error, true};
    };
    return flow.run();
}

void RecordingsWindow::retranslate()
{
    setWindowTitle(tr("Recordings"));
    listGroup->setTitle(tr("Recordings"));
    recordingList->setHeaderLabels({tr("Name"), tr("Started"), tr("Duration"), tr("Frames 1"), tr("Frames 2"),
                                    tr("State"), tr("Size")});
    recordingList->setAccessibleName(tr("Recordings, newest first"));
    renameButton->setText(tr("Rename…"));
    deleteButton->setText(tr("Delete…"));
    saveFramesButton->setText(tr("Save Frames"));
    saveFramesButton->setAccessibleName(tr("Save the frames of the chosen recording"));
    wholeFrames1->setText(tr("Sensor 1, whole recording…"));
    shownFrames1->setText(tr("Sensor 1, shown stretch…"));
    wholeFrames2->setText(tr("Sensor 2, whole recording…"));
    shownFrames2->setText(tr("Sensor 2, shown stretch…"));
    problemLabel->setAccessibleName(tr("Problems of the chosen recording"));
    traceGroup->setTitle(tr("Distance"));
    traceView->setAccessibleName(tr("Distance trace of the chosen recording"));
    traceView->setAccessibleDescription(tr("Wheel or +/− zoom, a drag with the right button zooms to its stretch, "
                                           "a drag or the arrow keys pan, Home shows the whole recording."));
    traceHint->setText(traceView->accessibleDescription());
    dropsGroup->setTitle(tr("Drops"));
    sensitivityLabel->setText(tr("Sensitivity: %1 mm").arg(sensitivitySlider->value()));
    sensitivitySlider->setAccessibleName(tr("Sensitivity to count again with"));
    countSensor1Check->setText(tr("Count sensor 1"));
    countSensor2Check->setText(tr("Count sensor 2"));
    countButton->setText(tr("Count"));
    cancelButton->setText(tr("Cancel"));
    countProgress->setAccessibleName(tr("Counting progress"));
    countStatus->setAccessibleName(tr("Count status"));
    sensor1Group->setTitle(tr("Sensor 1"));
    sensor2Group->setTitle(tr("Sensor 2"));
    statsLabel1->setAccessibleName(tr("Sensor 1 interval statistics"));
    statsLabel2->setAccessibleName(tr("Sensor 2 interval statistics"));
    histogram1->setAccessibleName(tr("Sensor 1 interval histogram"));
    histogram2->setAccessibleName(tr("Sensor 2 interval histogram"));
    dropTable->setAccessibleName(tr("Drops counted again"));
    saveIntervals1Button->setText(tr("Save Intervals"));
    saveIntervals2Button->setText(tr("Save Intervals"));
    saveIntervals1Button->setAccessibleName(tr("Save sensor 1 intervals counted again"));
    saveIntervals2Button->setAccessibleName(tr("Save sensor 2 intervals counted again"));
    // The table's corner is still a button to assistive technology.
    if (auto *corner = dropTable->findChild<QAbstractButton *>())
        corner->setAccessibleName(tr("Corner of the drop table"));
    saveTableButton->setText(tr("Save Interval Table"));
    saveTableButton->setAccessibleName(tr("Save every interval as a plain table"));
    dropModel->retranslate();
    // Rows are refilled for the new state texts. The bound on listed keeps this safe if the two
    // ever differ in length.
    for (int row = 0; row < recordingList->topLevelItemCount() && std::size_t(row) < listed.size(); ++row)
        fillRow(row);
    showResult();
}

void RecordingsWindow::changeEvent(QEvent *event)
{
    // A language change redoes every text, and the base class still gets the event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}
