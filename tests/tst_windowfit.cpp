#include "widgets/windowfit.h"
#include "testsupport.h"

#include <QScreen>
#include <QWindow>
#include <QTest>

// New windows open within the screen's available geometry, frame included (the offscreen
// platform's screen is smaller than the graph and debug windows ask for).
class TestWindowFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void opensWithinScreen_data();
    void opensWithinScreen();
    void placedWindowMovesInside();
};

void TestWindowFit::init()
{
    TestSupport::resetSettings();
}

void TestWindowFit::opensWithinScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("asked"); // the size it asks for; invalid: its layout's

    QTest::newRow("graph") << QStringLiteral("graph") << QSize(830, 829);
    QTest::newRow("debug") << QStringLiteral("debug") << QSize(1000, 700);
    QTest::newRow("stoppers") << QStringLiteral("stoppers") << QSize();
    QTest::newRow("main") << QStringLiteral("main") << QSize();
}

void TestWindowFit::opensWithinScreen()
{
    QFETCH(QString, window);
    QFETCH(QSize, asked);

    MainWindow w;
    // Opening the stoppers window starts a measurement; no port is chosen, so it warns.
    ModalAnswer answer;
    QWidget *opened = &w;
    if (window == QLatin1String("graph")) {
        w.openGraphWindow();
        opened = w.graphWindow;
    } else if (window == QLatin1String("debug")) {
        w.show();
        QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
        opened = w.debugWindow;
    } else if (window == QLatin1String("stoppers")) {
        w.openStoppersWindow();
        opened = w.stoppersWindow;
    } else {
        // As start-up does before it shows the main window.
        WindowFit::fitIntoScreen(&w);
        w.show();
    }
    QVERIFY(opened);
    QVERIFY(opened->isVisible());

    const QRect available = opened->screen()->availableGeometry();
    QVERIFY2(available.contains(opened->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 at %3,%4 in %5x%6")
                            .arg(opened->width()).arg(opened->height())
                            .arg(opened->x()).arg(opened->y())
                            .arg(available.width()).arg(available.height())));
    // Shrunk as far as needed, no further.
    if (asked.isValid()) {
        const QMargins frame = opened->windowHandle()->frameMargins();
        QCOMPARE(opened->size(), asked.boundedTo(available.marginsRemoved(frame).size())
                                     .expandedTo(opened->minimumSize()));
    }
    if (w.graphWindow)
        w.graphWindow->close();
    if (w.debugWindow)
        w.debugWindow->close();
}

// A window placed partly beyond the screen's edge comes back inside; one that fits stays.
void TestWindowFit::placedWindowMovesInside()
{
    QWidget probe;
    const QRect available = probe.screen()->availableGeometry();
    probe.resize(300, 200);
    probe.move(available.right() - 100, available.bottom() - 50);
    WindowFit::fitIntoScreen(&probe);
    QCOMPARE(probe.size(), QSize(300, 200));
    QVERIFY(available.contains(probe.frameGeometry()));
    QCOMPARE(probe.frameGeometry().bottomRight(), available.bottomRight());

    const QPoint placed = available.topLeft() + QPoint(10, 20);
    probe.move(placed);
    WindowFit::fitIntoScreen(&probe);
    QCOMPARE(probe.pos(), placed);
    QCOMPARE(probe.size(), QSize(300, 200));
}

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
