#pragma once

#include "common/workerthread.h"
#include "drops/droprecount.h"
#include "review/recordingcatalog.h"
#include "review/recountworker.h"
#include "widgets/csvsaveflow.h"

#include <QMainWindow>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class DropTableModel;
class IntervalHistogramView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QTableView;
class QTimer;
class QTreeWidget;
class SessionIndex;
class TraceView;

// "Recordings": the session folder's recordings, newest first, with a name the user can give
// each; the chosen one's distance trace, its drops counted again at a sensitivity of the
// user's choice (on a thread of its own, with progress and Cancel), marked on the trace, listed
// and summed up per sensor; and its frames and intervals saved for analysis.
class RecordingsWindow : public QMainWindow
{
    Q_OBJECT

public:
    using NameProvider = CsvSaveFlow::NameProvider;

    explicit RecordingsWindow(QWidget *parent = nullptr);
    ~RecordingsWindow() override;

    // The folder listed; the session folder unless changed.
    void setFolder(const QString &folder);
    // The recording the running measurement writes, through the writer's index; empty while
    // none is written. While one is, the list and its trace follow it every second.
    void setRunningRecording(const QString &path, std::shared_ptr<const SessionIndex> index);
    // What the next count uses (the live window's choice when the window is opened).
    void setSensitivity(qint32 mm);
    void setSensorEnabled(int sensor, bool enabled);
    // Replaces the save-file dialog of every export.
    void setSaveFileNameProvider(NameProvider provider);

    // Reads the folder again and keeps the chosen recording chosen.
    void refreshList();
    // Chooses the recording at `path`; false when it is not listed.
    bool selectRecording(const QString &path);
    QString selectedPath() const;
    const std::vector<RecordingSummary> &recordings() const { return listed; }

    // Asks for a new name of the chosen recording / whether to delete it.
    void renameSelected();
    void deleteSelected();
    // Counts the chosen recording's drops again; what was shown goes at once.
    void countAgain();
    void cancelCount();
    bool isCounting() const { return counting; }
    // The last count of the chosen recording; none while counting or before.
    const std::optional<DropRecount::Result> &result() const { return lastResult; }

    // Exports of the chosen recording: `sensor`'s frames, of the whole recording or of the
    // stretch the trace shows; `sensor`'s intervals as the report; every interval as the plain
    // table. Each returns whether a file was written.
    bool saveFrames(int sensor, bool shownSpanOnly);
    bool saveIntervals(int sensor);
    bool saveIntervalTable();

    QTreeWidget *recordingList = nullptr;
    QPushButton *renameButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *saveFramesButton = nullptr;
    QMenu *saveFramesMenu = nullptr;
    QLabel *problemLabel = nullptr;
    TraceView *traceView = nullptr;
    QLabel *traceHint = nullptr;
    QLabel *sensitivityLabel = nullptr;
    QSlider *sensitivitySlider = nullptr;
    QCheckBox *countSensor1Check = nullptr;
    QCheckBox *countSensor2Check = nullptr;
    QPushButton *countButton = nullptr;
    QProgressBar *countProgress = nullptr;
    QPushButton *cancelButton = nullptr;
    QLabel *countStatus = nullptr;
    QLabel *dropCountLabel1 = nullptr;
    QLabel *dropCountLabel2 = nullptr;
    QLabel *statsLabel1 = nullptr;
    QLabel *statsLabel2 = nullptr;
    IntervalHistogramView *histogram1 = nullptr;
    IntervalHistogramView *histogram2 = nullptr;
    QTableView *dropTable = nullptr;
    DropTableModel *dropModel = nullptr;
    QPushButton *saveIntervals1Button = nullptr;
    QPushButton *saveIntervals2Button = nullptr;
    QPushButton *saveTableButton = nullptr;
    QTimer *runningTimer = nullptr;

Q_SIGNALS:
    // A count has ended and its result is shown.
    void counted();

protected:
    void changeEvent(QEvent *event) override;

private:
    enum ListColumn { NameColumn, StartedColumn, DurationColumn, Frames1Column, Frames2Column,
                      StateColumn, SizeColumn, ListColumnCount };

    QGroupBox *createSensorPanel(int sensor, QLabel *&dropCountLabel, QLabel *&statsLabel,
                                 IntervalHistogramView *&histogram, QPushButton *&saveButton);
    void retranslate();
    void showList();
    void fillRow(int row);
    // The state column's text and the problem line of a recording.
    QString stateText(const RecordingSummary &summary) const;
    void onSelectionChanged();
    void showSelected();
    void updateRunning();
    void showResult();
    void showProgress(quint64 id, double done);
    void takeCount(quint64 id, std::shared_ptr<const DropRecount::Result> result);
    void onDropChosen();
    const RecordingSummary *selected() const;
    // Whether `path` names the recording being written.
    bool isRunning(const QString &path) const;
    QString defaultStem() const;
    CsvSaveFlow saveFlow(const QString &caption, const QString &defaultName, const QString &successText);

    QString folder;
    std::vector<RecordingSummary> listed;
    QString shownPath;
    bool shownReadable = false;
    QString runningPath;
    std::shared_ptr<const SessionIndex> runningIndex;
    std::optional<qint64> runningOriginNs;
    NameProvider saveFileNameProvider;
    std::optional<DropRecount::Result> lastResult;
    bool counting = false;
    quint64 lastCount = 0;
    QGroupBox *listGroup = nullptr;
    QGroupBox *traceGroup = nullptr;
    QGroupBox *dropsGroup = nullptr;
    QGroupBox *sensor1Group = nullptr;
    QGroupBox *sensor2Group = nullptr;
    QAction *wholeFrames1 = nullptr;
    QAction *shownFrames1 = nullptr;
    QAction *wholeFrames2 = nullptr;
    QAction *shownFrames2 = nullptr;

    std::shared_ptr<std::atomic<quint64>> calledOff = std::make_shared<std::atomic<quint64>>(0);
    // Last: its thread ends before the window's members go.
    WorkerThread thread{QStringLiteral("counting again")};
    RecountWorker *recount = nullptr;
};
