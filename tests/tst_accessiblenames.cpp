#include "mainwindow/aboutusdialog.h"
#include "debug/debugwindow.h"
#include "graph/graphwindow.h"
#include "recordings/recordingswindow.h"
#include "recordings/intervalhistogramview.h"
#include "recordings/traceview.h"

#include <QProgressBar>
#include <QTableView>
#include <QTreeWidget>
#include "testsupport.h"
#ifdef Q_OS_UNIX
#include "ptypair.h"
#endif

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QChartView>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

namespace {

// What a screen reader announces the widget as: its name, except for a list, whose name on
// Linux is its current entry; a list is announced by the label that its labelling relation
// (AT-SPI's "labelled by") names.
QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return QStringLiteral("<no interface>");
    if (qobject_cast<QComboBox *>(widget)) {
        const auto labels = face->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.constFirst().first->text(QAccessible::Name);
    }
    return face->text(QAccessible::Name);
}

// The widgets of `root` that show a value: fields, lists, sliders, text views and pictures.
QList<QWidget *> valueWidgets(QWidget *root)
{
    QList<QWidget *> found;
    const QList<QWidget *> all = root->findChildren<QWidget *>();
    for (QWidget *widget : all) {
        const auto *label = qobject_cast<QLabel *>(widget);
        const bool picture = label && !label->pixmap().isNull();
        // A combo box's own line edit belongs to it, and a dialog owned by the window is a
        // window of its own.
        if (qobject_cast<QComboBox *>(widget->parentWidget()) || widget->window() != root->window())
            continue;
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractSlider *>(widget)
            || qobject_cast<QComboBox *>(widget) || qobject_cast<QTextEdit *>(widget)
            || qobject_cast<QPlainTextEdit *>(widget) || picture)
            found.append(widget);
    }
    return found;
}

// Every widget showing a value under `root` has a name, none the same as another's of the same
// role (a row's slider and its edit share the row's name; scroll bars of views are parts of
// their view).
void checkNamedApart(QWidget *root)
{
    QSet<QPair<int, QString>> names;
    for (QWidget *widget : valueWidgets(root)) {
        if (widget->parentWidget() && widget->parentWidget()->parentWidget()
            && qobject_cast<QAbstractScrollArea *>(widget->parentWidget()->parentWidget()))
            continue;
        const QString name = accessibleName(widget);
        const QString where = QStringLiteral("%1 in %2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                            QString::fromLatin1(root->metaObject()->className()));
        QVERIFY2(!name.isEmpty(), qPrintable(where + QStringLiteral(" has no name")));
        const QPair<int, QString> key(int(QAccessible::queryAccessibleInterface(widget)->role()), name);
        QVERIFY2(!names.contains(key), qPrintable(where + QStringLiteral(" repeats the name ") + name));
        names.insert(key);
    }
}

// Every notification that reaches assistive technology, with when it came.
struct Heard
{
    const QObject *object = nullptr;
    QAccessible::Event type = QAccessible::InvalidEvent;
    qint64 atMs = 0;
};
QList<Heard> heard;
QElapsedTimer sinceStart;

void hear(QAccessibleEvent *event)
{
    heard.append(Heard{event->object(), event->type(), sinceStart.elapsed()});
}

bool aboutValue(QAccessible::Event type)
{
    return type == QAccessible::TextUpdated || type == QAccessible::TextInserted
           || type == QAccessible::TextRemoved || type == QAccessible::ValueChanged
           || type == QAccessible::NameChanged || type == QAccessible::TextCaretMoved;
}

// The most notifications about the value of `object` within any one second from `fromMs`.
int mostInOneSecond(const QObject *object, qint64 fromMs)
{
    QList<qint64> times;
    for (const Heard &h : std::as_const(heard)) {
        if (h.object == object && h.atMs >= fromMs && aboutValue(h.type))
            times.append(h.atMs);
    }
    int most = 0;
    for (qsizetype i = 0, j = 0; i < times.size(); ++i) {
        while (times.at(i) - times.at(j) >= 1000)
            ++j;
        most = std::max(most, int(i - j + 1));
    }
    return most;
}

int countFor(const QObject *object, qint64 fromMs)
{
    int count = 0;
    for (const Heard &h : std::as_const(heard))
        count += h.object == object && h.atMs >= fromMs && aboutValue(h.type) ? 1 : 0;
    return count;
}

// When assistive technology last heard about the value of `object`; -1 if never.
qint64 lastHeard(const QObject *object)
{
    qint64 at = -1;
    for (const Heard &h : std::as_const(heard)) {
        if (h.object == object && aboutValue(h.type))
            at = h.atMs;
    }
    return at;
}

// Every button of `root` has a name of its own.
void checkButtonsNamedApart(QWidget *root)
{
    QSet<QString> names;
    const QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        // The toolkit's own parts (a menu bar's overflow button) are not ours to name.
        if (button->window() != root->window() || button->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QString name = accessibleName(button);
        QVERIFY2(!name.isEmpty(), qPrintable(QStringLiteral("%1 \"%2\" in %3 has no name")
                                                  .arg(QString::fromLatin1(button->metaObject()->className()),
                                                       button->objectName(),
                                                       QString::fromLatin1(root->metaObject()->className()))));
        QVERIFY2(!names.contains(name), qPrintable(QStringLiteral("two buttons named ") + name));
        names.insert(name);
    }
}

} // namespace

// The names a screen reader gives the controls that show values, in both languages.
class TestAccessibleNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void readingsNamed_data();
    void readingsNamed();
    void everyValueNamedApart();
    void buttonsAndChartNamed();
    void notificationsPaced();
};

void TestAccessibleNames::initTestCase()
{
    // Before any window: the program's pacing hands on to this, as it would to the platform.
    sinceStart.start();
    QAccessible::installUpdateHandler(&hear);
}

void TestAccessibleNames::init()
{
    TestSupport::resetSettings();
    AppSettings::setUseOneCom(false);
}

void TestAccessibleNames::readingsNamed_data()
{
    QTest::addColumn<QString>("language"); // switched to after the windows were built
    QTest::addColumn<QStringList>("names");

    QTest::newRow("English") << QStringLiteral("en")
        << QStringList{QStringLiteral("Sensor 1 distance, mm"), QStringLiteral("Sensor 1 time, min:s.ms"),
                       QStringLiteral("Sensor 2 distance, mm"), QStringLiteral("Sensor 2 time, min:s.ms"),
                       QStringLiteral("Funding banner"), QStringLiteral("Sensor 1 stopwatch"),
                       QStringLiteral("Sensor 2 stopwatch"), QStringLiteral("Sensor 1 drops: 0"),
                       QStringLiteral("Sensor 2 drops: 0"), QStringLiteral("Sensor 1 drop intervals"),
                       QStringLiteral("Sensor 2 drop intervals"), QStringLiteral("Global time: 00:00.000"),
                       QStringLiteral("Raw Data - Sensor 1"), QStringLiteral("Raw Data - Sensor 2")};
    QTest::newRow("Polish") << QStringLiteral("pl")
        << QStringList{QStringLiteral("Czujnik 1: odległość, mm"), QStringLiteral("Czujnik 1: czas, min:s.ms"),
                       QStringLiteral("Czujnik 2: odległość, mm"), QStringLiteral("Czujnik 2: czas, min:s.ms"),
                       QStringLiteral("Baner finansowania"), QStringLiteral("Czujnik 1: stoper"),
                       QStringLiteral("Czujnik 2: stoper"), QStringLiteral("Czujnik 1, spadki: 0"),
                       QStringLiteral("Czujnik 2, spadki: 0"),
                       QStringLiteral("Czujnik 1: czas pomiędzy spadkami"),
                       QStringLiteral("Czujnik 2: czas pomiędzy spadkami"),
                       QStringLiteral("Globalny czas: 00:00.000"),
                       QStringLiteral("Surowe Dane - Czujnik 1"), QStringLiteral("Surowe Dane - Czujnik 2")};
}

void TestAccessibleNames::readingsNamed()
{
    QFETCH(QString, language);
    QFETCH(QStringList, names);

    MainWindow w;
    StoppersWindow stoppers(&w);
    DebugWindow debug(&w);
    QVERIFY(w.switchLanguage(language));

    const QList<QWidget *> widgets{w.distanceEdit1, w.timeEdit1, w.distanceEdit2, w.timeEdit2,
                                   w.bannerLabel, stoppers.stoper1Display, stoppers.stoper2Display,
                                   stoppers.dropCountLabel1, stoppers.dropCountLabel2,
                                   stoppers.intervalLog1, stoppers.intervalLog2,
                                   debug.globalTimeLabel, debug.streamView1, debug.streamView2};
    QCOMPARE(widgets.size(), names.size());
    for (qsizetype i = 0; i < widgets.size(); ++i)
        QCOMPARE(accessibleName(widgets.at(i)), names.at(i));
}

// Named apart in every window, and the names follow the values they carry.
void TestAccessibleNames::everyValueNamedApart()
{
    MainWindow w;
    StoppersWindow stoppers(&w);
    DebugWindow debug(&w);
    GraphWindow graph(&w);
    AboutUsDialog about(&w);
    RecordingsWindow recordings;

    for (QWidget *root : {static_cast<QWidget *>(&w), static_cast<QWidget *>(&stoppers),
                          static_cast<QWidget *>(&debug), static_cast<QWidget *>(&graph),
                          static_cast<QWidget *>(&about), static_cast<QWidget *>(&recordings),
                          w.portSettings->page1.port->parentWidget(),
                          w.portSettings->page2.port->parentWidget()}) {
        checkNamedApart(root);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(accessibleName(graph.periodEdit), QStringLiteral("Recording period [ms]"));
    QCOMPARE(accessibleName(graph.periodSlider), QStringLiteral("Recording period [ms]"));
    QCOMPARE(accessibleName(w.portSettings->page1.baudRate), QStringLiteral("Baud rate"));
    QCOMPARE(accessibleName(w.portSettings->infoView), QStringLiteral("Connected serial ports"));
    QCOMPARE(accessibleName(recordings.sensitivitySlider), QStringLiteral("Sensitivity to count again with"));
    QCOMPARE(accessibleName(recordings.traceView), QStringLiteral("Distance trace of the chosen recording"));
    QCOMPARE(accessibleName(recordings.histogram2), QStringLiteral("Sensor 2 interval histogram"));
    QCOMPARE(accessibleName(recordings.statsLabel1), QStringLiteral("Sensor 1 interval statistics"));
    QCOMPARE(accessibleName(recordings.dropTable), QStringLiteral("Drops counted again"));
    QCOMPARE(accessibleName(recordings.recordingList), QStringLiteral("Recordings, newest first"));
    QCOMPARE(accessibleName(recordings.countProgress), QStringLiteral("Counting progress"));
    QCOMPARE(accessibleName(recordings.dropCountLabel1), QStringLiteral("Sensor 1 drops: not counted"));

    // A name that carries the value changes with it.
    w.sensor1.timeMs = 65432;
    debug.updateDisplays();
    QCOMPARE(accessibleName(debug.globalTimeLabel), QStringLiteral("Global time: 01:05.432"));
    StoppersFixture counting;
    counting.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&counting.window));
    counting.window.checkDrop2(1000);
    counting.window.checkDrop2(800);
    QCOMPARE(counting.window.dropCountLabel2->text(), QStringLiteral("Drops: 1"));
    QCOMPARE(accessibleName(counting.window.dropCountLabel2), QStringLiteral("Sensor 2 drops: 1"));
}

// Every button says what it acts on, and the chart is a node of its own that tells the latest
// reading of each plotted sensor.
void TestAccessibleNames::buttonsAndChartNamed()
{
    MainWindow w;
    StoppersWindow stoppers(&w);
    RecordingsWindow recount(&w);
    GraphWindow graph(&w);
    for (QWidget *root : {static_cast<QWidget *>(&w), static_cast<QWidget *>(&stoppers),
                          static_cast<QWidget *>(&recount), static_cast<QWidget *>(&graph)}) {
        checkButtonsNamedApart(root);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(accessibleName(stoppers.saveIntervals1Button), QStringLiteral("Save sensor 1 intervals"));
    QCOMPARE(accessibleName(stoppers.saveIntervals2Button), QStringLiteral("Save sensor 2 intervals"));
    QCOMPARE(accessibleName(recount.saveIntervals1Button),
             QStringLiteral("Save sensor 1 intervals counted again"));

    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(graph.chartView);
    QVERIFY(chart);
    QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("Distance chart"));
    QCOMPARE(chart->text(QAccessible::Description), QStringLiteral("No readings plotted yet"));
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    // The port mode is read when reading starts.
    AppSettings::setUseOneCom(false);
    w.isReading = true;
    w.sensor1.distanceMm = 812;
    w.sensor2.distanceMm = 640;
    graph.updateGraph();
    QCOMPARE(chart->text(QAccessible::Description),
             QStringLiteral("Latest readings: sensor 1 812 mm, sensor 2 640 mm"));
    // Within the pace the description waits; then it tells the latest reading.
    w.sensor1.distanceMm = 700;
    graph.updateGraph();
    QCOMPARE(chart->text(QAccessible::Description),
             QStringLiteral("Latest readings: sensor 1 812 mm, sensor 2 640 mm"));
    QTRY_COMPARE(chart->text(QAccessible::Description),
                 QStringLiteral("Latest readings: sensor 1 700 mm, sensor 2 640 mm"));
    w.isReading = false;
}

// While frames flow at 200 a second, the fields on the screen keep up with every refresh, but
// assistive technology hears of each reading, time and stopwatch about once a second, and of
// the hidden ones nothing. Needs an accessibility bridge that is listening (the run of this
// test under AT-SPI); on the offscreen platform none is, and nothing is notified at all.
void TestAccessibleNames::notificationsPaced()
{
#ifdef Q_OS_UNIX
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive() || QGuiApplication::platformName() == QLatin1String("offscreen"), 5000);
    if (!QAccessible::isActive())
        QSKIP("no assistive technology listens on this platform; the AT-SPI run of this test checks the pace");
    AppSettings::setUseOneCom(true);
    AppSettings::setRecordMeasurements(false);
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindow w;
    TestSupport::choosePorts(w, pty.slavePath());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ModalAnswer problems;
    w.stoppersButton->click();
    QVERIFY(w.isMeasuring);
    // From here on: what the windows told while they were made is not the measurement's.
    const qint64 startedMs = sinceStart.elapsed();
    StoppersWindow *stoppers = w.stoppersWindow;
    QVERIFY(stoppers && stoppers->isVisible());
    QVERIFY(!stoppers->stoper2Display->isVisible());
    QVERIFY(!w.distanceEdit2->isVisible());

    // 200 frames a second for three seconds, ten at a time, each a new distance and time.
    int changes = 0;
    qint64 lastChangeMs = 0;
    connect(w.distanceEdit1, &QLineEdit::textChanged, &w, [&changes, &lastChangeMs] {
        ++changes;
        lastChangeMs = sinceStart.elapsed();
    });
    int frame = 0;
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 3000) {
        QByteArray batch;
        for (int i = 0; i < 10; ++i, ++frame)
            batch += QStringLiteral("YY%1T%2E\n").arg(500 + frame % 300).arg(frame * 5).toLatin1();
        QVERIFY(pty.write(batch));
        QTest::qWait(50);
    }
    // The field says what the window holds: its text is never held back.
    QTRY_VERIFY(w.sensor1.distanceMm >= 500);
    QTRY_COMPARE(w.distanceEdit1->text(), QString::number(w.sensor1.distanceMm));
    // The screen kept its pace: many more changes than the notifications.
    QVERIFY2(changes >= 20, qPrintable(QString::number(changes)));

    for (const QObject *field : {static_cast<QObject *>(w.distanceEdit1), static_cast<QObject *>(w.timeEdit1),
                                 static_cast<QObject *>(stoppers->stoper1Display)}) {
        const int most = mostInOneSecond(field, startedMs);
        QVERIFY2(most >= 1 && most <= 2, qPrintable(QStringLiteral("%1: %2 in one second, %3 in all")
                                                        .arg(field->objectName().isEmpty() ? accessibleName(qobject_cast<QWidget *>(const_cast<QObject *>(field))) : field->objectName())
                                                        .arg(most).arg(countFor(field, startedMs))));
    }
    for (const QObject *hidden : {static_cast<QObject *>(w.distanceEdit2), static_cast<QObject *>(w.timeEdit2),
                                  static_cast<QObject *>(stoppers->stoper2Display),
                                  static_cast<QObject *>(stoppers->dropCountLabel2)}) {
        QStringList types;
        for (const Heard &h : std::as_const(heard)) {
            if (h.object == hidden && h.atMs >= startedMs && aboutValue(h.type))
                types.append(QString::number(int(h.type), 16));
        }
        QVERIFY2(types.isEmpty(), qPrintable(QStringLiteral("hidden %1 notified: event types %2")
                                                 .arg(accessibleName(qobject_cast<QWidget *>(const_cast<QObject *>(hidden))),
                                                      types.join(QLatin1Char(' ')))));
    }

    // The last change is told too, once its turn comes.
    QTRY_VERIFY2(lastHeard(w.distanceEdit1) >= lastChangeMs,
                 qPrintable(QStringLiteral("last told at %1 ms, changed at %2 ms").arg(lastHeard(w.distanceEdit1)).arg(lastChangeMs)));
    stoppers->close();
#else
    QSKIP("pseudo-terminals are a Unix facility");
#endif
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
