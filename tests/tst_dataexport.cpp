/*
 * Tests the CSV export, both through saveDataToCsv fed a FrameLog and through MainWindow's save
 * buttons, menu action and saveSensorData. ExportAnswers sets up a ModalAnswer poll that answers
 * each modal widget as it opens. The save dialog gets a path typed in, and message boxes get
 * queued buttons or a button picked by its text. It also records the dialog's caption, filters and
 * suggested name, and each box's icon, title, text and parent. Each test builds a log or a window,
 * starts the export, then checks the recorded boxes and the files left in a temporary directory.
 */
#include "mainwindow/appmenu.h"
#include "common/appsettings.h"
#include "common/languagechoice.h"
#include "mainwindow/dataexport.h"
#include "rawview/framelog.h"
#include "frames/frameparser.h"
#include "mainwindow/mainwindow.h"

#include "filesizelimit.h"
#include "testfiles.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

using namespace TestFiles;

using Buttons = QList<QMessageBox::StandardButton>;

// Every export starts with this line, even when the log holds no frame, as the "header only" rows
// expect.
const QString header = QStringLiteral("Distance,Time (mm:ss),Milliseconds,Raw Time (ms)\n");
// Two raw frames, one per batch, and the rows the parser makes from them. For example, T65432 is
// 65432 ms, which is 65 s (01:05) plus 432 ms. The distance keeps its leading zero, as "0812".
const QStringList exampleLog{QStringLiteral("YY0812T65432E\n"), QStringLiteral("YY640T7007E\n")};
const QString exampleRows = QStringLiteral("0812,01:05,432,65432\n640,00:07,7,7007\n");

// Answers the save dialog and the message boxes of an export, and keeps what they showed.
// The save dialog gets `chosen` typed into its name field and is accepted (an empty name
// cancels it); the message boxes get `answers` in turn, then OK.
class ExportAnswers
{
public:
    // One message box as it was when answered. The parent is a QPointer, so it reads null if that
    // widget is gone before the test looks.
    struct Box
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QPointer<QWidget> parent;
    };

    // chosenName is a full path, or empty to cancel. The buttons answer the message boxes in the
    // order those boxes open.
    ExportAnswers(QString chosenName, Buttons buttons)
        : chosen(std::move(chosenName))
        , answers(std::move(buttons))
    {
    }

    // Titles in the order the boxes opened, so a test can compare the whole sequence at once.
    QStringList titles() const
    {
        QStringList list;
        for (const Box &box : boxes)
            list << box.title;
        return list;
    }

    // Runs while the save dialog is open, before it is answered.
    std::function<void()> whileDialogOpen;
    // A message box with a button of this text gets that button clicked (the menu's sensor
    // question); every other box gets the next of `answers`.
    QString choice;

    // Counts the file dialogs answered; a rejected sensor number must leave it at zero. The fields
    // below hold what the last dialog showed.
    int dialogs = 0;
    QWidget *dialogParent = nullptr;
    QString caption;
    QString suggestedName;
    QStringList filters;
    QList<Box> boxes;
    // Set when the queued answer is not among a box's buttons. The first button is then clicked so
    // the export does not wait for ever, and the tests require this to stay false.
    bool missedButton = false;

private:
    // The answer is given from a fresh event: the dialog's own overwrite question opens
    // inside accept(), and the poll that called us would not run again until it returns.
    void answer(QWidget *widget)
    {
        // The save dialog is on top again between its own question and its closing.
        if (widget->property("answered").toBool())
            return;
        // The mark makes a later poll that sees the same widget again do nothing, so one dialog is
        // never counted or answered twice.
        widget->setProperty("answered", true);
        if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
            ++dialogs;
            dialogParent = dialog->parentWidget();
            caption = dialog->windowTitle();
            filters = dialog->nameFilters();
            // If the dialog has no child of this name, the suggested name stays empty and the
            // default-name check fails.
            auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            suggestedName = nameEdit ? nameEdit->text() : QString();
            // Runs before a name is chosen, so anything appended here comes before the export
            // writes. The sensor tests rely on that to check the file is read after the dialog
            // closes.
            if (whileDialogOpen)
                whileDialogOpen();
            ModalAnswer::chooseFile(dialog, chosen);
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box)
            return;
        boxes.append(Box{box->icon(), box->windowTitle(), box->text(), box->parentWidget()});
        const QList<QAbstractButton *> offered = box->buttons();
        for (QAbstractButton *button : offered) {
            // A box offering the wanted text takes that click and does not use up a queued answer.
            if (!choice.isEmpty() && button->text() == choice) {
                QTimer::singleShot(0, button, &QAbstractButton::click);
                return;
            }
        }
        // When the queue is empty the box gets OK; otherwise takeFirst uses up one answer per box.
        const QMessageBox::StandardButton wanted = answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        QAbstractButton *button = box->button(wanted);
        if (!button) {
            missedButton = true;
            button = box->buttons().constFirst();
        }
        QTimer::singleShot(0, button, &QAbstractButton::click);
    }

    QString chosen;
    Buttons answers;
    // Declared last, so it is built after chosen and answers, which answer() reads, and destroyed
    // before them.
    ModalAnswer poll{[this](QWidget *widget) { answer(widget); }};
};

// Hidden files are listed too, so a leftover temporary dotfile would show up. Sorting by name
// matches the sorted expected list.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The name the save dialog should suggest: VORA_, then the day and month as two digits each and
// the year as four, then .csv.
QString defaultNameOn(QDate date)
{
    return QStringLiteral("VORA_%1.csv").arg(date.toString(QStringLiteral("ddMMyyyy")));
}

} // namespace

class TestDataExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void exportToFile_data();
    void exportToFile();
    void polishTextsEnglishHeader_data();
    void polishTextsEnglishHeader();
    void buttonsExportTheirSensor_data();
    void buttonsExportTheirSensor();
    void otherSensorNumbersAreRejected();
};

// Settings are reset before and after each test, so a port mode set by one test does not carry
// into the next.
void TestDataExport::init()
{
    TestSupport::resetSettings();
}

void TestDataExport::cleanup()
{
    init();
}

// Each row gives raw batches, what to type, what already exists and how to answer. It also gives
// what should end up on disk and which boxes should appear.
void TestDataExport::exportToFile_data()
{
    QTest::addColumn<QStringList>("batches");
    QTest::addColumn<QString>("chosen");   // typed into the save dialog; empty: cancelled
    QTest::addColumn<QString>("existing"); // a file there before; empty: none
    QTest::addColumn<Buttons>("answers");  // to the message boxes in turn
    QTest::addColumn<int>("sizeCap");      // bytes a file may grow to; 0: no cap
    QTest::addColumn<QString>("target");   // the file the export is for
    QTest::addColumn<QString>("contents"); // what it holds afterwards; empty: not written
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("reason");   // the system's description in an "Error" box

    // An empty string marks "none" in whichever column it fills.
    const QString none;
    const QStringList success{QStringLiteral("Success")};
    const QString run = QStringLiteral("run.csv");
    const QString exampleCsv = header + exampleRows;

    QTest::newRow("the two example frames") << exampleLog << run << none << Buttons{} << 0
        << run << exampleCsv << success << none;
    QTest::newRow("both frames in one batch") << QStringList{exampleLog.join(QString())} << run << none
        << Buttons{} << 0 << run << exampleCsv << success << none;
    QTest::newRow("no frame: header only, no message")
        << QStringList{QStringLiteral("noise YY1T2\n"), QStringLiteral("yy1t2e\n")} << run << none
        << Buttons{} << 0 << run << header << QStringList() << none;
    QTest::newRow("empty view: header only, no message") << QStringList() << run << none << Buttons{} << 0
        << run << header << QStringList() << none;
    QTest::newRow("name without extension gets .csv") << exampleLog << QStringLiteral("run") << none
        << Buttons{} << 0 << run << exampleCsv << success << none;
    QTest::newRow(".CSV in any case is kept") << exampleLog << QStringLiteral("run.CSV") << none
        << Buttons{} << 0 << QStringLiteral("run.CSV") << exampleCsv << success << none;
    QTest::newRow("other extension gets .csv") << exampleLog << QStringLiteral("run.txt") << none
        << Buttons{} << 0 << QStringLiteral("run.txt.csv") << exampleCsv << success << none;
    // "run" is extended to run.csv, which already exists, so the export itself asks before
    // replacing it.
    QTest::newRow("extended name exists, replaced on Yes") << exampleLog << QStringLiteral("run") << run
        << Buttons{QMessageBox::Yes} << 0 << run << exampleCsv
        << QStringList{QStringLiteral("File exists"), QStringLiteral("Success")} << none;
    QTest::newRow("extended name exists, kept on No") << exampleLog << QStringLiteral("run") << run
        << Buttons{QMessageBox::No} << 0 << run << none << QStringList{QStringLiteral("File exists")} << none;
    // The dialog's own question comes first and carries its caption; the export asks again.
    QTest::newRow("chosen name exists: the dialog asks, then the export") << exampleLog << run << run
        << Buttons{QMessageBox::Yes, QMessageBox::No} << 0 << run << none
        << QStringList{QStringLiteral("Save Data"), QStringLiteral("File exists")} << none;
    // An empty name cancels the dialog: no box appears and no file is written.
    QTest::newRow("cancelled") << exampleLog << none << none << Buttons{} << 0 << none << none
        << QStringList() << none;
    // The error text carries the system's description of the missing path, in the local encoding,
    // as the export shows it.
    QTest::newRow("missing folder") << exampleLog << QStringLiteral("missing/run.csv") << none << Buttons{}
        << 0 << QStringLiteral("missing/run.csv") << none << QStringList{QStringLiteral("Error")}
        << QString::fromLocal8Bit(std::strerror(ENOENT));
    // Far more rows than the cap allows: the failure comes after the file was opened.
    QTest::newRow("write fails: the reason, the old file kept, no success")
        << QStringList(2000, exampleLog.join(QString())) << QStringLiteral("run") << run
        << Buttons{QMessageBox::Yes} << 4096 << run << none
        << QStringList{QStringLiteral("File exists"), QStringLiteral("Error")}
        << QString::fromLocal8Bit(std::strerror(EFBIG));
}

void TestDataExport::exportToFile()
{
    QFETCH(QStringList, batches);
    QFETCH(QString, chosen);
    QFETCH(QString, existing);
    QFETCH(Buttons, answers);
    QFETCH(int, sizeCap);
    QFETCH(QString, target);
    QFETCH(QString, contents);
    QFETCH(QStringList, boxes);
    QFETCH(QString, reason);
#ifndef Q_OS_UNIX
    // Only the size-cap row needs this facility; the other rows still run on other systems.
    if (sizeCap > 0)
        QSKIP("The file size cap is a Unix facility");
#endif

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray previous("previous export\n");
    if (!existing.isEmpty())
        writeRaw(tmp.filePath(existing), previous);
    FrameLog log;
    for (const QString &batch : std::as_const(batches))
        log.appendBatch(batch);

    QWidget parent;
    // Relative names are resolved inside the temporary directory; an empty name stays empty so the
    // dialog is cancelled.
    ExportAnswers answerer(chosen.isEmpty() ? QString() : tmp.filePath(chosen), answers);
    // The date is read before and after, so a run that crosses midnight still matches one of the
    // two default names.
    const QDate before = QDate::currentDate();
#ifdef Q_OS_UNIX
    if (sizeCap > 0) {
        // The cap holds only while `limit` is in scope, so only this export runs under it.
        FileSizeLimit limit{rlim_t(sizeCap)};
        QVERIFY(limit.isActive());
        saveDataToCsv(&parent, log, FrameParser::parsePatternText());
    } else
#endif
    {
        saveDataToCsv(&parent, log, FrameParser::parsePatternText());
    }
    const QDate after = QDate::currentDate();

    QCOMPARE(answerer.dialogs, 1);
    QCOMPARE(answerer.dialogParent, &parent);
    QCOMPARE(answerer.caption, QStringLiteral("Save Data"));
    QCOMPARE(answerer.filters, QStringList{QStringLiteral("CSV Files (*.csv)")});
    QVERIFY2(answerer.suggestedName == defaultNameOn(before) || answerer.suggestedName == defaultNameOn(after),
             qPrintable(answerer.suggestedName));

    QVERIFY(!answerer.missedButton);
    QCOMPARE(answerer.titles(), boxes);
    // Paths appear in the texts with native separators, so the expected texts must use the same
    // form.
    const QString native = QDir::toNativeSeparators(tmp.filePath(target));
    for (const ExportAnswers::Box &box : std::as_const(answerer.boxes)) {
        // The save dialog's own question belongs to the dialog; the export's to its parent.
        if (box.title != answerer.caption)
            QCOMPARE(box.parent.data(), &parent);
        if (box.title == QLatin1String("Success")) {
            QCOMPARE(box.icon, QMessageBox::Information);
            QCOMPARE(box.text, QStringLiteral("Data has been saved to %1").arg(native));
        } else if (box.title == QLatin1String("File exists")) {
            QCOMPARE(box.icon, QMessageBox::Question);
            QCOMPARE(box.text, QStringLiteral("The file %1 already exists.\nDo you want to replace it?").arg(native));
        } else if (box.title == QLatin1String("Error")) {
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.text, QStringLiteral("Cannot write file %1:\n%2.").arg(native, reason));
        }
    }

    // A written file must match exactly. When nothing was written, a file that was already there
    // must keep its old bytes.
    if (!contents.isEmpty())
        QCOMPARE(readAll(tmp.filePath(target)), onDisk(contents));
    else if (!existing.isEmpty())
        QCOMPARE(readAll(tmp.filePath(existing)), previous);
    // Nothing but the export and what was there before; no temporary file left.
    QStringList expectedFiles;
    // A target in a subfolder is not listed among the directory's own files; in the missing-folder
    // row it is never created anyway.
    if (!contents.isEmpty() && !target.contains(u'/'))
        expectedFiles << target;
    if (!existing.isEmpty() && existing != target)
        expectedFiles << existing;
    // A refused or failed replacement leaves the old file, and it must be the only file there.
    if (!existing.isEmpty() && existing == target && contents.isEmpty())
        expectedFiles << existing;
    expectedFiles.sort();
    QCOMPARE(filesIn(tmp.path()), expectedFiles);
}

void TestDataExport::polishTextsEnglishHeader_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("replaced") << QStringLiteral("run")
        << QStringList{QStringLiteral("Plik istnieje"), QStringLiteral("Sukces")}
        << QStringList{QStringLiteral("The file %1 already exists.\nDo you want to replace it?"),
                       QStringLiteral("Dane zostały zapisane do %1")};
    QTest::newRow("missing folder") << QStringLiteral("missing/run")
        << QStringList{QStringLiteral("Błąd")}
        << QStringList{QStringLiteral("Cannot write file %1:\n%2.")};
}

void TestDataExport::polishTextsEnglishHeader()
{
    QFETCH(QString, chosen);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, texts);

    // Loads the Polish catalogue from the app's own path and removes it on every exit, so later
    // tests see English.
    QTranslator polish;
    QVERIFY(polish.load(LanguageChoice::cataloguePath(QStringLiteral("pl"))));
    QCoreApplication::installTranslator(&polish);
    const auto uninstall = qScopeGuard([&polish] { QCoreApplication::removeTranslator(&polish); });

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // The export appends .csv, so the pre-existing file goes where the export will land. Only the
    // row without a folder gets one, which makes the overwrite question appear.
    const QString target = tmp.filePath(chosen + QStringLiteral(".csv"));
    if (!chosen.contains(u'/'))
        writeRaw(target, "previous export\n");
    FrameLog log;
    for (const QString &batch : exampleLog)
        log.appendBatch(batch);

    QWidget parent;
    ExportAnswers answerer(tmp.filePath(chosen), Buttons{QMessageBox::Yes});
    saveDataToCsv(&parent, log, FrameParser::parsePatternText());

    QCOMPARE(answerer.caption, QStringLiteral("Zapisz dane"));
    QCOMPARE(answerer.filters, QStringList{QStringLiteral("Pliki CSV (*.csv)")});
    QCOMPARE(answerer.titles(), boxes);
    const QString native = QDir::toNativeSeparators(target);
    // Boxes are checked in order against both the translated titles and the texts the catalogue
    // leaves in English.
    for (int i = 0; i < boxes.size(); ++i) {
        const QString &text = answerer.boxes.at(i).text;
        // The texts the catalogues leave out stay English.
        if (texts.at(i).contains(QLatin1String("%2")))
            QCOMPARE(text, texts.at(i).arg(native, QString::fromLocal8Bit(std::strerror(ENOENT))));
        else
            QCOMPARE(text, texts.at(i).arg(native));
    }
    if (!chosen.contains(u'/'))
        QCOMPARE(readAll(target), onDisk(header + exampleRows));
}

void TestDataExport::buttonsExportTheirSensor_data()
{
    QTest::addColumn<int>("sensor");
    QTest::addColumn<QString>("route"); // "button", "request" or "menu"
    QTest::addColumn<bool>("dual");
    QTest::addColumn<QStringList>("titles");

    // Each view gets a frame while the dialog is open; it must be in the file as well.
    const QStringList success{QStringLiteral("Success")};
    // In dual-port mode the menu asks which sensor before the save dialog opens.
    const QStringList asked{QStringLiteral("Save data to file"), QStringLiteral("Success")};
    QTest::newRow("Save data 1") << 1 << QStringLiteral("button") << true << success;
    QTest::newRow("Save data 2") << 2 << QStringLiteral("button") << true << success;
    QTest::newRow("sensor 1 by request") << 1 << QStringLiteral("request") << false << success;
    QTest::newRow("sensor 2 by request") << 2 << QStringLiteral("request") << true << success;
    QTest::newRow("menu, single-port: sensor 1 unasked") << 1 << QStringLiteral("menu") << false << success;
    QTest::newRow("menu, dual-port: Sensor 1 chosen") << 1 << QStringLiteral("menu") << true << asked;
    QTest::newRow("menu, dual-port: Sensor 2 chosen") << 2 << QStringLiteral("menu") << true << asked;
}

void TestDataExport::buttonsExportTheirSensor()
{
    QFETCH(int, sensor);
    QFETCH(QString, route);
    QFETCH(bool, dual);
    QFETCH(QStringList, titles);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("sensor.csv"));

    // A test without dual mode runs single-port, where the menu exports sensor 1 without asking.
    AppSettings::setUseOneCom(!dual);
    MainWindow w;
    // Each view gets a distinct frame, so the rows show which sensor's log was written.
    w.rawView1.appendBatch(QStringLiteral("YY11T1000E\n"));
    w.rawView2.appendBatch(QStringLiteral("YY22T2000E\n"));
    ExportAnswers answerer(path, Buttons{});
    // Only the menu in dual-port mode shows a box with these buttons; the other routes never use
    // this choice.
    answerer.choice = sensor == 1 ? QStringLiteral("Sensor 1") : QStringLiteral("Sensor 2");
    answerer.whileDialogOpen = [&w] {
        w.rawView1.appendBatch(QStringLiteral("YY13T3000E\n"));
        w.rawView2.appendBatch(QStringLiteral("YY24T4000E\n"));
    };
    // Three ways to reach the same export: the sensor's button, the menu action, or a direct call.
    if (route == QLatin1String("button"))
        (sensor == 1 ? w.saveData1Button : w.saveData2Button)->click();
    else if (route == QLatin1String("menu"))
        w.appMenu->saveDataAction->trigger();
    else
        w.saveSensorData(sensor);

    // T1000 is 1000 ms, which becomes 00:01 with 0 ms, and likewise for the others. The frames
    // added while the dialog was open follow the first ones.
    const QString rows = sensor == 1 ? QStringLiteral("11,00:01,0,1000\n13,00:03,0,3000\n")
                                     : QStringLiteral("22,00:02,0,2000\n24,00:04,0,4000\n");
    QCOMPARE(answerer.dialogs, 1);
    // The dialog and every box belong to the main window, whichever route started the export.
    QCOMPARE(answerer.dialogParent, &w);
    QCOMPARE(answerer.titles(), titles);
    for (const ExportAnswers::Box &box : std::as_const(answerer.boxes))
        QCOMPARE(box.parent.data(), &w);
    QCOMPARE(readAll(path), onDisk(header + rows));
}

void TestDataExport::otherSensorNumbersAreRejected()
{
    MainWindow w;
    w.rawView1.appendBatch(QStringLiteral("YY11T1000E\n"));
    // A dialog opened all the same would be cancelled and counted.
    ExportAnswers answerer(QString(), Buttons{});
    // Both numbers must throw before any dialog opens, which the zero count below confirms.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, w.saveSensorData(0));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, w.saveSensorData(3));
    QCOMPARE(answerer.dialogs, 0);
    QVERIFY(answerer.boxes.isEmpty());
}

// The widgets need a full QApplication, unlike the appless curve tests.
QTEST_MAIN(TestDataExport)
#include "tst_dataexport.moc"
