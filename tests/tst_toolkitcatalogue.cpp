#include "app/startup.h"
#include "common/toolkitcatalogue.h"
#include "testfiles.h"
#include "testsupport.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

QString plain(QString text)
{
    return text.remove(u'&');
}

// The texts Qt draws itself in the main window's "Save data 1" run: the buttons of the save
// dialog and of the message box that asks before a file is replaced. Without their "&"
// markers: the dialog's own state decides whether its accept button has one.
struct ToolkitTexts
{
    QString save;
    QString cancel;
    QString yes;
    QString no;
    // The save dialogs chosen in and the questions answered: one of each.
    int dialogs = 0;
    int questions = 0;
};

// Runs "Save data 1" onto an existing file and answers what comes up: the save dialog with
// that file, the question about replacing it with No, the dialog then with Cancel. Nothing is
// written.
ToolkitTexts saveDialogTexts(MainWindow &w, const QString &existingFile)
{
    ToolkitTexts texts;
    int dialogsSeen = 0;
    ModalAnswer answer([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            if (++dialogsSeen > 1) {
                dialog->reject();
                return;
            }
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            if (!buttons) {
                dialog->reject();
                return;
            }
            for (QAbstractButton *button : buttons->buttons()) {
                const QDialogButtonBox::ButtonRole role = buttons->buttonRole(button);
                if (role == QDialogButtonBox::AcceptRole)
                    texts.save = plain(button->text());
                else if (role == QDialogButtonBox::RejectRole)
                    texts.cancel = plain(button->text());
            }
            if (ModalAnswer::chooseFile(dialog, existingFile))
                ++texts.dialogs;
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++texts.questions;
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                texts.yes = plain(yes->text());
            if (QAbstractButton *no = box->button(QMessageBox::No)) {
                texts.no = plain(no->text());
                no->click();
                return;
            }
        }
        modal->close();
    });
    w.saveData1Button->click();
    return texts;
}

} // namespace

// Qt's own catalogue is loaded beside ours, at start-up and at each switch of the language.
class TestToolkitCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void followsLanguage();
    void missingCatalogue();
};

void TestToolkitCatalogue::init()
{
    TestSupport::resetSettings();
}

void TestToolkitCatalogue::followsLanguage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("readings.csv"));
    TestFiles::writeRaw(existing, "kept\n");

    AppSettings::setLanguage(QStringLiteral("pl"));
    QTranslator startup;
    QVERIFY(Startup::installStartupTranslator(startup));
    QVERIFY2(ToolkitCatalogue::installed(),
             qPrintable(QStringLiteral("no qtbase_pl in %1 (package qt6-translations-l10n)")
                            .arg(ToolkitCatalogue::systemFolder())));
    MainWindow w;

    const auto check = [&](const ToolkitTexts &want) {
        const ToolkitTexts got = saveDialogTexts(w, existing);
        QVERIFY2(got.dialogs == 1, "the save dialog did not come up, or the file could not be chosen in it");
        QVERIFY2(got.questions == 1, "choosing an existing file brought no question about replacing it");
        QCOMPARE(got.save, want.save);
        QCOMPARE(got.cancel, want.cancel);
        QCOMPARE(got.yes, want.yes);
        QCOMPARE(got.no, want.no);
        QCOMPARE(TestFiles::readAll(existing), QByteArray("kept\n"));
    };
    const ToolkitTexts polish{QStringLiteral("Zachowaj"), QStringLiteral("Anuluj"),
                              QStringLiteral("Tak"), QStringLiteral("Nie")};
    const ToolkitTexts english{QStringLiteral("Save"), QStringLiteral("Cancel"),
                               QStringLiteral("Yes"), QStringLiteral("No")};
    check(polish);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(w.switchLanguage(QStringLiteral("en")));
    check(english);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(w.switchLanguage(QStringLiteral("pl")));
    check(polish);
}

// Without Qt's catalogue the program starts all the same: our texts in Polish, Qt's in English.
void TestToolkitCatalogue::missingCatalogue()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // One installed before goes too, rather than leaving another language's texts behind.
    QVERIFY(ToolkitCatalogue::install(QStringLiteral("pl")));

    AppSettings::setLanguage(QStringLiteral("pl"));
    QTranslator startup;
    QVERIFY(Startup::installStartupTranslator(startup, empty.path()));
    QCOMPARE(ToolkitCatalogue::installed(), nullptr);

    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.stoppersButton->text(), QStringLiteral("Stopery"));
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
}

QTEST_MAIN(TestToolkitCatalogue)
#include "tst_toolkitcatalogue.moc"
