#pragma once

#include "widgets/csvsaveflow.h"
#include "drops/droprecount.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QThread;

// "Count Drops Again": counts the drops of a recording again, the running session's or a
// session file's, with a sensitivity of the user's choice; shows each sensor's count and
// intervals and saves the intervals as the live interval export does.
class RecountDialog : public QDialog
{
    Q_OBJECT

public:
    // Asks for the session file to open, starting in `folder`; an empty answer cancels.
    using OpenFileNameProvider = std::function<QString(
        QWidget *parent, const QString &caption, const QString &folder, const QString &filter)>;

    explicit RecountDialog(QWidget *parent = nullptr);
    // Waits for a count that is still running.
    ~RecountDialog() override;

    // The file the running measurement records to; empty while none records.
    void setRecordingPath(const QString &path);
    // What the next count uses unless the user changes it.
    void setSensitivity(qint32 mm);
    void setSensorEnabled(int sensor, bool enabled);
    // Replace the open-file dialog and the interval export's save-file dialog.
    void setOpenFileNameProvider(OpenFileNameProvider provider);
    void setSaveFileNameProvider(CsvSaveFlow::NameProvider provider);

    // The last count; none before the first.
    const std::optional<DropRecount::Result> &result() const { return lastResult; }
    // Whether a count is running.
    bool isCounting() const { return worker != nullptr; }

    QRadioButton *runningSessionChoice = nullptr;
    QRadioButton *sessionFileChoice = nullptr;
    QLineEdit *sessionFileEdit = nullptr;
    QPushButton *chooseFileButton = nullptr;
    QSpinBox *sensitivitySpin = nullptr;
    QCheckBox *countSensor1Check = nullptr;
    QCheckBox *countSensor2Check = nullptr;
    QPushButton *countButton = nullptr;
    QLabel *problemLabel = nullptr;
    QLabel *summaryLabel = nullptr;
    QLabel *dropCountLabel1 = nullptr;
    QLabel *dropCountLabel2 = nullptr;
    QPlainTextEdit *intervalLog1 = nullptr;
    QPlainTextEdit *intervalLog2 = nullptr;
    QPushButton *saveIntervals1Button = nullptr;
    QPushButton *saveIntervals2Button = nullptr;
    QDialogButtonBox *buttons = nullptr;

Q_SIGNALS:
    // A count has ended and its result is shown (and a file that could not be read told).
    void counted();

protected:
    void changeEvent(QEvent *event) override;

private:
    QGroupBox *createSensorPanel(QLabel *&dropCountLabel, QPlainTextEdit *&intervalLog,
                                 QPushButton *&saveButton);
    void retranslate();
    // The fixed texts and the shown result, in the current language.
    void showResult();
    void updateChoices();
    void chooseFile();
    void count();
    void saveIntervals(int sensor);
    // The file the next count reads; empty when the chosen source has none.
    QString sourcePath() const;

    QGroupBox *sourceGroup = nullptr;
    QLabel *sensitivityCaption = nullptr;
    QGroupBox *sensor1Group = nullptr;
    QGroupBox *sensor2Group = nullptr;
    QString recordingPath;
    QString chosenPath;
    OpenFileNameProvider openFileNameProvider;
    CsvSaveFlow::NameProvider saveFileNameProvider;
    std::optional<DropRecount::Result> lastResult;
    // Counts on a thread of its own: a recording of hours takes a while to read, and readings
    // keep arriving meanwhile.
    QThread *worker = nullptr;
};
