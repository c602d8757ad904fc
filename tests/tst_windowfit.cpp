#include "widgets/windowfit.h"
#include "testsupport.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>
#include <QtMath>

#include <optional>

namespace {

QString geometryText(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect available = window->screen()->availableGeometry();
    return QStringLiteral("%1 frame %2x%3 at %4,%5 in %6x%7 (scale %8)")
        .arg(QString::fromLatin1(window->metaObject()->className()))
        .arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())
        .arg(available.width()).arg(available.height())
        .arg(window->devicePixelRatioF());
}

// The widget that holds a window's contents, and whether the window put it into a scroll area.
QWidget *contentsOf(QWidget *window, bool *scrolled)
{
    *scrolled = false;
    auto *mainWindow = qobject_cast<QMainWindow *>(window);
    if (!mainWindow)
        return window;
    if (auto *area = qobject_cast<QScrollArea *>(mainWindow->centralWidget())) {
        *scrolled = true;
        return area->widget();
    }
    return mainWindow->centralWidget();
}

// How many lines of text a log's visible part holds.
int visibleLines(const QTextEdit *log)
{
    const int margin = 2 * qCeil(log->document()->documentMargin());
    return (log->viewport()->height() - margin) / log->fontMetrics().lineSpacing();
}

} // namespace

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
    void placedByWindowSystemMovesInside();
    void contentsTooLargeScroll();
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
    QTest::newRow("stoppers, two ports") << QStringLiteral("stoppers dual") << QSize();
    QTest::newRow("main") << QStringLiteral("main") << QSize();
    QTest::newRow("port settings") << QStringLiteral("port settings") << QSize();
}

void TestWindowFit::opensWithinScreen()
{
    QFETCH(QString, window);
    QFETCH(QSize, asked);

    MainWindow w;
    // Opening the stoppers window starts a measurement; no port is chosen, so it warns.
    std::optional<ModalAnswer> answer;
    QWidget *opened = &w;
    if (window == QLatin1String("graph")) {
        w.openGraphWindow();
        opened = w.graphWindow;
    } else if (window == QLatin1String("debug")) {
        w.show();
        QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
        opened = w.debugWindow;
    } else if (window.startsWith(QLatin1String("stoppers"))) {
        AppSettings::setUseOneCom(!window.endsWith(QLatin1String("dual")));
        answer.emplace();
        w.openStoppersWindow();
        opened = w.stoppersWindow;
    } else if (window == QLatin1String("port settings")) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Looked at while it is open, then closed.
        QWidget *seen = nullptr;
        QString problem;
        ModalAnswer look([&](QWidget *modal) {
            seen = modal;
            if (!modal->screen()->availableGeometry().contains(modal->frameGeometry()))
                problem = geometryText(modal);
            else if (modal->height() < modal->minimumSizeHint().height()
                     || modal->width() < modal->minimumSizeHint().width())
                problem = QStringLiteral("smaller than its contents need: ") + geometryText(modal);
            modal->close();
        });
        w.openPortSettings();
        QVERIFY2(seen == w.portSettings, seen ? seen->metaObject()->className() : "none");
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        return;
    } else {
        // As start-up does before it shows the main window.
        WindowFit::fitIntoScreen(&w);
        w.show();
    }
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(opened));

    const QRect available = opened->screen()->availableGeometry();
    QVERIFY2(available.contains(opened->frameGeometry()), qPrintable(geometryText(opened)));
    // No part squeezed below what it needs: the contents have their whole minimum, in a
    // scroll area where the window could not.
    bool scrolled = false;
    QWidget *contents = contentsOf(opened, &scrolled);
    QVERIFY(contents);
    const QSize need = contents->minimumSizeHint().expandedTo(contents->minimumSize());
    QVERIFY2(contents->width() >= need.width() && contents->height() >= need.height(),
             qPrintable(QStringLiteral("contents %1x%2, need %3x%4%5; ")
                            .arg(contents->width()).arg(contents->height())
                            .arg(need.width()).arg(need.height())
                            .arg(scrolled ? QStringLiteral(" (scrolled)") : QString())
                        + geometryText(opened)));
    if (auto *stoppers = qobject_cast<StoppersWindow *>(opened)) {
        for (const QTextEdit *log : {stoppers->intervalLog1, stoppers->intervalLog2}) {
            if (log->isVisibleTo(stoppers))
                QVERIFY2(visibleLines(log) >= 5, qPrintable(QStringLiteral("%1 lines in %2 pixels")
                                                                .arg(visibleLines(log))
                                                                .arg(log->viewport()->height())));
        }
        QVERIFY(stoppers->stoper1Display->height() >= stoppers->stoper1Display->minimumSizeHint().height());
    }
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

// Where the window system puts a shown window partly beyond the screen (a window manager
// places it, and frames it, only once it is mapped), it is brought back inside, at each show.
void TestWindowFit::placedByWindowSystemMovesInside()
{
    QWidget probe;
    const QRect available = probe.screen()->availableGeometry();
    probe.resize(300, 200);
    WindowFit::fitIntoScreen(&probe);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    QVERIFY(available.contains(probe.frameGeometry()));

    for (int show = 0; show < 2; ++show) {
        probe.hide();
        probe.move(available.right() - 100, available.bottom() - 50);
        probe.show();
        QTRY_VERIFY2(available.contains(probe.frameGeometry()), qPrintable(geometryText(&probe)));
        QCOMPARE(probe.size(), QSize(300, 200));
    }
}

// Contents that need more than the whole screen get a scroll area: the window fits, and they
// keep their minimum instead of being squeezed.
void TestWindowFit::contentsTooLargeScroll()
{
    QMainWindow window;
    const QRect available = window.screen()->availableGeometry();
    auto *contents = new QWidget;
    auto *layout = new QVBoxLayout(contents);
    auto *tall = new QLabel(QStringLiteral("tall"), contents);
    tall->setMinimumSize(available.width() / 2, available.height() + 100);
    layout->addWidget(tall);
    window.setCentralWidget(contents);

    WindowFit::fitIntoScreen(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(available.contains(window.frameGeometry()), qPrintable(geometryText(&window)));
    auto *area = qobject_cast<QScrollArea *>(window.centralWidget());
    QVERIFY(area);
    QCOMPARE(area->widget(), contents);
    QVERIFY(tall->height() >= available.height() + 100);
    QVERIFY(area->verticalScrollBar()->maximum() > 0);

    // Fitted again, it stays as it is: one scroll area.
    WindowFit::fitIntoScreen(&window);
    QCOMPARE(window.centralWidget(), area);
    QCOMPARE(area->widget(), contents);
}

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
