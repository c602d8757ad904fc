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

#include <QAbstractSlider>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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

} // namespace

// The names a screen reader gives the controls that show values, in both languages.
class TestAccessibleNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readingsNamed_data();
    void readingsNamed();
    void everyValueNamedApart();
};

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
        << QStringList{QStringLiteral("Sensor 1 distance"), QStringLiteral("Sensor 1 time"),
                       QStringLiteral("Sensor 2 distance"), QStringLiteral("Sensor 2 time"),
                       QStringLiteral("Funding banner"), QStringLiteral("Sensor 1 stopwatch"),
                       QStringLiteral("Sensor 2 stopwatch"), QStringLiteral("Sensor 1 drops: 0"),
                       QStringLiteral("Sensor 2 drops: 0"), QStringLiteral("Sensor 1 drop intervals"),
                       QStringLiteral("Sensor 2 drop intervals"), QStringLiteral("Global time: 00:00.000"),
                       QStringLiteral("Raw Data - Sensor 1"), QStringLiteral("Raw Data - Sensor 2")};
    QTest::newRow("Polish") << QStringLiteral("pl")
        << QStringList{QStringLiteral("Czujnik 1: odległość"), QStringLiteral("Czujnik 1: czas"),
                       QStringLiteral("Czujnik 2: odległość"), QStringLiteral("Czujnik 2: czas"),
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

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
