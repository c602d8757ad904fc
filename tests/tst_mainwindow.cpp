/*
 * Drives MainWindow's widgets and parsing methods directly to check its layout and the single- or
 * dual-port mode stored in AppSettings. It also checks how port bytes become frames, readings and
 * raw-view lines, and how much of the window a stream of readings repaints. The remaining tests
 * cover the debug shortcut, always-on-top, closing, and switching translations at run time. init
 * and cleanup both reset the stored settings, so each test starts like a first start and leaves
 * none of its choices behind.
 */
#include "common/appsettings.h"
#include "common/languagechoice.h"
#include "mainwindow/mainwindow.h"
#include "paintcheck.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstStartIsSinglePort();
    void layoutOrder();
    void storedDualModeShowsSensor2();
    void dualPortBoxIsStored();
    void framesUpdatePanels_data();
    void framesUpdatePanels();
    void splitFrameAndRawView();
    void burstShowsLatestReading();
    void panelReadingsRepaintAlone_data();
    void panelReadingsRepaintAlone();
    void panelReadingsLookLikeLineEdits_data();
    void panelReadingsLookLikeLineEdits();
    void debugShortcut_data();
    void debugShortcut();
    void keysAreConsumed();
    void alwaysOnTop();
    void closeStopsMeasurement();
    void switchLanguageRetranslates();
    void repeatedSwitchesKeepOneTranslator();
    void failedSwitchRemovesTranslator();
    void englishOverPolishStartup();
};

void TestMainWindow::init()
{
    TestSupport::resetSettings();
}

void TestMainWindow::cleanup()
{
    init();
}

void TestMainWindow::firstStartIsSinglePort()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // With the settings reset, the dual-port box is clear, so sensor 2's panel and its save button
    // stay hidden. The fields show 00 and 00:00.000 until the first frame arrives.
    QVERIFY(!w.dualPortCheck->isChecked());
    QVERIFY(!w.sensor2Group->isVisible());
    QVERIFY(!w.saveData2Button->isVisible());
    QVERIFY(w.saveData1Button->isVisible());
    QCOMPARE(w.distanceEdit1->text(), QStringLiteral("00"));
    QCOMPARE(w.timeEdit1->text(), QStringLiteral("00:00.000"));
    QVERIFY(w.distanceEdit1->isReadOnly());
    QVERIFY(w.timeEdit1->isReadOnly());
    QCOMPARE(w.windowTitle(), QStringLiteral("VORA"));
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Start"));
    QVERIFY(!w.isReading);
    QVERIFY(!w.isMeasuring);
    QVERIFY(w.sensor1 == SensorState());
    // The banner image must fit within 100 by 100 pixels.
    QVERIFY(!w.bannerLabel->pixmap().isNull());
    QVERIFY(w.bannerLabel->pixmap().width() <= 100 && w.bannerLabel->pixmap().height() <= 100);
}

void TestMainWindow::layoutOrder()
{
    MainWindow w;
    // The main layout's order is: 0 the dual-port box, 1 the button row, 2 the two sensor panels,
    // 3 the always-on-top box, 5 a row with the banner at its position 1, and the caption last.
    QLayout *main = w.centralWidget()->layout();
    QCOMPARE(main->contentsMargins(), QMargins(10, 10, 10, 10));
    QCOMPARE(main->spacing(), 5);
    QCOMPARE(main->itemAt(0)->widget(), w.dualPortCheck);

    QLayout *row = main->itemAt(1)->layout();
    QVERIFY(row);
    const QList<QPushButton *> expected{w.portSettingsButton, w.showGraphButton, w.startStopButton,
        w.saveData1Button, w.saveData2Button, w.clearGraphButton, w.stoppersButton};
    QCOMPARE(row->count(), expected.size());
    for (int i = 0; i < row->count(); ++i)
        QCOMPARE(row->itemAt(i)->widget(), expected[i]);
    const QStringList texts{QStringLiteral("Port settings"), QStringLiteral("Show Graph"),
        QStringLiteral("Start"), QStringLiteral("Save data 1"), QStringLiteral("Save data 2"),
        QStringLiteral("Clear Graph"), QStringLiteral("Stoppers")};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(expected[i]->text(), texts[i]);

    QLayout *panels = main->itemAt(2)->layout();
    QCOMPARE(panels->count(), 2);
    QCOMPARE(panels->itemAt(1)->widget(), w.sensor2Group);
    QCOMPARE(qobject_cast<QGroupBox *>(panels->itemAt(0)->widget())->title(), QStringLiteral("Sensor 1"));
    QCOMPARE(main->itemAt(3)->widget(), w.alwaysOnTopCheck);
    QCOMPARE(main->itemAt(5)->layout()->itemAt(1)->widget(), w.bannerLabel);
    QCOMPARE(main->itemAt(main->count() - 1)->widget(), w.captionLabel);
    QVERIFY(w.captionLabel->font().italic());
}

void TestMainWindow::storedDualModeShowsSensor2()
{
    // A stored useOneCom of false means two ports, so the window opens in dual mode.
    AppSettings::setUseOneCom(false);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.dualPortCheck->isChecked());
    QVERIFY(w.sensor2Group->isVisible());
    QVERIFY(w.saveData2Button->isVisible());
}

void TestMainWindow::dualPortBoxIsStored()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Each click stores the inverse of the box's state in useOneCom and at once shows or hides
    // sensor 2's panel and save button.
    w.dualPortCheck->click();
    QCOMPARE(AppSettings::useOneCom(), false);
    QVERIFY(w.sensor2Group->isVisible());
    QVERIFY(w.saveData2Button->isVisible());
    w.dualPortCheck->click();
    QCOMPARE(AppSettings::useOneCom(), true);
    QVERIFY(!w.sensor2Group->isVisible());
    QVERIFY(!w.saveData2Button->isVisible());
}

void TestMainWindow::framesUpdatePanels_data()
{
    QTest::addColumn<int>("sensor");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("rawView");

    // A frame is YY, the distance, T, the time in ms, then E. The time shows as minutes, seconds
    // and milliseconds: 61005 ms is 61 s and 5 ms, so 01:01.005.
    QTest::newRow("sensor 1") << 1 << QByteArray("YY250T61005E") << QStringLiteral("250")
                              << QStringLiteral("01:01.005") << QStringLiteral("YY250T61005E\n");
    // Bytes outside frames, here xx, the CRLF and yy, are dropped. Both frames reach the raw view
    // on adjacent lines, but the panel and the sensor state hold the first one: 5 mm and 6 ms.
    QTest::newRow("sensor 2, first frame of batch") << 2 << QByteArray("xxYY5T6E\r\nYY7T8Eyy")
        << QStringLiteral("5") << QStringLiteral("00:00.006") << QStringLiteral("YY5T6E\nYY7T8E\n");
    // Minutes do not roll over into hours: 3723456 ms is 62 × 60000 = 3720000, plus 3456, so
    // 62:03.456. The oversized distance is shown as 0.
    QTest::newRow("out of range becomes 0") << 1 << QByteArray("YY99999999999T3723456E")
        << QStringLiteral("0") << QStringLiteral("62:03.456") << QStringLiteral("YY99999999999T3723456E\n");
    // Lower-case markers and a frame without its E produce nothing. The fields keep their initial
    // 00 and 00:00.000, and the raw view stays empty.
    QTest::newRow("no frame") << 1 << QByteArray("yy10t20e YY10T20") << QStringLiteral("00")
        << QStringLiteral("00:00.000") << QString();
}

void TestMainWindow::framesUpdatePanels()
{
    QFETCH(int, sensor);
    QFETCH(QByteArray, read);
    QFETCH(QString, distance);
    QFETCH(QString, time);
    QFETCH(QString, rawView);

    MainWindow w;
    // The test calls extractFrames itself with one sensor's buffer, raw view and parser, instead
    // of going through a serial port.
    ReceiveBuffer &buffer = sensor == 1 ? w.buffer1 : w.buffer2;
    FrameLog &log = sensor == 1 ? w.rawView1 : w.rawView2;
    buffer.appendBytes(read);
    w.extractFrames(buffer, log, sensor == 1 ? &MainWindow::parseSensor1 : &MainWindow::parseSensor2);

    QCOMPARE((sensor == 1 ? w.distanceEdit1 : w.distanceEdit2)->text(), distance);
    QCOMPARE((sensor == 1 ? w.timeEdit1 : w.timeEdit2)->text(), time);
    QCOMPARE(log.toPlainText(), rawView);
    // The other sensor never sees this port's frames.
    QCOMPARE((sensor == 1 ? w.distanceEdit2 : w.distanceEdit1)->text(), QStringLiteral("00"));
    QVERIFY((sensor == 1 ? w.sensor2 : w.sensor1) == SensorState());
    // Parsed distances print without padding, so the state's integer matches the panel text only
    // when a frame was actually read.
    if (!rawView.isEmpty())
        QCOMPARE(QString::number((sensor == 1 ? w.sensor1 : w.sensor2).distanceMm), distance);
}

void TestMainWindow::splitFrameAndRawView()
{
    MainWindow w;
    // YY12 lacks its end, so it stays in the buffer and nothing is shown until 34T5E completes
    // YY1234T5E.
    w.buffer1.appendBytes("YY12");
    w.extractFrames(w.buffer1, w.rawView1, &MainWindow::parseSensor1);
    QCOMPARE(w.distanceEdit1->text(), QStringLiteral("00"));
    QVERIFY(w.rawView1.isEmpty());
    w.buffer1.appendBytes("34T5E");
    w.extractFrames(w.buffer1, w.rawView1, &MainWindow::parseSensor1);
    QCOMPARE(w.sensor1.distanceMm, 1234);
    QCOMPARE(w.sensor1.timeMs, 5);
    w.buffer1.appendBytes("YY1T1E");
    w.extractFrames(w.buffer1, w.rawView1, &MainWindow::parseSensor1);
    // Frames from separate extractFrames calls are separated by an empty line in the raw view,
    // unlike the two frames of one call in framesUpdatePanels.
    QCOMPARE(w.rawView1.toPlainText(), QStringLiteral("YY1234T5E\n\nYY1T1E\n"));
}

// The readings of a burst reach the sensor state at once; the panel shows the first at once
// and settles on the last.
void TestMainWindow::burstShowsLatestReading()
{
    MainWindow w;
    // parseSensor1 takes a frame's text together with its newline. The first reading reaches the
    // fields at once.
    w.parseSensor1(QStringLiteral("YY10T1000E\n"));
    QCOMPARE(w.distanceEdit1->text(), QStringLiteral("10"));
    QCOMPARE(w.timeEdit1->text(), QStringLiteral("00:01.000"));
    w.parseSensor1(QStringLiteral("YY11T1001E\n"));
    w.parseSensor2(QStringLiteral("YY20T2000E\n"));
    w.parseSensor1(QStringLiteral("YY12T1002E\n"));
    QCOMPARE(w.sensor1.distanceMm, 12);
    QCOMPARE(w.sensor1.timeMs, 1002);
    QCOMPARE(w.sensor2.distanceMm, 20);
    // The fields catch up later, so QTRY_COMPARE runs the event loop until the last reading, 12,
    // appears. Sensor 2's reading, parsed in between, shows in its own panel.
    QTRY_COMPARE(w.distanceEdit1->text(), QStringLiteral("12"));
    QCOMPARE(w.timeEdit1->text(), QStringLiteral("00:01.002"));
    QCOMPARE(w.distanceEdit2->text(), QStringLiteral("20"));
    QCOMPARE(w.timeEdit2->text(), QStringLiteral("00:02.000"));
}

void TestMainWindow::panelReadingsRepaintAlone_data()
{
    QTest::addColumn<int>("sensor");
    QTest::newRow("sensor 1") << 1;
    QTest::newRow("sensor 2") << 2;
}

// A stream of frames changes a panel's two fields many times a second: they are repainted, and
// nothing else of the window, neither the panel beneath them nor the other sensor's.
void TestMainWindow::panelReadingsRepaintAlone()
{
    QFETCH(int, sensor);
    AppSettings::setUseOneCom(false);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The wait lets the paints caused by showing the window finish before counting starts.
    QTest::qWait(100);

    PaintCheck::PaintCounter counter(&w);
    counter.counting = true;
    // Thirty frames are sent 10 ms apart. The last one has distance 100 + 29 = 129 and time 1000 +
    // 290 = 1290 ms, shown as 00:01.290.
    for (int frame = 0; frame < 30; ++frame) {
        const QString text = QStringLiteral("YY%1T%2E\n").arg(100 + frame).arg(1000 + 10 * frame);
        sensor == 1 ? w.parseSensor1(text) : w.parseSensor2(text);
        QTest::qWait(10);
    }
    QTest::qWait(100);
    counter.counting = false;

    QLineEdit *distance = sensor == 1 ? w.distanceEdit1 : w.distanceEdit2;
    QLineEdit *time = sensor == 1 ? w.timeEdit1 : w.timeEdit2;
    QCOMPARE(distance->text(), QStringLiteral("129"));
    QCOMPARE(time->text(), QStringLiteral("00:01.290"));
    // At least three repaints of each field show that updates were drawn while the stream ran.
    // paintedBesides then lists any other widget that painted.
    QVERIFY2(counter.paints.value(time) >= 3, qPrintable(QString::number(counter.paints.value(time))));
    QVERIFY(counter.paints.value(distance) >= 3);
    const QStringList others = counter.paintedBesides({distance, time});
    QVERIFY2(others.isEmpty(), qPrintable(others.join(QStringLiteral(", "))));
}

void TestMainWindow::panelReadingsLookLikeLineEdits_data()
{
    QTest::addColumn<int>("sensor");
    QTest::addColumn<bool>("timeField");
    QTest::addColumn<int>("windowLightness"); // 0 keeps the palette the window opened with

    QTest::newRow("sensor 1 distance") << 1 << false << 0;
    QTest::newRow("sensor 1 time") << 1 << true << 0;
    QTest::newRow("sensor 2 time") << 2 << true << 0;
    // Changed after the field has drawn itself once.
    QTest::newRow("sensor 1 distance, switched to dark") << 1 << false << 40;
}

void TestMainWindow::panelReadingsLookLikeLineEdits()
{
    QFETCH(int, sensor);
    QFETCH(bool, timeField);
    QFETCH(int, windowLightness);
    const QPalette original = QApplication::palette();

    AppSettings::setUseOneCom(false);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // 754321 ms fills the time field with 12:34.321, giving real text to compare against a plain
    // line edit.
    sensor == 1 ? w.parseSensor1(QStringLiteral("YY1234T754321E\n"))
                : w.parseSensor2(QStringLiteral("YY1234T754321E\n"));
    QTest::qWait(50);
    // grab paints the window once, so the dark-palette row changes the palette only after the
    // field has already drawn itself.
    w.grab();
    if (windowLightness > 0) {
        QPalette palette = original;
        palette.setColor(QPalette::Window, QColor::fromHsl(0, 0, windowLightness));
        palette.setColor(QPalette::Base, QColor::fromHsl(0, 0, 20));
        palette.setColor(QPalette::Text, QColor::fromHsl(0, 0, 230));
        QApplication::setPalette(palette);
        QTest::qWait(50);
    }

    QLineEdit *field = timeField ? (sensor == 1 ? w.timeEdit1 : w.timeEdit2)
                                 : (sensor == 1 ? w.distanceEdit1 : w.distanceEdit2);
    QVERIFY(field->isReadOnly());
    const auto [differing, worst] = PaintCheck::differenceFromPlainLineEdit(w, *field);
    // The palette is restored before the check, so a failure does not leave it changed for the
    // tests that follow.
    QApplication::setPalette(original);
    QVERIFY2(differing == 0, qPrintable(PaintCheck::describeDifference({differing, worst})));
}

void TestMainWindow::debugShortcut_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opens");

    // Control+0 counts as the debug shortcut with or without the keypad flag. An extra Shift or
    // Alt, no modifier at all, or a different digit does not count.
    QTest::newRow("Control+0") << int(Qt::Key_0) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("Control+keypad 0") << int(Qt::Key_0)
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier) << true;
    QTest::newRow("Control+Shift+0") << int(Qt::Key_0)
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("Control+Alt+0") << int(Qt::Key_0)
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << false;
    QTest::newRow("plain 0") << int(Qt::Key_0) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Control+1") << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
}

void TestMainWindow::debugShortcut()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, opens);
    QCOMPARE(MainWindow::isDebugShortcut(key, modifiers), opens);
}

void TestMainWindow::keysAreConsumed()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // The event starts out ignored, so finding it accepted afterwards means the window took the
    // key itself instead of passing it on.
    press.ignore();
    QCoreApplication::sendEvent(&w, &press);
    QVERIFY(press.isAccepted());
}

void TestMainWindow::alwaysOnTop()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.alwaysOnTopCheck->click();
    // Changing window flags hides a widget in Qt, so after each toggle the window has to show
    // itself again; isVisible checks that it does.
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.isVisible());
    w.alwaysOnTopCheck->click();
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.isVisible());
}

void TestMainWindow::closeStopsMeasurement()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.isMeasuring = true;
    w.isReading = true;
    w.startStopButton->setText(QStringLiteral("Stop"));
    // close returns true, so closing is not refused while measuring. It clears both flags and
    // resets the button text to Start.
    QVERIFY(w.close());
    QVERIFY(!w.isMeasuring);
    QVERIFY(!w.isReading);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Start"));
}

void TestMainWindow::switchLanguageRetranslates()
{
    MainWindow w;
    // switchLanguage stores the code and retranslates the texts of the buttons, the check boxes
    // and the time labels.
    QVERIFY(w.switchLanguage(QStringLiteral("pl")));
    QCOMPARE(AppSettings::language(), QStringLiteral("pl"));
    QCOMPARE(w.dualPortCheck->text(), QStringLiteral("Użyj dwóch portów COM"));
    QCOMPARE(w.portSettingsButton->text(), QStringLiteral("Ustawienia portu"));
    QCOMPARE(w.stoppersButton->text(), QStringLiteral("Stopery"));
    QCOMPARE(w.timeLabel1->text(), QStringLiteral("Czas:"));
    QCOMPARE(w.timeLabel2->text(), QStringLiteral("Czas:"));
    QCOMPARE(w.alwaysOnTopCheck->text(), QStringLiteral("Zawsze na wierzchu"));
    // Panel titles and "Distance:" keep the language they were built in.
    QCOMPARE(w.sensor2Group->title(), QStringLiteral("Sensor 2"));
    const QList<QLabel *> labels = w.sensor2Group->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                        [](const QLabel *l) { return l->text() == QStringLiteral("Distance:"); }));
    // retranslateUi chooses the button text from isMeasuring, so switching language during a
    // measurement keeps the button showing Stop.
    w.isMeasuring = true;
    w.retranslateUi();
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Stop"));
}

void TestMainWindow::repeatedSwitchesKeepOneTranslator()
{
    MainWindow w;
    QVERIFY(w.switchLanguage(QStringLiteral("pl")));
    QTranslator *first = MainWindow::runtimeTranslator();
    QVERIFY(first);
    QVERIFY(w.switchLanguage(QStringLiteral("en")));
    QVERIFY(w.switchLanguage(QStringLiteral("pl")));
    // Each switch replaces the previous translator, so the window owns exactly one, the same one
    // runtimeTranslator reports.
    QCOMPARE(w.findChildren<QTranslator *>().size(), 1);
    QCOMPARE(w.findChildren<QTranslator *>().first(), MainWindow::runtimeTranslator());
    // tr here looks up the test class's own context, which the catalogue leaves untranslated.
    QCOMPARE(tr("x"), QStringLiteral("x"));
    QCOMPARE(QCoreApplication::translate("MainWindow", "Always on Top"), QStringLiteral("Zawsze na wierzchu"));
    // After switching back to en, the English texts answer again and the Polish ones are gone.
    QVERIFY(w.switchLanguage(QStringLiteral("en")));
    QCOMPARE(QCoreApplication::translate("MainWindow", "Always on Top"), QStringLiteral("Always on Top"));
    QCOMPARE(QCoreApplication::translate("MainWindow", "Stoppers"), QStringLiteral("Stoppers"));
}

void TestMainWindow::failedSwitchRemovesTranslator()
{
    MainWindow w;
    QVERIFY(w.switchLanguage(QStringLiteral("pl")));
    // There is no de catalogue, so the switch fails, removes the runtime translator and leaves the
    // stored language at pl.
    QVERIFY(!w.switchLanguage(QStringLiteral("de")));
    QCOMPARE(MainWindow::runtimeTranslator(), nullptr);
    QVERIFY(w.findChildren<QTranslator *>().isEmpty());
    QCOMPARE(AppSettings::language(), QStringLiteral("pl"));
    // The Polish catalogue is no longer consulted.
    QCOMPARE(QCoreApplication::translate("MainWindow", "Stoppers"), QStringLiteral("Stoppers"));
}

void TestMainWindow::englishOverPolishStartup()
{
    QTranslator startup;
    // The test installs its own start-up translator, loaded from the same catalogue path that the
    // start-up choice uses.
    QVERIFY(startup.load(LanguageChoice::cataloguePath(QStringLiteral("pl"))));
    QCoreApplication::installTranslator(&startup);
    {
        MainWindow w;
        QCOMPARE(w.stoppersButton->text(), QStringLiteral("Stopery"));
        QVERIFY(w.switchLanguage(QStringLiteral("en")));
        QCOMPARE(w.portSettingsButton->text(), QStringLiteral("Port settings"));
        // The English catalogue lacks these, so the start-up catalogue still answers.
        QCOMPARE(w.stoppersButton->text(), QStringLiteral("Stopery"));
        QCOMPARE(w.dualPortCheck->text(), QStringLiteral("Użyj dwóch portów COM"));
    }
    // Removing it keeps the Polish start-up catalogue from answering in later tests.
    QCoreApplication::removeTranslator(&startup);
}

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
