/*
 * A dialog that counts again the drops of a session file or of the running session, with a chosen
 * sensitivity and chosen sensors. The count runs on its own thread. It then shows the counts and
 * intervals for each sensor and lets each sensor's intervals be saved. count() starts a QThread
 * whose finished handler stores lastResult, updates the choices and refreshes the view through
 * showResult(). `worker` stays set from count() until that handler runs, which blocks a second
 * count and the Count button. retranslate() sets every text and runs at construction and on each
 * language change.
 */
#include "stoppers/recountdialog.h"

#include "recording/sessionfolder.h"
#include "drops/durationformat.h"
#include "stoppers/intervalexport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <memory>
#include <utility>

RecountDialog::RecountDialog(QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);

    sourceGroup = new QGroupBox(this);
    auto *sourceLayout = new QGridLayout(sourceGroup);
    runningSessionChoice = new QRadioButton(sourceGroup);
    sessionFileChoice = new QRadioButton(sourceGroup);
    // The group makes the two radio buttons exclusive, so only runningSessionChoice's toggled
    // signal needs a connection.
    auto *choices = new QButtonGroup(this);
    choices->addButton(runningSessionChoice);
    choices->addButton(sessionFileChoice);
    // The file is the default because the running-session choice stays disabled until
    // setRecordingPath() gives it a path.
    sessionFileChoice->setChecked(true);
    sessionFileEdit = new QLineEdit(sourceGroup);
    sessionFileEdit->setReadOnly(true);
    sessionFileEdit->setMinimumWidth(320);
    chooseFileButton = new QPushButton(sourceGroup);
    sourceLayout->addWidget(runningSessionChoice, 0, 0, 1, 3);
    sourceLayout->addWidget(sessionFileChoice, 1, 0);
    sourceLayout->addWidget(sessionFileEdit, 1, 1);
    sourceLayout->addWidget(chooseFileButton, 1, 2);
    layout->addWidget(sourceGroup);

    auto *options = new QHBoxLayout;
    sensitivityCaption = new QLabel(this);
    sensitivitySpin = new QSpinBox(this);
    // The live window's slider spans the same.
    sensitivitySpin->setRange(1, 100);
    sensitivitySpin->setValue(DropDetector::defaultSensitivity);
    sensitivityCaption->setBuddy(sensitivitySpin);
    countSensor1Check = new QCheckBox(this);
    countSensor2Check = new QCheckBox(this);
    countSensor1Check->setChecked(true);
    countSensor2Check->setChecked(true);
    countButton = new QPushButton(this);
    options->addWidget(sensitivityCaption);
    options->addWidget(sensitivitySpin);
    options->addWidget(countSensor1Check);
    options->addWidget(countSensor2Check);
    options->addStretch();
    options->addWidget(countButton);
    layout->addLayout(options);

    problemLabel = new QLabel(this);
    problemLabel->setWordWrap(true);
    problemLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problemLabel->hide();
    layout->addWidget(problemLabel);
    summaryLabel = new QLabel(this);
    layout->addWidget(summaryLabel);

    auto *panels = new QHBoxLayout;
    // createSensorPanel() fills the three member pointers through its reference parameters, so
    // both panels are built the same way.
    sensor1Group = createSensorPanel(dropCountLabel1, intervalLog1, saveIntervals1Button);
    sensor2Group = createSensorPanel(dropCountLabel2, intervalLog2, saveIntervals2Button);
    panels->addWidget(sensor1Group);
    panels->addWidget(sensor2Group);
    layout->addLayout(panels);

    buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &RecountDialog::reject);
    connect(chooseFileButton, &QPushButton::clicked, this, &RecountDialog::chooseFile);
    connect(countButton, &QPushButton::clicked, this, &RecountDialog::count);
    connect(runningSessionChoice, &QRadioButton::toggled, this, &RecountDialog::updateChoices);
    connect(saveIntervals1Button, &QPushButton::clicked, this, [this] { saveIntervals(1); });
    connect(saveIntervals2Button, &QPushButton::clicked, this, [this] { saveIntervals(2); });

    // retranslate() ends with showResult(), which sets the labels for "nothing counted";
    // updateChoices() then enables Count only when there is a path.
    retranslate();
    updateChoices();
}

QGroupBox *RecountDialog::createSensorPanel(QLabel *&dropCountLabel, QPlainTextEdit *&intervalLog,
                                            QPushButton *&saveButton)
{
    auto *group = new QGroupBox(this);
    auto *layout = new QVBoxLayout(group);
    dropCountLabel = new QLabel(group);
    dropCountLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(dropCountLabel);
    intervalLog = new QPlainTextEdit(group);
    intervalLog->setReadOnly(true);
    layout->addWidget(intervalLog);
    saveButton = new QPushButton(group);
    // Stays disabled until a readable result exists; showResult() turns it on.
    saveButton->setEnabled(false);
    layout->addWidget(saveButton);
    return group;
}

void RecountDialog::setRecordingPath(const QString &path)
{
    recordingPath = path;
    runningSessionChoice->setToolTip(QDir::toNativeSeparators(path));
    // A recording that starts is what the user most likely wants counted, unless a file was
    // chosen already.
    if (!path.isEmpty() && chosenPath.isEmpty())
        runningSessionChoice->setChecked(true);
    updateChoices();
}

void RecountDialog::setSensitivity(qint32 mm)
{
    sensitivitySpin->setValue(mm);
}

void RecountDialog::setSensorEnabled(int sensor, bool enabled)
{
    (sensor == 1 ? countSensor1Check : countSensor2Check)->setChecked(enabled);
}

void RecountDialog::setOpenFileNameProvider(OpenFileNameProvider provider)
{
    openFileNameProvider = std::move(provider);
}

void RecountDialog::setSaveFileNameProvider(CsvSaveFlow::NameProvider provider)
{
    saveFileNameProvider = std::move(provider);
}

void RecountDialog::updateChoices()
{
    runningSessionChoice->setEnabled(!recordingPath.isEmpty());
    // When the recording goes away while it was chosen, the choice falls back to the file and the
    // group unchecks the running one.
    if (recordingPath.isEmpty() && runningSessionChoice->isChecked())
        sessionFileChoice->setChecked(true);
    // Count needs a path for the current choice and no count running.
    countButton->setEnabled(!sourcePath().isEmpty() && !worker);
}

QString RecountDialog::sourcePath() const
{
    return runningSessionChoice->isChecked() ? recordingPath : chosenPath;
}

void RecountDialog::chooseFile()
{
    const QString caption = tr("Open Session File");
    const QString folder = SessionFolder::defaultPath();
    const QString filter = tr("Session Files (*%1)").arg(SessionFolder::fileSuffix());
    // A provider, when set, replaces the file dialog and takes the same arguments; an empty answer
    // means cancelled and changes nothing.
    const QString path = openFileNameProvider
                             ? openFileNameProvider(this, caption, folder, filter)
                             : QFileDialog::getOpenFileName(this, caption, folder, filter);
    if (path.isEmpty())
        return;
    chosenPath = path;
    sessionFileEdit->setText(QDir::toNativeSeparators(path));
    // Choosing a file also selects the file as the source, even if the running session was chosen.
    sessionFileChoice->setChecked(true);
    updateChoices();
}

RecountDialog::~RecountDialog()
{
    // A QThread must not be destroyed while it runs. The thread is a child of the dialog and is
    // deleted with it, so the wait comes first.
    if (worker)
        worker->wait();
}

void RecountDialog::count()
{
    const QString path = sourcePath();
    if (path.isEmpty() || worker)
        return;
    // The settings are read when Count is pressed. The recount is copied into the thread's lambda,
    // so later changes to the spin box or the checks do not reach a running count.
    DropRecount recount(sensitivitySpin->value());
    recount.setEnabled(1, countSensor1Check->isChecked());
    recount.setEnabled(2, countSensor2Check->isChecked());
    // Shared between the thread, which writes it, and the finished handler, which reads it only
    // after the thread has ended.
    auto outcome = std::make_shared<DropRecount::Result>();
    worker = QThread::create([recount, path, outcome] { *outcome = recount.run(path); });
    worker->setParent(this);
    // With `this` as context the handler runs on the dialog's thread. `worker` is cleared before
    // updateChoices(), so Count is enabled again.
    connect(worker, &QThread::finished, this, [this, outcome] {
        worker->deleteLater();
        worker = nullptr;
        // lastResult changes only here, when a count finishes; a failed count still replaces the
        // previous result.
        lastResult = std::move(*outcome);
        updateChoices();
        showResult();
        // An unreadable file shows in problemLabel through showResult() and is also announced in a
        // message box.
        if (!lastResult->readable())
            QMessageBox::warning(this, tr("Count Drops Again"), lastResult->problem());
        // Emitted after the view is refreshed, so a receiver sees the new counts in the dialog.
        Q_EMIT counted();
    });
    countButton->setEnabled(false);
    // Matches what showResult() would show now that `worker` is set.
    summaryLabel->setText(tr("Counting…"));
    worker->start();
}

void RecountDialog::saveIntervals(int sensor)
{
    // Nothing to save before a readable count. The buttons are disabled then as well, so this only
    // guards other calls.
    if (!lastResult || !lastResult->readable())
        return;
    // A copy: what was shown when the button was pressed is what is saved.
    IntervalExport::save(this, sensor, saveFileNameProvider, [result = *lastResult, sensor] {
        IntervalExport::Report report;
        // save() sets when it was made.
        report.header = result.reportHeader(sensor, QDateTime());
        report.events = result.events;
        return report;
    });
}

void RecountDialog::showResult()
{
    // `counted` needs a result that was readable; an unreadable result still shows its problem.
    const bool counted = lastResult && lastResult->readable();
    const QString problem = lastResult ? lastResult->problem() : QString();
    problemLabel->setText(problem);
    problemLabel->setVisible(!problem.isEmpty());
    // A running count takes precedence over the last result's summary, which matters when
    // retranslate() runs during a count.
    if (worker) {
        summaryLabel->setText(tr("Counting…"));
    } else if (counted) {
        summaryLabel->setText(tr("Frames: %1 · Length: %2 · Sensitivity: %3 mm")
                                  .arg(lastResult->frames)
                                  .arg(formatDuration(lastResult->spanMs))
                                  .arg(lastResult->sensitivity));
    } else {
        summaryLabel->setText(tr("Nothing counted yet"));
    }

    // Without a readable result both sensors show 0 drops.
    const qint32 drops1 = counted ? lastResult->dropCount(1) : 0;
    const qint32 drops2 = counted ? lastResult->dropCount(2) : 0;
    dropCountLabel1->setText(tr("Drops: %1").arg(drops1));
    dropCountLabel2->setText(tr("Drops: %1").arg(drops2));
    // The count alone would not say whose drops these are, nor that they are not the live ones.
    dropCountLabel1->setAccessibleName(tr("Sensor 1 drops counted again: %1").arg(drops1));
    dropCountLabel2->setAccessibleName(tr("Sensor 2 drops counted again: %1").arg(drops2));

    for (const int sensor : {1, 2}) {
        QString lines;
        if (counted) {
            for (const qint64 interval : lastResult->intervals(sensor))
                lines += DropDetector::intervalLogLine(interval);
        }
        QPlainTextEdit *log = sensor == 1 ? intervalLog1 : intervalLog2;
        // Replaced only when it differs, since setPlainText() resets the scroll position and
        // selection; a repeated showResult() on a language change leaves the log as it is.
        if (log->toPlainText() != lines)
            log->setPlainText(lines);
    }
    saveIntervals1Button->setEnabled(counted);
    saveIntervals2Button->setEnabled(counted);
}

void RecountDialog::retranslate()
{
    setWindowTitle(tr("Count Drops Again"));
    sourceGroup->setTitle(tr("Recording"));
    runningSessionChoice->setText(tr("Running session"));
    sessionFileChoice->setText(tr("Session file:"));
    sessionFileEdit->setPlaceholderText(tr("No file chosen"));
    sessionFileEdit->setAccessibleName(tr("Session file to count again"));
    chooseFileButton->setText(tr("Choose…"));
    sensitivityCaption->setText(tr("Sensitivity:"));
    sensitivitySpin->setSuffix(tr(" mm"));
    sensitivitySpin->setAccessibleName(tr("Sensitivity to count again with"));
    // Its field takes the keyboard focus, and a screen reader reads that one's name.
    if (auto *field = sensitivitySpin->findChild<QLineEdit *>())
        field->setAccessibleName(sensitivitySpin->accessibleName());
    countSensor1Check->setText(tr("Count sensor 1"));
    countSensor2Check->setText(tr("Count sensor 2"));
    countButton->setText(tr("Count"));
    sensor1Group->setTitle(tr("Sensor 1"));
    sensor2Group->setTitle(tr("Sensor 2"));
    intervalLog1->setPlaceholderText(tr("Time differences between drops"));
    intervalLog2->setPlaceholderText(tr("Time differences between drops"));
    intervalLog1->setAccessibleName(tr("Sensor 1 drop intervals counted again"));
    intervalLog2->setAccessibleName(tr("Sensor 2 drop intervals counted again"));
    saveIntervals1Button->setText(tr("Save Intervals"));
    saveIntervals2Button->setText(tr("Save Intervals"));
    saveIntervals1Button->setAccessibleName(tr("Save sensor 1 intervals counted again"));
    saveIntervals2Button->setAccessibleName(tr("Save sensor 2 intervals counted again"));
    // Texts that depend on the result (summary, counts and their accessible names) are rebuilt by
    // showResult().
    showResult();
}

void RecountDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The event still goes to QDialog after the texts are set.
    QDialog::changeEvent(event);
}
