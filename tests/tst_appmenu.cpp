/*
 * Tests the menu that AppMenu adds to a main window's menu bar, and how MainWindow responds to it.
 * Before and after each test the stored settings are reset. A test either builds an AppMenu on a
 * plain QMainWindow or takes the one that MainWindow creates. It then triggers actions and checks
 * the resulting signals, check marks, texts and stored language. Message boxes that open inside a
 * trigger are answered by a BoxAnswer set up beforehand, which records each box so its title,
 * text, buttons, icon and parent can be compared afterwards.
 */
#include "mainwindow/aboutusdialog.h"
#include "mainwindow/appmenu.h"
#include "common/appsettings.h"
#include "common/languagechoice.h"
#include "graph/graphwindow.h"
#include "mainwindow/mainwindow.h"
#include "portsettings/portsettings.h"
#include "testsupport.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#ifdef Q_OS_UNIX
#include "ptypair.h"
#endif

#include <memory>

namespace {

// What a modal message box showed before the test closed it.
struct SeenBox
{
    QString title;
    QString text;
    // Button texts in the order QMessageBox::buttons() returns them, so comparing the lists also
    // checks the order of the buttons.
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Kept so a test can check which window the box was parented to.
    QWidget *parent = nullptr;
};

// Copies what a box shows while it is still open. The brace initialiser leaves the button list
// empty, so it is filled afterwards from the box's buttons.
SeenBox describe(QMessageBox *box)
{
    SeenBox seen{box->windowTitle(), box->text(), {}, box->icon(), box->parentWidget()};
    const QList<QAbstractButton *> buttons = box->buttons();
    for (const QAbstractButton *button : buttons)
        seen.buttons.append(button->text());
    return seen;
}

// Answers every message box by clicking the button labelled `answer` (the escape button when
// `answer` is empty) and records what each box showed.
struct BoxAnswer
{
    // The lambda is handed to ModalAnswer, which the tests read afterwards through modal.answered.
    // A BoxAnswer must be built before the trigger, because the box opens and is answered inside
    // that call.
    explicit BoxAnswer(const QString &answer = QString())
        : modal([this, answer](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            // Any other modal widget is closed without being recorded, so seen holds message boxes
            // only.
            if (!box) {
                widget->close();
                return;
            }
            seen.append(describe(box));
            const QList<QAbstractButton *> buttons = box->buttons();
            for (QAbstractButton *button : buttons) {
                // Matching is by exact text, so a translated box needs the translated label, as
                // the Polish row of sensorToSave passes.
                if (button->text() == answer) {
                    button->click();
                    return;
                }
            }
            // When no button matches, which includes an empty answer, Escape makes the box reject
            // through its escape button, as a user pressing Escape would.
            QTest::keyClick(box, Qt::Key_Escape);
        })
    {
    }

    QList<SeenBox> seen;
    ModalAnswer modal;
};

} // namespace

// Makes the embedded catalogues unloadable for as long as it lives.
class CataloguesWithdrawn
{
public:
    // Q_CLEANUP_RESOURCE unregisters the compiled-in tavlin_translations resource and the
    // destructor registers it again, so the catalogues are missing only within this object's
    // scope. Copying is deleted so the resource cannot be registered twice.
    CataloguesWithdrawn() { Q_CLEANUP_RESOURCE(tavlin_translations); }
    ~CataloguesWithdrawn() { Q_INIT_RESOURCE(tavlin_translations); }
    CataloguesWithdrawn(const CataloguesWithdrawn &) = delete;
    CataloguesWithdrawn &operator=(const CataloguesWithdrawn &) = delete;
};

class TestAppMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void entries();
    void checkMarksFromStore_data();
    void checkMarksFromStore();
    void entriesEmitRequests_data();
    void entriesEmitRequests();
    void sensorToSave_data();
    void sensorToSave();
    void switchAtRunTime();
    void failedSwitchStoresChoice_data();
    void failedSwitchStoresChoice();
    void windowAnswersRequests();
    void measurementEntryFollowsToggle();
    void failedStartKeepsStartEntry();
};

// Runs before every test function, and cleanup calls it again, so stored values such as the
// language and the port mode do not carry into the next test.
void TestAppMenu::init()
{
    TestSupport::resetSettings();
}

void TestAppMenu::cleanup()
{
    init();
}

void TestAppMenu::entries()
{
    QMainWindow window;
    // Built on a plain QMainWindow with nullptr as its second argument, so only the menu itself is
    // under test. The window becomes its parent and owns it.
    auto *menu = new AppMenu(&window, nullptr);
    QCOMPARE(menu->parent(), &window);

    const QList<QAction *> bar = window.menuBar()->actions();
    QCOMPARE(bar.size(), 1);
    QCOMPARE(bar.first()->menu(), menu->menu);
    QCOMPARE(menu->menu->title(), QStringLiteral("☰ Menu"));
    // Checks the leading symbol by code point as well, so a look-alike glyph or a change in source
    // encoding fails here.
    QCOMPARE(menu->menu->title().at(0), QChar(0x2630));

    // nullptr stands for a separator.
    const QList<QAction *> expected{menu->portSettingsAction, menu->graphAction, nullptr,
        menu->measurementAction, menu->saveDataAction, nullptr, menu->languageMenu->menuAction(),
        nullptr, menu->aboutUsAction, menu->recordingsAction};
    const QStringList texts{QStringLiteral("Port settings"), QStringLiteral("Graph"), QString(),
        QStringLiteral("Start measurement"), QStringLiteral("Save data to file"), QString(),
        QStringLiteral("Language"), QString(), QStringLiteral("About us"),
        QStringLiteral("Recordings")};
    const QList<QAction *> actual = menu->menu->actions();
    QCOMPARE(actual.size(), expected.size());
    // Expected and texts are matched by position. A null entry requires a separator at that index,
    // and every other entry must be that same action, with that text and no shortcut.
    for (int i = 0; i < actual.size(); ++i) {
        if (expected[i]) {
            QCOMPARE(actual[i], expected[i]);
            QCOMPARE(actual[i]->text(), texts[i]);
            QVERIFY(actual[i]->shortcut().isEmpty());
        } else {
            QVERIFY2(actual[i]->isSeparator(), qPrintable(QString::number(i)));
        }
    }

    // The language entries sit in a submenu of their own and in one exclusive group, so checking
    // one unchecks the other.
    QCOMPARE(menu->languageMenu->parent(), menu->menu);
    QCOMPARE(menu->languageMenu->actions(), (QList<QAction *>{menu->englishAction, menu->polishAction}));
    QCOMPARE(menu->englishAction->text(), QStringLiteral("English"));
    QCOMPARE(menu->polishAction->text(), QStringLiteral("Polish"));
    QVERIFY(menu->languageGroup->isExclusive());
    QCOMPARE(menu->languageGroup->actions(), (QList<QAction *>{menu->englishAction, menu->polishAction}));
    // The actions and the group are parented to the window, not to the menu.
    for (QAction *action : {menu->portSettingsAction, menu->graphAction, menu->measurementAction,
                            menu->saveDataAction, menu->aboutUsAction, menu->englishAction,
                            menu->polishAction})
        QCOMPARE(action->parent(), &window);
    QCOMPARE(menu->languageGroup->parent(), &window);
    QVERIFY(menu->englishAction->isCheckable());
    QVERIFY(menu->polishAction->isCheckable());
    // The measurement entry shows its state through its text, not a check mark, and
    // setMeasurementRunning switches between the two texts.
    QVERIFY(!menu->measurementAction->isCheckable());

    menu->setMeasurementRunning(true);
    QCOMPARE(menu->measurementAction->text(), QStringLiteral("Stop measurement"));
    menu->setMeasurementRunning(false);
    QCOMPARE(menu->measurementAction->text(), QStringLiteral("Start measurement"));
}

void TestAppMenu::checkMarksFromStore_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("polish");

    // Only the exact codes en and pl mark an entry. A missing key, an empty value, a different
    // case, a region suffix or an unknown code all leave both entries unchecked.
    QTest::newRow("absent") << false << QString() << false << false;
    QTest::newRow("empty") << true << QString() << false << false;
    QTest::newRow("en") << true << QStringLiteral("en") << true << false;
    QTest::newRow("pl") << true << QStringLiteral("pl") << false << true;
    QTest::newRow("EN") << true << QStringLiteral("EN") << false << false;
    QTest::newRow("Pl") << true << QStringLiteral("Pl") << false << false;
    QTest::newRow("pl_PL") << true << QStringLiteral("pl_PL") << false << false;
    QTest::newRow("de") << true << QStringLiteral("de") << false << false;
}

void TestAppMenu::checkMarksFromStore()
{
    QFETCH(bool, stored);
    QFETCH(QString, language);
    QFETCH(bool, english);
    QFETCH(bool, polish);

    // The language is written before the menu is built, since the marks are read from the store
    // when the menu is constructed.
    if (stored)
        AppSettings::setLanguage(language);
    QMainWindow window;
    const AppMenu menu(&window, nullptr);
    QCOMPARE(menu.englishAction->isChecked(), english);
    QCOMPARE(menu.polishAction->isChecked(), polish);
}

void TestAppMenu::entriesEmitRequests_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("request");

    // Entries and requests by position: port settings, graph, measurement, about, recordings.
    QTest::newRow("Port settings") << 0 << 0;
    QTest::newRow("Graph") << 1 << 1;
    QTest::newRow("Start measurement") << 2 << 2;
    QTest::newRow("About us") << 3 << 3;
    QTest::newRow("Recordings") << 4 << 4;
}

void TestAppMenu::entriesEmitRequests()
{
    QFETCH(int, entry);
    QFETCH(int, request);

    QMainWindow window;
    AppMenu menu(&window, nullptr);
    QSignalSpy portSettings(&menu, &AppMenu::portSettingsRequested);
    QSignalSpy graph(&menu, &AppMenu::graphWindowRequested);
    QSignalSpy measurement(&menu, &AppMenu::measurementToggleRequested);
    QSignalSpy about(&menu, &AppMenu::aboutUsRequested);
    QSignalSpy recordings(&menu, &AppMenu::recordingsRequested);
    QSignalSpy save(&menu, &AppMenu::saveDataRequested);
    // Entries and spies share one order, so entry i must fire spy i and no other. Triggering is
    // synchronous, so the counts can be read straight away.
    const QList<QAction *> entries{menu.portSettingsAction, menu.graphAction,
                                   menu.measurementAction, menu.aboutUsAction, menu.recordingsAction};
    const QList<QSignalSpy *> spies{&portSettings, &graph, &measurement, &about, &recordings};

    entries[entry]->trigger();
    for (int i = 0; i < spies.size(); ++i)
        QCOMPARE(spies[i]->size(), i == request ? 1 : 0);
    // No entry here may emit saveDataRequested, which belongs to the save entry tested in
    // sensorToSave.
    QCOMPARE(save.size(), 0);
}

void TestAppMenu::sensorToSave_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<bool>("listened");
    QTest::addColumn<bool>("polish");
    QTest::addColumn<QString>("answer"); // button clicked; empty: Escape
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("sensor");     // 0: no request

    // Single-port mode saves sensor 1 without asking. In dual mode, Cancel and Escape show the box
    // but request nothing, and with no receiver connected the menu does not ask at all.
    QTest::newRow("single port saves sensor 1 unasked") << false << true << false << QString() << false << 1;
    QTest::newRow("dual, Sensor 1") << true << true << false << QStringLiteral("Sensor 1") << true << 1;
    QTest::newRow("dual, Sensor 2") << true << true << false << QStringLiteral("Sensor 2") << true << 2;
    QTest::newRow("dual, Cancel") << true << true << false << QStringLiteral("Cancel") << true << 0;
    QTest::newRow("dual, Escape") << true << true << false << QString() << true << 0;
    QTest::newRow("dual, Polish, Czujnik 2") << true << true << true << QStringLiteral("Czujnik 2") << true << 2;
    QTest::newRow("dual, nobody saves") << true << false << false << QStringLiteral("Sensor 1") << false << 0;
}

// "Save data to file" names the sensor to save; in dual-port mode the user picks it.
void TestAppMenu::sensorToSave()
{
    QFETCH(bool, dual);
    QFETCH(bool, listened);
    QFETCH(bool, polish);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(int, sensor);

    // setUseOneCom is the single-port setting, so it gets the inverse of dual.
    AppSettings::setUseOneCom(!dual);
    QTranslator catalogue;
    // The translator is installed before the menu is built so that the box appears in Polish. For
    // that reason the Polish rows give Polish labels as the answer.
    if (polish) {
        QVERIFY(catalogue.load(LanguageChoice::cataloguePath(QStringLiteral("pl"))));
        QCoreApplication::installTranslator(&catalogue);
    }
    QMainWindow window;
    AppMenu menu(&window, nullptr);
    QList<int> requested;
    // Without this connection nothing receives saveDataRequested, which is what the "nobody saves"
    // row relies on.
    if (listened) {
        connect(&menu, &AppMenu::saveDataRequested, this,
                [&requested](int chosen) { requested.append(chosen); });
    }

    BoxAnswer boxes(answer);
    menu.saveDataAction->trigger();
    // A sensor of 0 in the data means no request is expected.
    QCOMPARE(requested, sensor ? QList<int>{sensor} : QList<int>{});
    QCOMPARE(boxes.seen.size(), asked ? 1 : 0);
    if (asked) {
        const SeenBox &box = boxes.seen.first();
        QCOMPARE(box.parent, &window);
        QCOMPARE(box.icon, QMessageBox::Question);
        if (polish) {
            QCOMPARE(box.title, QStringLiteral("Zapisz dane do pliku"));
            QCOMPARE(box.text, QStringLiteral("Dane którego czujnika chcesz zapisać?"));
            QCOMPARE(box.buttons, (QStringList{QStringLiteral("Czujnik 1"), QStringLiteral("Czujnik 2"),
                                               QStringLiteral("Anuluj")}));
        } else {
            QCOMPARE(box.title, QStringLiteral("Save data to file"));
            QCOMPARE(box.text, QStringLiteral("Which sensor's data do you want to save?"));
            QCOMPARE(box.buttons, (QStringList{QStringLiteral("Sensor 1"), QStringLiteral("Sensor 2"),
                                               QStringLiteral("Cancel")}));
        }
    }
    // Removing a translator that was never installed does nothing, so this runs for every row.
    QCoreApplication::removeTranslator(&catalogue);
}

// Choosing a language applies it at once, without a message, and can be undone the same way.
void TestAppMenu::switchAtRunTime()
{
    // MainWindow builds its own AppMenu. After init no language is stored, so neither entry starts
    // checked.
    MainWindow w;
    AppMenu *menu = w.appMenu;
    QVERIFY(menu);
    QCOMPARE(menu->parent(), &w);
    QVERIFY(!menu->englishAction->isChecked());
    QVERIFY(!menu->polishAction->isChecked());
    BoxAnswer boxes;

    menu->polishAction->trigger();
    // A successful switch opens no box at all, so answered stays at zero.
    QCOMPARE(boxes.modal.answered, 0);
    QVERIFY(menu->polishAction->isChecked());
    QVERIFY(!menu->englishAction->isChecked());
    QCOMPARE(AppSettings::language(), QStringLiteral("pl"));
    QCOMPARE(w.portSettingsButton->text(), QStringLiteral("Ustawienia portu"));
    // The menu keeps the texts it was built with, except the measurement entry.
    QCOMPARE(menu->portSettingsAction->text(), QStringLiteral("Port settings"));
    // Of the menu entries, only the measurement entry is re-set on a switch, here to its Polish
    // start text.
    QCOMPARE(menu->measurementAction->text(), QStringLiteral("Rozpocznij pomiar"));

    // The language already chosen is applied again and stays checked.
    menu->polishAction->trigger();
    QCOMPARE(boxes.modal.answered, 0);
    QVERIFY(menu->polishAction->isChecked());
    QVERIFY(!menu->englishAction->isChecked());

    menu->englishAction->trigger();
    QCOMPARE(boxes.modal.answered, 0);
    QVERIFY(menu->englishAction->isChecked());
    QVERIFY(!menu->polishAction->isChecked());
    QCOMPARE(AppSettings::language(), QStringLiteral("en"));
    QCOMPARE(w.portSettingsButton->text(), QStringLiteral("Port settings"));
    QCOMPARE(menu->measurementAction->text(), QStringLiteral("Start measurement"));

    // Nothing was left waiting either.
    QTest::qWait(50);
    QCOMPARE(boxes.modal.answered, 0);
    // qWait lets queued events run, so a box posted for later would have shown up by now.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestAppMenu::failedSwitchStoresChoice_data()
{
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<QString>("code");

    QTest::newRow("no language target, English") << false << QStringLiteral("en");
    QTest::newRow("no language target, Polish") << false << QStringLiteral("pl");
    QTest::newRow("catalogue missing, English") << true << QStringLiteral("en");
    QTest::newRow("catalogue missing, Polish") << true << QStringLiteral("pl");
}

// A language that cannot be applied now is stored for the next start and the user is told
// once.
void TestAppMenu::failedSwitchStoresChoice()
{
    QFETCH(bool, withTarget);
    QFETCH(QString, code);

    // The stored language starts as the other code, so the trigger is a real change.
    AppSettings::setLanguage(code == QLatin1String("en") ? QStringLiteral("pl") : QStringLiteral("en"));
    QMainWindow plainWindow;
    std::unique_ptr<MainWindow> mainWindow;
    AppMenu *menu = nullptr;
    QWidget *window = nullptr;
    // The switch is made to fail in two ways: a plain QMainWindow, with no MainWindow to apply the
    // language to, or a MainWindow whose catalogues are withdrawn.
    if (withTarget) {
        mainWindow = std::make_unique<MainWindow>();
        menu = mainWindow->appMenu;
        window = mainWindow.get();
    } else {
        menu = new AppMenu(&plainWindow, nullptr);
        window = &plainWindow;
    }
    // Withdrawn only after the MainWindow is built, so the window starts normally. Declared after
    // mainWindow, it is destroyed first, so the resources return before the window is destroyed.
    const CataloguesWithdrawn withdrawn;

    BoxAnswer boxes(QStringLiteral("OK"));
    (code == QLatin1String("en") ? menu->englishAction : menu->polishAction)->trigger();
    QCOMPARE(boxes.modal.answered, 1);
    const SeenBox &box = boxes.seen.first();
    QCOMPARE(box.title, QStringLiteral("Language Changed"));
    QCOMPARE(box.text, QStringLiteral("Please restart the application for the language change to take effect."));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.parent, window);
    // The choice is stored even though the switch failed, and no runtime translator is left
    // installed. The English rows expect this too.
    QCOMPARE(AppSettings::language(), code);
    QCOMPARE(MainWindow::runtimeTranslator(), nullptr);
    // The choice is marked, as it will be at the next start.
    QCOMPARE(menu->englishAction->isChecked(), code == QLatin1String("en"));
    QCOMPARE(menu->polishAction->isChecked(), code == QLatin1String("pl"));
    // Waiting shows that the box is not shown a second time later.
    QTest::qWait(50);
    QCOMPARE(boxes.modal.answered, 1);
}

// The main window's menu opens the port settings, the graph and an About dialog.
void TestAppMenu::windowAnswersRequests()
{
    MainWindow w;
    w.show();
    // The window is shown and exposed before the shared TestSupport check drives its menu.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TestSupport::checkMenuOpensMainWindows(w, w.appMenu);
}

// The measurement entry runs the Start/Stop toggle and always names what it would do next.
void TestAppMenu::measurementEntryFollowsToggle()
{
#ifdef Q_OS_UNIX
    // PtyPair supplies a pseudo-terminal, and its slave path is chosen as the port, so a real
    // device file is opened.
    PtyPair device;
    QVERIFY(device.isValid());
    MainWindow w;
    TestSupport::choosePorts(w, device.slavePath());
    AppMenu *menu = w.appMenu;

    w.startStopButton->click();
    QVERIFY(w.isMeasuring);
    QCOMPARE(menu->measurementAction->text(), QStringLiteral("Stop measurement"));

    menu->measurementAction->trigger();
    QVERIFY(!w.isMeasuring);
    // Stopping drops the port: serialPort1 is null and the slave has no open handles left.
    QVERIFY(!w.serialPort1);
    QCOMPARE(PtyPair::openCount(device.slavePath()), 0);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Start"));
    QCOMPARE(menu->measurementAction->text(), QStringLiteral("Start measurement"));

    menu->measurementAction->trigger();
    QVERIFY(w.isMeasuring);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Stop"));
    QCOMPARE(menu->measurementAction->text(), QStringLiteral("Stop measurement"));
    // A frame written to the device is read asynchronously, so QTRY_COMPARE polls until the
    // distance field shows 321.
    QVERIFY(device.write("YY321T1000E"));
    QTRY_COMPARE(w.distanceEdit1->text(), QStringLiteral("321"));

    // A language switch re-sets the entry for the running measurement.
    QVERIFY(w.switchLanguage(QStringLiteral("pl")));
    QCOMPARE(menu->measurementAction->text(), QStringLiteral("Zatrzymaj pomiar"));

    // Changing the port mode stops the measurement.
    w.dualPortCheck->click();
    QVERIFY(!w.isMeasuring);
    QCOMPARE(menu->measurementAction->text(), QStringLiteral("Rozpocznij pomiar"));
    w.dualPortCheck->click();

    menu->measurementAction->trigger();
    QVERIFY(w.isMeasuring);
    QCOMPARE(menu->measurementAction->text(), QStringLiteral("Zatrzymaj pomiar"));
    // So does closing the window.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.close());
    QVERIFY(!w.isMeasuring);
    QCOMPARE(menu->measurementAction->text(), QStringLiteral("Rozpocznij pomiar"));
#else
    QSKIP("needs pseudo-terminals");
#endif
}

// A port path that cannot exist makes the start fail. The error box is answered with OK, and the
// menu entry, like the button, still offers Start.
void TestAppMenu::failedStartKeepsStartEntry()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TestSupport::choosePorts(w, QStringLiteral("/nonexistent/tavlin-menu-port"));
    BoxAnswer boxes(QStringLiteral("OK"));
    w.appMenu->measurementAction->trigger();
    QCOMPARE(boxes.modal.answered, 1);
    QCOMPARE(boxes.seen.first().title, QStringLiteral("Error"));
    QVERIFY(!w.isMeasuring);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Start"));
    QCOMPARE(w.appMenu->measurementAction->text(), QStringLiteral("Start measurement"));
}

QTEST_MAIN(TestAppMenu)
#include "tst_appmenu.moc"
