#include "xclient.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// Runs the real program on a virtual X server of its own (Xvfb, whose OpenGL is Mesa's
// software renderer) and uses it as a person would: opens the graph window from the keyboard,
// switches the test signal on so that points are drawn, and closes the windows the way a window
// manager does. The program must end with status 0 and without a sanitizer report. On its own
// the program draws the chart without OpenGL here, as OpenGL is drawn in software; asked to,
// it draws through the OpenGL viewport, as it does on a graphics card.

#if !defined(TAVLIN_EXECUTABLE) || !defined(TAVLIN_XVFB)
#error "TAVLIN_EXECUTABLE and TAVLIN_XVFB must name the program under test and the X server"
#endif

namespace {

constexpr int startTimeoutMs = 60000;
constexpr int stepTimeoutMs = 30000;

const QString mainTitle = QStringLiteral("VORA");
const QString graphTitle = QStringLiteral("Graph Window");

// Colours of sensor 1's curve in the light and the dark scheme.
const QList<QRgb> curveColours{qRgb(0, 100, 255), qRgb(0, 230, 118)};

int curvePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += curveColours.contains(line[x] | 0xff000000u) ? 1 : 0;
    }
    return count;
}

} // namespace

class TestSmokeX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void exitIsClean_data();
    void exitIsClean();

private:
    QProcess server;
    QString display;

    // Focuses `window` and waits until the program has handled a key there, so that it has
    // taken the focus before the keys that matter arrive.
    static bool takeFocus(XClient &x, XClient::WindowId window);
    // Presses `key` in `window`; true once the program has handled it.
    static bool press(XClient &x, XClient::WindowId window, const char *key);
};

void TestSmokeX11::initTestCase()
{
    // The server picks a free display itself and names it: no race with other servers
    // starting at the same time. Without -noreset it would start over whenever its last
    // client leaves, between two runs of the program, and refuse connections meanwhile.
    server.start(QStringLiteral(TAVLIN_XVFB),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                  QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                  QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), startTimeoutMs);
    display = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
    QVERIFY2(XClient(display).isValid(), qPrintable(display));
}

void TestSmokeX11::cleanupTestCase()
{
    server.terminate();
    server.waitForFinished();
}

bool TestSmokeX11::takeFocus(XClient &x, XClient::WindowId window)
{
    x.focus(window);
    return press(x, window, "Shift_L");
}

bool TestSmokeX11::press(XClient &x, XClient::WindowId window, const char *key)
{
    const unsigned long time = x.pressKey(window, key);
    return QTest::qWaitFor([&] { return x.lastKeyTime(window) == time; }, stepTimeoutMs);
}

void TestSmokeX11::exitIsClean_data()
{
    QTest::addColumn<int>("graphOpenings"); // 0: never opened
    QTest::addColumn<bool>("graphOpenAtExit");
    QTest::addColumn<bool>("openGl"); // the OpenGL viewport asked for

    QTest::newRow("graph never opened") << 0 << false << true;
    QTest::newRow("graph open at exit, test signal on") << 1 << true << true;
    QTest::newRow("graph closed before exit") << 1 << false << true;
    QTest::newRow("graph closed, opened again, open at exit") << 2 << true << true;
    QTest::newRow("viewport left to the program, graph open at exit") << 1 << true << false;
}

void TestSmokeX11::exitIsClean()
{
    QFETCH(int, graphOpenings);
    QFETCH(bool, graphOpenAtExit);
    QFETCH(bool, openGl);

    XClient x(display);
    QVERIFY2(x.isValid(), qPrintable(display));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString logPath = home.filePath(QStringLiteral("output.txt"));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("XAUTHORITY"));
    // A settings store of its own, so every run starts from the defaults.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tavlin.*.debug=true"));
    if (openGl)
        environment.insert(QStringLiteral("TAVLIN_GRAPH_VIEWPORT"), QStringLiteral("opengl"));
    else
        environment.remove(QStringLiteral("TAVLIN_GRAPH_VIEWPORT"));
#ifdef TAVLIN_PRELOAD_GL_DRIVER
    // Sanitizer build. Mesa unloads its driver when the program closes its X display, before
    // the leak check at exit, and the driver's lasting allocations would then look lost.
    // Preloaded, the driver stays mapped and they stay reachable. The driver replaces no
    // allocation function, so the sanitizer's runtime need not come first.
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TAVLIN_PRELOAD_GL_DRIVER));
    QStringList asanOptions{QStringLiteral("verify_asan_link_order=0")};
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        asanOptions.prepend(environment.value(QStringLiteral("ASAN_OPTIONS")));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asanOptions.join(QLatin1Char(':')));
#endif
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(logPath);
    program.start(QStringLiteral(TAVLIN_EXECUTABLE), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    const auto output = [&logPath] {
        QFile log(logPath);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    // Whatever fails below, the program does not outlive the test, and what it wrote is
    // shown whole (a failure message is cut short).
    const auto stop = qScopeGuard([&program, &output] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
        if (QTest::currentTestFailed())
            std::fprintf(stderr, "--- output of the program ---\n%s--- end ---\n",
                         qPrintable(output()));
    });

    XClient::WindowId mainWindow = 0;
    QTRY_VERIFY_WITH_TIMEOUT((mainWindow = x.findWindow(mainTitle)) != 0, startTimeoutMs);
    QVERIFY(takeFocus(x, mainWindow));

    for (int opening = 1; opening <= graphOpenings; ++opening) {
        if (opening == 1) {
            // From the focus the window starts with ("Use Dual COM Ports") to "Show Graph".
            QVERIFY(press(x, mainWindow, "Tab"));
            QVERIFY(press(x, mainWindow, "Tab"));
        } else {
            // "Show Graph" kept the focus.
            QVERIFY(takeFocus(x, mainWindow));
        }
        QVERIFY(press(x, mainWindow, "space"));
        XClient::WindowId graph = 0;
        QTRY_VERIFY2_WITH_TIMEOUT((graph = x.findWindow(graphTitle)) != 0,
                                  qPrintable(x.titles().join(QLatin1String(", "))), stepTimeoutMs);
        QVERIFY(takeFocus(x, graph));

        // F5: the built-in test signal plots a point every 100 ms.
        QVERIFY(press(x, graph, "F5"));
        QTRY_VERIFY_WITH_TIMEOUT(curvePixels(x.grab(graph)) > 50, stepTimeoutMs);

        if (opening < graphOpenings || !graphOpenAtExit) {
            x.requestClose(graph);
            QTRY_VERIFY_WITH_TIMEOUT(x.findWindow(graphTitle) == 0, stepTimeoutMs);
        }
    }

    // Closing the main window ends the program, whatever else is open.
    x.requestClose(mainWindow);
    QVERIFY2(program.waitForFinished(startTimeoutMs), "still running after its main window closed");
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, "crashed");
    QCOMPARE(program.exitCode(), 0);
    const QString log = output();
    static const QRegularExpression sanitizerReport(
        QStringLiteral("ERROR: (Address|Leak)Sanitizer|runtime error:|UndefinedBehaviorSanitizer"));
    QVERIFY2(!log.contains(sanitizerReport), "sanitizer report");

    // The graph really was drawn through OpenGL where asked, the case that used to crash at
    // exit; otherwise without, as Mesa draws OpenGL on the CPU.
    QCOMPARE(log.count(QStringLiteral("Chart drawn through an OpenGL viewport")),
             qsizetype(openGl ? graphOpenings : 0));
    QCOMPARE(log.count(QStringLiteral("draws OpenGL in software")),
             qsizetype(openGl ? 0 : graphOpenings));
    QVERIFY(!log.contains(QStringLiteral("No OpenGL context")));
}

QTEST_GUILESS_MAIN(TestSmokeX11)
#include "tst_smoke_x11.moc"
