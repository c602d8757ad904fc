#include "common/appsettings.h"
#include "common/languagechoice.h"
#include "graph/curvebanditem.h"
#include "graph/graphwindow.h"
#include "graph/graphwindowtestaccess.h"
#include "curves/movingaverage.h"
#include "curves/testsignalclock.h"
#include "portsettings/portsettings.h"
#ifdef Q_OS_UNIX
#include "ptypair.h"
#endif
#include "mainwindow/mainwindow.h"
#include "curvesamples.h"
#include "paintcheck.h"
#include "testsupport.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsItem>
#include <QImage>
#include <QIntValidator>
#include <QLabel>
#include <QLayout>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QSplineSeries>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QValueAxis>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(ChartCurve::Form)

namespace {

// A main window and a graph window that reads it, with the update timer held still so each
// test decides when a tick happens.
struct Fixture
{
    Fixture()
        : graph(std::make_unique<GraphWindow>(&main))
    {
        graph->updateTimer->stop();
    }

    // Shows the graph and waits until it is on the screen.
    bool shown()
    {
        graph->show();
        return QTest::qWaitForWindowExposed(graph.get());
    }

    void tick(qint32 time, qint32 distance1, qint32 distance2 = 0)
    {
        main.isReading = true;
        main.sensor1.timeMs = time;
        main.sensor1.distanceMm = distance1;
        main.sensor2.distanceMm = distance2;
        graph->updateGraph();
    }

    MainWindow main;
    std::unique_ptr<GraphWindow> graph;
};

struct SliderRow
{
    QSlider *slider = nullptr;
    QLineEdit *edit = nullptr;
};

SliderRow sliderRow(const GraphWindow &w, const QString &name)
{
    if (name == QLatin1String("period"))
        return {w.periodSlider, w.periodEdit};
    if (name == QLatin1String("y"))
        return {w.ySlider, w.yEdit};
    if (name == QLatin1String("points"))
        return {w.pointsSlider, w.pointsEdit};
    if (name == QLatin1String("smoothing"))
        return {w.smoothingSlider, w.smoothingEdit};
    if (name == QLatin1String("thickness1"))
        return {w.thickness1Slider, w.thickness1Edit};
    return {w.thickness2Slider, w.thickness2Edit};
}

void typeAndEnter(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

QList<double> xs(const QList<QPointF> &points)
{
    QList<double> result;
    for (const QPointF &p : points)
        result.append(p.x());
    return result;
}

// How much of `pen` a pixel of colour `c` shows over `background`: 0 for the background, 1 for
// the pen's own colour, a share between for an antialiased edge; -1 for a colour that is no
// blend of the two (a grid line, a label, another curve).
double penShare(const QColor &c, const QColor &pen, const QColor &background)
{
    const int rgb[3] = {c.red(), c.green(), c.blue()};
    const int penRgb[3] = {pen.red(), pen.green(), pen.blue()};
    const int backRgb[3] = {background.red(), background.green(), background.blue()};
    int channel = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::abs(penRgb[k] - backRgb[k]) > std::abs(penRgb[channel] - backRgb[channel]))
            channel = k;
    }
    const double share = std::clamp(double(rgb[channel] - backRgb[channel])
                                        / (penRgb[channel] - backRgb[channel]),
                                    0.0, 1.0);
    for (int k = 0; k < 3; ++k) {
        if (std::abs(rgb[k] - (backRgb[k] + share * (penRgb[k] - backRgb[k]))) > 12)
            return -1;
    }
    return share;
}

// Per pixel column of `image`, the topmost and bottommost row that shows `pen` over
// `background` at least about half (0.4: a one-pixel line between two rows shows in both), or
// -1 and -1 where the column has none.
QList<QPair<int, int>> inkExtents(const QImage &image, const QColor &pen, const QColor &background)
{
    QList<QPair<int, int>> extents;
    for (int x = 0; x < image.width(); ++x) {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (penShare(image.pixelColor(x, y), pen, background) >= 0.4) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
        extents.append({top, bottom});
    }
    return extents;
}

// Where two pictures of a curve, given as inkExtents, differ by more than a pixel. With
// `neighbours`, a column also agrees when its extent lies within a pixel of what the other
// picture shows in that column and the two beside it, both ways round: a filled band has each
// pixel column drawn or not, where a stroke's edge may fall anywhere in a column.
QStringList inkDifferences(const QList<QPair<int, int>> &a, const QList<QPair<int, int>> &b,
                           bool neighbours)
{
    const auto near = [](QPair<int, int> x, QPair<int, int> y) {
        return (x.first < 0) == (y.first < 0)
               && (x.first < 0 || (std::abs(x.first - y.first) <= 1 && std::abs(x.second - y.second) <= 1));
    };
    // Whether extent `e` lies within a pixel of the hull of `other`'s extents around column x.
    const auto withinHull = [](QPair<int, int> e, const QList<QPair<int, int>> &other, int x) {
        if (e.first < 0)
            return true;
        int top = INT_MAX;
        int bottom = -1;
        for (int n = std::max(0, x - 1); n <= std::min(int(other.size()) - 1, x + 1); ++n) {
            if (other[n].first >= 0) {
                top = std::min(top, other[n].first);
                bottom = std::max(bottom, other[n].second);
            }
        }
        return bottom >= 0 && e.first >= top - 1 && e.second <= bottom + 1;
    };
    QStringList differing;
    for (int x = 0; x < a.size(); ++x) {
        if (near(a[x], b[x]) || (neighbours && withinHull(a[x], b, x) && withinHull(b[x], a, x)))
            continue;
        differing << QStringLiteral("x %1: %2..%3 instead of %4..%5")
                         .arg(x).arg(a[x].first).arg(a[x].second).arg(b[x].first).arg(b[x].second);
    }
    return differing;
}

// The chart as drawn with the view's render hints, one image pixel per view pixel; painted
// through QPainter whatever the viewport.
QImage chartPicture(const GraphWindow &w, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(w.chartView->size(), format);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(w.chartView->renderHints());
    w.chart->scene()->render(&painter, QRectF(image.rect()), w.chart->geometry());
    return image;
}

// The chart as its view paints it into the window: moved within the device it draws on, and
// only where two pieces of a region let it, as the system clip of a partial repaint does.
QImage viewportPicture(const GraphWindow &w)
{
    QWidget *viewport = w.chartView->viewport();
    const QPoint moved(31, 17);
    QImage image(viewport->size() + QSize(moved.x(), moved.y()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QRect area = viewport->rect();
    const QRegion pieces = QRegion(area.adjusted(0, 0, -area.width() / 2, 0))
                           + QRegion(area.adjusted(area.width() / 2 + 7, area.height() / 3, 0, 0));
    viewport->render(&image, moved, pieces, QWidget::DrawWindowBackground);
    return image;
}

// The band drawn for a sensor; null when its series draws its curve.
const CurveBandItem *bandOnChart(const GraphWindow &w, int sensor)
{
    return GraphWindowTestAccess::band(w, sensor);
}

// The series on the chart for a sensor while it draws the curve itself, or null.
QXYSeries *lineOnChart(const GraphWindow &w, int sensor)
{
    return GraphWindowTestAccess::band(w, sensor) ? nullptr
                                                    : GraphWindowTestAccess::seriesOnChart(w, sensor);
}

// How many pixel rows `pen` covers in the typical column of `image` that shows it (the median),
// a pixel blended with the background counting by its share of the pen's colour; 0 where no
// column shows it.
double coveredRows(const QImage &image, const QColor &pen, const QColor &background)
{
    QList<double> heights;
    for (int x = 0; x < image.width(); ++x) {
        double rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Faint greys (grid lines) pass for a trace of any colour; an edge shows more.
            const double share = penShare(image.pixelColor(x, y), pen, background);
            rows += share >= 0.1 ? share : 0.0;
        }
        if (rows > 0.3)
            heights.append(rows);
    }
    if (heights.isEmpty())
        return 0;
    std::sort(heights.begin(), heights.end());
    return heights[heights.size() / 2];
}

// Fills the graph with `points` samples per sensor straight into its model and plots the last
// one with a tick, so the chart gets the curves once.
void fillGraph(Fixture &f, int points, const std::function<qint32(int)> &distance1,
               const std::function<qint32(int)> &distance2)
{
    f.graph->pointsSlider->setValue(points);
    GraphInput input;
    input.isReading = true;
    input.dualMode = true;
    for (int i = 0; i < points - 1; ++i) {
        input.time1 = 50 * i;
        input.distance1 = distance1(i);
        input.distance2 = distance2(i);
        f.graph->plot.update(input);
    }
    f.tick(50 * (points - 1), distance1(points - 1), distance2(points - 1));
    QCoreApplication::processEvents();
}

// Distances of the kinds the dense curve tests draw, by name.
std::function<qint32(int)> distanceShape(const QString &name)
{
    if (name == QLatin1String("noisy swing")) // each pixel column a tall stroke of its own
        return [](int i) { return qint32(700 + 200 * std::sin(i / 300.0) + (i * 7919) % 301 - 150); };
    if (name == QLatin1String("swing"))
        return [](int i) { return qint32(700 + 200 * std::sin(i / 300.0) + (i * 7919) % 21 - 10); };
    if (name == QLatin1String("drops")) // 100 mm down every fifth sample, put back every 35th
        return [](int i) { return qint32(1000 - 100 * ((i / 5) % 7) + (i * 7919) % 7 - 3); };
    if (name == QLatin1String("flat with spikes")) // and a steep step in the middle
        return [](int i) {
            if (i == 700 || i == 2300)
                return 1200;
            if (i == 1100)
                return 100;
            return i < 1500 ? 600 : 800;
        };
    return [](int i) { return qint32(700 + 200 * std::sin(i / 900.0)); }; // slow drift
}

QPalette paletteWithWindowLightness(int lightness, const QColor &base, const QColor &text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromHsl(0, 0, lightness));
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    return palette;
}

} // namespace

class TestGraphWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void testSignal();
    void formSkeleton();
    void sliderRows_data();
    void sliderRows();
    void checkBoxes();
    void portModeRows_data();
    void portModeRows();
    void chartSetup();
    void rasterFallbackDrawsTheCurve();
    void firstTickAlone();
    void theme_data();
    void theme();
    void smoothingSwitchKeepsVisibility_data();
    void smoothingSwitchKeepsVisibility();
    void smoothingSliderRebuilds();
    void setY();
    void editsGoThroughValidators_data();
    void editsGoThroughValidators();
    void autoScrollSwitch();
    void ticksFillAndScroll_data();
    void ticksFillAndScroll();
    void hiddenSeries2StillWidensY();
    void portModeReadWhenItChanges_data();
    void portModeReadWhenItChanges();
    void seriesSwapsLeaveOtherDeletionsPending_data();
    void seriesSwapsLeaveOtherDeletionsPending();
    void jumpyCurvesDrawnAsTheChartDrawsThem_data();
    void jumpyCurvesDrawnAsTheChartDrawsThem();
    void denseCurvesDrawnAsTheWholeCurve_data();
    void denseCurvesDrawnAsTheWholeCurve();
    void bandFollowsTheControls();
    void bandStaysUnderSensor2sLine();
    void timeGoingBackIsDrawnThinned();
    void stoppedReadingKeepsPicture();
    void resizeWithoutFramesKeepsLayout();
    void startStopRunsMainToggle();
    void clearGraph_data();
    void clearGraph();
    void relativeTimeSwitch();
    void otherKeysGoToBase();
    void openedFromMainWindow();
    void polishTexts();

private:
    QPalette originalPalette;
};

void TestGraphWindow::initTestCase()
{
    originalPalette = QApplication::palette();
    // Each window says how its chart is drawn; chartSetup checks that line.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlin.graph.debug=false"));
}

void TestGraphWindow::init()
{
    TestSupport::resetSettings();
}

void TestGraphWindow::cleanup()
{
    QApplication::setPalette(originalPalette);
    init();
}

void TestGraphWindow::testSignal()
{
    // The clock is the process's: other tests may have moved it already.
    const qint32 clockStart = TestSignalClock::current();
    Fixture f;
    QVERIFY(!f.main.isReading);
    const qsizetype timersBefore = f.graph->findChildren<QTimer *>().size();

    QTest::keyClick(f.graph.get(), Qt::Key_F5);
    QVERIFY(f.graph->testSignalActive);
    QVERIFY(f.main.isReading);
    QTRY_VERIFY_WITH_TIMEOUT(f.graph->series1->count() >= 4, 5000);

    const QList<QPointF> points = f.graph->series1->points();
    for (int i = 0; i < points.size(); ++i) {
        QCOMPARE(points[i].x(), 10.0 * i);
        QVERIFY(points[i].y() >= 0 && points[i].y() <= 49);
    }
    QCOMPARE(f.graph->plot.timeOffset, qint64(clockStart) + 10);
    QCOMPARE(f.main.sensor1.timeMs, clockStart + 10 * qint32(points.size()));
    QCOMPARE(f.graph->startStopButton->text(), QStringLiteral("Stop"));

    // Off: the ticks stop, reading stays on.
    QTest::keyClick(f.graph.get(), Qt::Key_F5);
    QVERIFY(!f.graph->testSignalActive);
    QTest::qWait(250);
    const qsizetype stoppedAt = f.graph->series1->count();
    const qint32 stoppedTime = f.main.sensor1.timeMs;
    QTest::qWait(300);
    QCOMPARE(f.graph->series1->count(), stoppedAt);
    QVERIFY(f.main.isReading);
    QCOMPARE(f.graph->findChildren<QTimer *>().size(), timersBefore);

    // On again: the clock carries on; off and on within one period keeps a single timer.
    QTest::keyClick(f.graph.get(), Qt::Key_F5);
    QTest::keyClick(f.graph.get(), Qt::Key_F5);
    QTest::keyClick(f.graph.get(), Qt::Key_F5);
    QVERIFY(f.graph->testSignalActive);
    QCOMPARE(f.graph->findChildren<QTimer *>().size(), timersBefore + 1);
    QTRY_VERIFY_WITH_TIMEOUT(f.graph->series1->count() > stoppedAt + 1, 5000);
    const auto offset = double(f.graph->plot.timeOffset);
    QCOMPARE(f.graph->series1->at(int(stoppedAt)).x(), stoppedTime + 10 - offset);
    QCOMPARE(f.graph->series1->at(int(stoppedAt) + 1).x(), stoppedTime + 20 - offset);
}

void TestGraphWindow::formSkeleton()
{
    MainWindow main;
    GraphWindow w(&main);
    QCOMPARE(w.objectName(), QStringLiteral("GraphWindow"));
    QCOMPARE(w.size(), QSize(830, 829));
    QCOMPARE(w.windowTitle(), QStringLiteral("Graph Window"));
    QVERIFY(w.parent() == nullptr);
    QCOMPARE(w.mainWindow.data(), &main);

    QWidget *central = w.centralWidget();
    QCOMPARE(central->objectName(), QStringLiteral("centralwidget"));
    QCOMPARE(central->layout()->contentsMargins(), QMargins(0, 0, 0, 10));
    auto *frame = central->findChild<QFrame *>(QStringLiteral("frame"));
    QVERIFY(frame);
    QCOMPARE(central->layout()->count(), 1);
    QCOMPARE(central->layout()->itemAt(0)->widget(), frame);
    QCOMPARE(w.menuBar()->objectName(), QStringLiteral("menubar"));
    QVERIFY(w.menuBar()->actions().isEmpty());

    // Button bar, chart, then the seven control rows.
    QLayout *rows = frame->layout();
    QCOMPARE(rows->contentsMargins(), QMargins());
    QCOMPARE(rows->count(), 9);
    QCOMPARE(rows->itemAt(0)->widget(), w.startStopButton->parentWidget());
    QCOMPARE(rows->itemAt(1)->widget(), w.chartView);
    QCOMPARE(qobject_cast<QBoxLayout *>(rows)->stretch(1), 1);
    const QList<QWidget *> rowMembers{w.periodSlider, w.setYCheck, w.autoScrollCheck, w.smoothCheck,
                                      w.thickness1Slider, w.thickness2Slider, w.showSeries1Check};
    for (int i = 0; i < rowMembers.size(); ++i) {
        QWidget *row = rows->itemAt(i + 2)->widget();
        QCOMPARE(rowMembers[i]->parentWidget(), row);
        QCOMPARE(row->layout()->contentsMargins(), QMargins(11, 2, 11, 2));
        QCOMPARE(row->layout()->spacing(), 4);
    }
    QCOMPARE(w.thickness2Row, rows->itemAt(7)->widget());

    QCOMPARE(w.startStopButton->text(), QStringLiteral("Start"));
    QCOMPARE(w.startStopButton->width(), 80);
    QCOMPARE(w.clearButton->text(), QStringLiteral("Clear Graph"));
    QCOMPARE(w.clearButton->width(), 140);
    QCOMPARE(w.yRangeLabel->contentsMargins().left(), 10);

    // The update timer runs from construction at the recording period.
    QVERIFY(w.updateTimer->isActive());
    QCOMPARE(w.updateTimer->interval(), 100);
}

void TestGraphWindow::sliderRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("initial");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("recording period") << QStringLiteral("period") << 10 << 1000 << 100 << true;
    QTest::newRow("Y range") << QStringLiteral("y") << 0 << 10000 << 100 << false;
    QTest::newRow("points limit") << QStringLiteral("points") << 10 << 10000 << 100 << true;
    QTest::newRow("smoothing") << QStringLiteral("smoothing") << 1 << 10 << 5 << false;
    QTest::newRow("line thickness 1") << QStringLiteral("thickness1") << 1 << 10 << 3 << true;
    QTest::newRow("line thickness 2") << QStringLiteral("thickness2") << 1 << 10 << 3 << true;
}

void TestGraphWindow::sliderRows()
{
    QFETCH(QString, row);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, initial);
    QFETCH(bool, enabled);

    MainWindow main;
    GraphWindow w(&main);
    const SliderRow controls = sliderRow(w, row);
    QCOMPARE(controls.slider->orientation(), Qt::Horizontal);
    QCOMPARE(controls.slider->minimum(), minimum);
    QCOMPARE(controls.slider->maximum(), maximum);
    QCOMPARE(controls.slider->value(), initial);
    QCOMPARE(controls.slider->isEnabled(), enabled);
    QCOMPARE(controls.edit->text(), QString::number(initial));
    QCOMPARE(controls.edit->isEnabled(), enabled);
    QVERIFY(controls.edit->alignment() & Qt::AlignRight);
    QCOMPARE(controls.edit->width(), 50);
    const auto *validator = qobject_cast<const QIntValidator *>(controls.edit->validator());
    QVERIFY(validator);
    QCOMPARE(validator->bottom(), minimum);
    QCOMPARE(validator->top(), maximum);

    // The slider drives its edit.
    controls.slider->setValue(maximum);
    QCOMPARE(controls.edit->text(), QString::number(maximum));
}

void TestGraphWindow::checkBoxes()
{
    MainWindow main;
    GraphWindow w(&main);
    QVERIFY(!w.setYCheck->isChecked());
    QVERIFY(w.autoScrollCheck->isChecked());
    QVERIFY(!w.smoothCheck->isChecked());
    QVERIFY(w.relativeTimeCheck->isChecked());
    QVERIFY(w.relativeTimeCheck->isHidden());
    QVERIFY(w.showSeries1Check->isChecked());
    QVERIFY(w.showSeries2Check->isChecked());
    QVERIFY(!w.yRangeLabel->isEnabled());
    QVERIFY(!w.smoothingLabel->isEnabled());
    QVERIFY(w.pointsLabel->isEnabled());

    QVERIFY(w.plot.autoScroll);
    QCOMPARE(w.plot.pointsLimit, 100);
    QVERIFY(!w.plot.smoothingEnabled);
    QVERIFY(!w.plot.fixedYRange);
    QVERIFY(!w.plot.useAbsoluteTime);
    QCOMPARE(w.plot.timeOffset, qint64(0));
    QVERIFY(!w.testSignalActive);
    QCOMPARE(w.lineThickness1, 3);
    QCOMPARE(w.lineThickness2, 3);
}

void TestGraphWindow::portModeRows_data()
{
    QTest::addColumn<bool>("useOneCom");
    QTest::newRow("single port") << true;
    QTest::newRow("dual port") << false;
}

void TestGraphWindow::portModeRows()
{
    QFETCH(bool, useOneCom);
    AppSettings::setUseOneCom(useOneCom);
    MainWindow main;
    GraphWindow w(&main);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.thickness2Row->isVisible(), !useOneCom);
    QCOMPARE(w.showSeries2Check->isVisible(), !useOneCom);
    QVERIFY(w.showSeries1Check->isVisible());
    QVERIFY(!w.relativeTimeCheck->isVisible());

    // The rows stay as built when the stored mode changes later.
    AppSettings::setUseOneCom(!useOneCom);
    QCOMPARE(w.thickness2Row->isVisible(), !useOneCom);
}

void TestGraphWindow::chartSetup()
{
    MainWindow main;
    const ViewportChoice::Choice choice = GraphWindow::viewportChoice();
    const bool openGl = choice.viewport == ViewportChoice::Viewport::OpenGL;
    QLoggingCategory::setFilterRules(QStringLiteral("tavlin.graph.debug=true"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(openGl ? QStringLiteral("^Chart drawn through an OpenGL viewport")
                                                               : QStringLiteral("without OpenGL")));
    GraphWindow w(&main);
    QLoggingCategory::setFilterRules(QStringLiteral("tavlin.graph.debug=false"));
    QCOMPARE(w.chart->series(), (QList<QAbstractSeries *>{w.series1, w.series2}));
    QVERIFY(!w.chart->legend()->isVisible());
    QVERIFY(w.chart->isBackgroundVisible());
    QVERIFY(w.chart->isPlotAreaBackgroundVisible());
    qreal margins[4] = {1, 1, 1, 1};
    w.chart->layout()->getContentsMargins(&margins[0], &margins[1], &margins[2], &margins[3]);
    for (qreal margin : margins)
        QCOMPARE(margin, 0.0);
    QCOMPARE(w.chartView->chart(), w.chart);
    QCOMPARE(w.chartView->frameShape(), QFrame::NoFrame);
    QCOMPARE(w.chartView->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(w.chartView->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    const QPainter::RenderHints hints = w.chartView->renderHints();
    QVERIFY(hints.testFlag(QPainter::Antialiasing));
    QVERIFY(hints.testFlag(QPainter::TextAntialiasing));
    QVERIFY(hints.testFlag(QPainter::SmoothPixmapTransform));
    QVERIFY(hints.testFlag(QPainter::LosslessImageRendering));

    QCOMPARE(w.axisX->titleText(), QStringLiteral("Time (min:ms)"));
    QCOMPARE(w.axisY->titleText(), QStringLiteral("Distance"));
    for (QValueAxis *axis : {w.axisX, w.axisY}) {
        QCOMPARE(axis->labelFormat(), QStringLiteral("%d"));
        QCOMPARE(axis->minorTickCount(), 4);
    }
    QCOMPARE(w.chart->axes(Qt::Horizontal), (QList<QAbstractAxis *>{w.axisX}));
    QCOMPARE(w.chart->axes(Qt::Vertical), (QList<QAbstractAxis *>{w.axisY}));
    QCOMPARE(w.axisX->alignment(), Qt::AlignBottom);
    QCOMPARE(w.axisY->alignment(), Qt::AlignLeft);
    for (QXYSeries *series : {static_cast<QXYSeries *>(w.series1), static_cast<QXYSeries *>(w.series2)})
        QCOMPARE(series->attachedAxes().size(), 2);
    QVERIFY(w.smoothSeries1->chart() == nullptr);
    QVERIFY(w.smoothSeries2->chart() == nullptr);
    QCOMPARE(w.axisX->min(), 0.0);
    QCOMPARE(w.axisX->max(), 1000.0);
    QCOMPARE(w.axisY->min(), 0.0);
    QCOMPARE(w.axisY->max(), 100.0);

    // The grid and the minor grid of both axes are drawn.
    for (QValueAxis *axis : {w.axisX, w.axisY}) {
        QVERIFY(axis->isGridLineVisible());
        QVERIFY(axis->isMinorGridLineVisible());
    }

    // An OpenGL viewport only where it was chosen, never where no context can be made.
    const bool glViewport = qobject_cast<QOpenGLWidget *>(w.chartView->viewport()) != nullptr;
    QCOMPARE(glViewport, openGl);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        QVERIFY(!glViewport);
        QCOMPARE(choice.reason, ViewportChoice::Reason::NoContext);
    }
}

void TestGraphWindow::rasterFallbackDrawsTheCurve()
{
    Fixture f;
    // Grabbing the widget reads back only the raster viewport; the OpenGL one is drawn and
    // read back by tst_smoke_x11 on a real X server.
    if (qobject_cast<QOpenGLWidget *>(f.graph->chartView->viewport()))
        QSKIP("The chart has an OpenGL viewport here");
    f.graph->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.graph.get()));
    f.graph->thickness1Slider->setValue(6);
    for (int i = 0; i < 20; ++i)
        f.tick(1000 + 100 * i, 400 + (i % 2) * 300);

    const QImage image = f.graph->chartView->grab().toImage();
    QVERIFY(!image.isNull());
    const QColor pen = f.graph->series1->pen().color();
    const QColor background = f.graph->chart->backgroundBrush().color();
    QVERIFY(background != QColor(Qt::black));
    int penPixels = 0;
    int backgroundPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = image.pixel(x, y) & 0xffffff;
            penPixels += rgb == (pen.rgb() & 0xffffff);
            backgroundPixels += rgb == (background.rgb() & 0xffffff);
        }
    }
    QVERIFY2(penPixels > 100, qPrintable(QString::number(penPixels)));
    QVERIFY(backgroundPixels > 100);
}

void TestGraphWindow::firstTickAlone()
{
    Fixture f;
    f.graph->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.graph.get()));
    f.tick(4000, 700);
    QCOMPARE(f.graph->series1->points(), (QList<QPointF>{{0, 700}}));
    QCOMPARE(f.graph->plot.timeOffset, qint64(4000));
    // A single sample spans no time yet; the axis spans the first second from it.
    QCOMPARE(f.graph->axisX->min(), 0.0);
    QCOMPARE(f.graph->axisX->max(), 1000.0);
    QCOMPARE(f.graph->axisY->min(), 200.0);
    QCOMPARE(f.graph->axisY->max(), 1200.0);
    const QImage image = f.graph->chartView->grab().toImage();
    QVERIFY(!image.isNull());
    f.tick(4100, 710);
    QCOMPARE(f.graph->axisX->max(), 100.0);
}

void TestGraphWindow::theme_data()
{
    QTest::addColumn<int>("lightness");
    QTest::addColumn<QChart::ChartTheme>("theme");
    QTest::addColumn<QList<QColor>>("pens"); // series1, smoothSeries1, series2, smoothSeries2

    QTest::newRow("127 is dark") << 127 << QChart::ChartThemeDark
        << QList<QColor>{QColor(0, 230, 118), QColor(255, 128, 0), QColor(0, 180, 255), QColor(255, 0, 128)};
    QTest::newRow("128 is light") << 128 << QChart::ChartThemeLight
        << QList<QColor>{QColor(0, 100, 255), QColor(220, 0, 80), QColor(0, 150, 0), QColor(180, 0, 180)};
}

void TestGraphWindow::theme()
{
    QFETCH(int, lightness);
    QFETCH(QChart::ChartTheme, theme);
    QFETCH(QList<QColor>, pens);

    MainWindow main;
    GraphWindow w(&main);
    w.thickness1Slider->setValue(7);
    typeAndEnter(w.thickness2Edit, QStringLiteral("2"));
    QCOMPARE(w.lineThickness2, 2);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // The system switches scheme while the window is open.
    const QColor base(10, 20, 30);
    const QColor text(200, 210, 220);
    QApplication::setPalette(paletteWithWindowLightness(lightness, base, text));

    // The change reaches the window through the event loop.
    QTRY_COMPARE(w.chart->plotAreaBackgroundBrush().color(), base);
    QCOMPARE(w.chart->theme(), theme);
    const QList<QXYSeries *> series{w.series1, w.smoothSeries1, w.series2, w.smoothSeries2};
    const QList<int> widths{7, 7, 2, 2};
    for (int i = 0; i < series.size(); ++i) {
        const QPen pen = series[i]->pen();
        QCOMPARE(pen.color(), pens[i]);
        QCOMPARE(pen.width(), widths[i]);
        QCOMPARE(pen.capStyle(), Qt::RoundCap);
        QCOMPARE(pen.style(), Qt::SolidLine);
    }
    QCOMPARE(w.chart->backgroundBrush().color(), QColor::fromHsl(0, 0, lightness));
    QCOMPARE(w.chart->backgroundBrush().style(), Qt::SolidPattern);
    QCOMPARE(w.chart->backgroundRoundness(), 0.0);
    QCOMPARE(w.chart->plotAreaBackgroundBrush().color(), base);
    QVERIFY(w.chart->isPlotAreaBackgroundVisible());
    QVERIFY(!w.chart->legend()->isVisible());
    QColor grid = text;
    grid.setAlpha(30);
    QColor minorGrid = text;
    minorGrid.setAlpha(15);
    for (QValueAxis *axis : {w.axisX, w.axisY}) {
        QCOMPARE(axis->labelsColor(), text);
        QCOMPARE(axis->titleBrush().color(), text);
        QCOMPARE(axis->linePenColor(), text);
        QCOMPARE(axis->gridLineColor(), grid);
        QCOMPARE(axis->minorGridLineColor(), minorGrid);
    }

    // A thickness change afterwards keeps the scheme.
    w.thickness1Slider->setValue(1);
    QCOMPARE(w.series1->pen().color(), pens[0]);
    QCOMPARE(w.smoothSeries1->pen().width(), 1);
}

void TestGraphWindow::smoothingSwitchKeepsVisibility_data()
{
    QTest::addColumn<bool>("hideBeforeSmoothing");
    QTest::newRow("series hidden, then smoothing on") << true;
    QTest::newRow("smoothing on, then series hidden") << false;
}

void TestGraphWindow::smoothingSwitchKeepsVisibility()
{
    QFETCH(bool, hideBeforeSmoothing);
    AppSettings::setUseOneCom(false);
    Fixture f;
    GraphWindow &w = *f.graph;
    for (int i = 0; i < 10; ++i)
        f.tick(100 * i, 300 + 10 * i, 900);
    const QPair<double, double> xRange{w.axisX->min(), w.axisX->max()};

    if (hideBeforeSmoothing)
        w.showSeries1Check->setChecked(false);
    w.smoothCheck->setChecked(true);
    if (!hideBeforeSmoothing)
        w.showSeries1Check->setChecked(false);

    QCOMPARE(w.chart->series(), (QList<QAbstractSeries *>{w.smoothSeries1, w.smoothSeries2}));
    QVERIFY(!w.smoothSeries1->isVisible());
    QVERIFY(w.smoothSeries2->isVisible());
    QCOMPARE(w.smoothSeries1->attachedAxes().size(), 2);
    QVERIFY(w.smoothingSlider->isEnabled() && w.smoothingEdit->isEnabled() && w.smoothingLabel->isEnabled());
    QCOMPARE(w.smoothSeries1->count(), 10);
    QCOMPARE(w.smoothSeries1->pen().color(), QColor(220, 0, 80));
    QCOMPARE((QPair<double, double>{w.axisX->min(), w.axisX->max()}), xRange);

    w.smoothCheck->setChecked(false);
    QCOMPARE(w.chart->series(), (QList<QAbstractSeries *>{w.series1, w.series2}));
    QVERIFY(!w.series1->isVisible());
    QVERIFY(w.series2->isVisible());
    QVERIFY(!w.smoothingSlider->isEnabled());
    QCOMPARE(w.series1->pen().color(), QColor(0, 100, 255));
    QCOMPARE(w.series2->pen().color(), QColor(0, 150, 0));
    QVERIFY(w.smoothSeries1->chart() == nullptr);

    // Showing it again acts on whichever pair is on the chart.
    w.showSeries1Check->setChecked(true);
    QVERIFY(w.series1->isVisible());
}

void TestGraphWindow::smoothingSliderRebuilds()
{
    Fixture f;
    GraphWindow &w = *f.graph;
    for (int i = 0; i < 30; ++i)
        f.tick(100 * i, (i * 137) % 900);
    w.smoothCheck->setChecked(true);
    QCOMPARE(w.smoothSeries1->points(), MovingAverage::smooth(w.series1->points(), 6));
    typeAndEnter(w.smoothingEdit, QStringLiteral("10"));
    QCOMPARE(w.smoothingSlider->value(), 10);
    QCOMPARE(w.smoothSeries1->points(), MovingAverage::smooth(w.series1->points(), 13));

    f.tick(3000, 50);
    QCOMPARE(w.smoothSeries1->count(), 31);
    QCOMPARE(w.smoothSeries1->points(), MovingAverage::smooth(w.series1->points(), 13));
    QCOMPARE(w.axisX->min(), w.smoothSeries1->at(0).x());
    QCOMPARE(w.axisX->max(), 3000.0);

    // With smoothing off the slider only moves its edit.
    w.smoothCheck->setChecked(false);
    const QList<QPointF> before = w.smoothSeries1->points();
    w.smoothingSlider->setValue(1);
    QCOMPARE(w.smoothingEdit->text(), QStringLiteral("1"));
    QCOMPARE(w.smoothSeries1->points(), before);
}

void TestGraphWindow::setY()
{
    Fixture f;
    GraphWindow &w = *f.graph;
    w.setYCheck->setChecked(true);
    QVERIFY(w.plot.fixedYRange);
    QVERIFY(w.ySlider->isEnabled() && w.yEdit->isEnabled() && w.yRangeLabel->isEnabled());
    QCOMPARE(w.axisY->min(), -1.0);
    QCOMPARE(w.axisY->max(), 101.0);

    w.ySlider->setValue(300);
    QCOMPARE(w.yEdit->text(), QStringLiteral("300"));
    QCOMPARE(w.axisY->max(), 301.0);
    typeAndEnter(w.yEdit, QStringLiteral("2500"));
    QCOMPARE(w.ySlider->value(), 2500);
    QCOMPARE(w.axisY->max(), 2501.0);

    // Ticks leave a fixed range alone.
    f.tick(100, 5000);
    QCOMPARE(w.axisY->min(), -1.0);
    QCOMPARE(w.axisY->max(), 2501.0);

    // Unchecked: the range stays until the next tick recomputes it.
    w.setYCheck->setChecked(false);
    QVERIFY(!w.ySlider->isEnabled());
    QCOMPARE(w.axisY->max(), 2501.0);
    w.ySlider->setValue(40);
    QCOMPARE(w.axisY->max(), 2501.0);
    f.tick(200, 5000);
    QCOMPARE(w.axisY->min(), 4500.0);
    QCOMPARE(w.axisY->max(), 5500.0);
}

void TestGraphWindow::editsGoThroughValidators_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expectedValue");

    QTest::newRow("period below 10") << QStringLiteral("period") << QStringLiteral("5") << 100;
    QTest::newRow("period 250") << QStringLiteral("period") << QStringLiteral("250") << 250;
    QTest::newRow("period 1000") << QStringLiteral("period") << QStringLiteral("1000") << 1000;
    QTest::newRow("points 5000") << QStringLiteral("points") << QStringLiteral("5000") << 5000;
    QTest::newRow("points below 10") << QStringLiteral("points") << QStringLiteral("9") << 100;
    QTest::newRow("smoothing 0") << QStringLiteral("smoothing") << QStringLiteral("0") << 5;
    QTest::newRow("thickness 1 to 9") << QStringLiteral("thickness1") << QStringLiteral("9") << 9;
}

void TestGraphWindow::editsGoThroughValidators()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(int, expectedValue);

    Fixture f;
    GraphWindow &w = *f.graph;
    w.updateTimer->start();
    const SliderRow controls = sliderRow(w, row);
    controls.edit->setEnabled(true);
    typeAndEnter(controls.edit, typed);
    QCOMPARE(controls.slider->value(), expectedValue);
    if (row == QLatin1String("period"))
        QCOMPARE(w.updateTimer->interval(), expectedValue);
    if (row == QLatin1String("points"))
        QCOMPARE(w.plot.pointsLimit, expectedValue);
    if (row == QLatin1String("smoothing"))
        QCOMPARE(w.plot.smoothing, expectedValue);
    if (row == QLatin1String("thickness1")) {
        QCOMPARE(w.lineThickness1, expectedValue);
        QCOMPARE(w.series1->pen().width(), expectedValue);
    }
}

void TestGraphWindow::autoScrollSwitch()
{
    Fixture f;
    GraphWindow &w = *f.graph;
    w.pointsSlider->setValue(10);
    QCOMPARE(w.plot.pointsLimit, 10);
    w.autoScrollCheck->setChecked(false);
    QVERIFY(!w.plot.autoScroll);
    QVERIFY(!w.pointsSlider->isEnabled() && !w.pointsEdit->isEnabled() && !w.pointsLabel->isEnabled());
    for (int i = 0; i < 30; ++i)
        f.tick(1000 + 10 * i, 500);
    QCOMPARE(w.series1->count(), 30);
    QCOMPARE(w.axisX->min(), 0.0);
    QCOMPARE(w.axisX->max(), 290.0);

    w.autoScrollCheck->setChecked(true);
    QVERIFY(w.pointsSlider->isEnabled());
    f.tick(1300, 500);
    QCOMPARE(w.series1->count(), 10);
    QCOMPARE(w.axisX->min(), 210.0);
}

void TestGraphWindow::ticksFillAndScroll_data()
{
    QTest::addColumn<bool>("dual");
    QTest::addColumn<int>("distance1");
    QTest::addColumn<int>("step1"); // sensor 1 runs distance1, +step1, +2*step1, ...
    QTest::addColumn<int>("distance2");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");

    QTest::newRow("single, 300 to 800") << false << 300 << 250 << 0 << 0.0 << 1300.0;
    QTest::newRow("single, 1000 to 1200") << false << 1000 << 100 << 0 << 500.0 << 1700.0;
    QTest::newRow("dual, both sensors") << true << 1000 << 100 << 2000 << 500.0 << 2700.0;
}

void TestGraphWindow::ticksFillAndScroll()
{
    QFETCH(bool, dual);
    QFETCH(int, distance1);
    QFETCH(int, step1);
    QFETCH(int, distance2);
    QFETCH(double, yMin);
    QFETCH(double, yMax);

    AppSettings::setUseOneCom(!dual);
    Fixture f;
    GraphWindow &w = *f.graph;
    // 150 ticks at limit 100.
    for (int i = 1; i <= 150; ++i)
        f.tick(20000 + 100 * i, distance1 + (i % 3) * step1, distance2 + (i % 2) * 200);

    QCOMPARE(w.series1->count(), 100);
    QCOMPARE(w.series1->at(0).x(), 5000.0);   // the 51st sample
    QCOMPARE(w.series1->at(99).x(), 14900.0); // the 150th
    QCOMPARE(w.series2->count(), dual ? 100 : 0);
    if (dual)
        QCOMPARE(xs(w.series2->points()), xs(w.series1->points()));
    QCOMPARE(w.axisX->min(), 5000.0);
    QCOMPARE(w.axisX->max(), 14900.0);
    QCOMPARE(w.axisY->min(), yMin);
    QCOMPARE(w.axisY->max(), yMax);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Stop"));
}

void TestGraphWindow::hiddenSeries2StillWidensY()
{
    AppSettings::setUseOneCom(false);
    Fixture f;
    f.graph->showSeries2Check->setChecked(false);
    QVERIFY(!f.graph->series2->isVisible());
    f.tick(0, 500, 3000);
    f.tick(100, 510, 2900);
    QCOMPARE(f.graph->axisY->min(), 0.0);
    QCOMPARE(f.graph->axisY->max(), 3500.0);
}

void TestGraphWindow::portModeReadWhenItChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("plotsSensor2");

    // Written straight into the store while reading: the graph has not read it since.
    QTest::newRow("store written while reading") << QStringLiteral("store") << false;
    QTest::newRow("main window's mode box") << QStringLiteral("box") << true;
    QTest::newRow("reading stopped and started again") << QStringLiteral("restart") << true;
}

void TestGraphWindow::portModeReadWhenItChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, plotsSensor2);

    Fixture f; // single-port mode, the default
    GraphWindow &w = *f.graph;
    f.tick(100, 500, 900);
    f.tick(200, 510, 910);
    QCOMPARE(w.series2->count(), 0);

    if (change == QLatin1String("box")) {
        // Stores dual-port mode and stops the measurement, as a user's click does.
        f.main.dualPortCheck->setChecked(true);
        QVERIFY(!AppSettings::useOneCom());
    } else {
        AppSettings::setUseOneCom(false);
    }
    if (change == QLatin1String("restart")) {
        f.main.isReading = false;
        w.updateGraph();
    }
    f.tick(300, 520, 920);
    f.tick(400, 530, 930);
    if (plotsSensor2) {
        // Sensor 2 from the next tick on, at sensor 1's X values.
        QCOMPARE(w.series2->points(), (QList<QPointF>{{200, 920}, {300, 930}}));
        QCOMPARE(w.axisY->max(), 1430.0);
    } else {
        QCOMPARE(w.series2->count(), 0);
        QCOMPARE(w.axisY->max(), 1030.0);
    }
    QCOMPARE(w.series1->count(), 4);
}

void TestGraphWindow::seriesSwapsLeaveOtherDeletionsPending_data()
{
    QTest::addColumn<QString>("swap");
    // Each swaps the series on the chart: raw and smoothed, and a smoothed curve's spline and
    // the line series its thinned points take.
    QTest::newRow("smoothing on and off") << QStringLiteral("smoothing");
    QTest::newRow("dense curve drawn whole, then as a band") << QStringLiteral("form");
    QTest::newRow("band back to a sparse curve") << QStringLiteral("sparse");
}

void TestGraphWindow::seriesSwapsLeaveOtherDeletionsPending()
{
    QFETCH(QString, swap);
    AppSettings::setUseOneCom(false);
    Fixture f;
    QVERIFY(f.shown());
    GraphWindow &w = *f.graph;
    fillGraph(f, 3000, distanceShape(QStringLiteral("drops")),
              [](int i) { return distanceShape(QStringLiteral("drops"))(i) + 1500; });
    QVERIFY(bandOnChart(w, 1));
    if (swap != QLatin1String("smoothing")) {
        w.smoothCheck->setChecked(true);
        QVERIFY(bandOnChart(w, 1));
    }

    // Something else in the program waits for the event loop to delete it.
    QPointer<QObject> other = new QObject;
    other->deleteLater();
    if (swap == QLatin1String("smoothing")) {
        w.smoothCheck->setChecked(true);
        w.smoothCheck->setChecked(false);
    } else if (swap == QLatin1String("form")) {
        GraphWindowTestAccess::setDenseCurveForm(w, ChartCurve::Form::Whole);
        QCOMPARE(GraphWindowTestAccess::seriesOnChart(w, 1), w.smoothSeries1);
        GraphWindowTestAccess::setDenseCurveForm(w, ChartCurve::Form::Band);
    } else {
        w.pointsSlider->setValue(100);
        f.tick(50 * 3000, 700, 2200);
        QCOMPARE(GraphWindowTestAccess::seriesOnChart(w, 1), w.smoothSeries1);
    }
    QVERIFY(other);

    // Restyled and drawn before the event loop runs again (the series that left the chart
    // take the new pens too), in the new pens.
    w.thickness1Slider->setValue(7);
    const QImage drawn = chartPicture(w);
    const QColor background = w.chart->plotAreaBackgroundBrush().color();
    const QXYSeries *shown = w.smoothCheck->isChecked() ? static_cast<QXYSeries *>(w.smoothSeries1)
                                                        : w.series1;
    QVERIFY(coveredRows(drawn, shown->pen().color(), background) > 0);
    QVERIFY(other);
    QTRY_VERIFY(other.isNull());
}

void TestGraphWindow::jumpyCurvesDrawnAsTheChartDrawsThem_data()
{
    QTest::addColumn<int>("thickness");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("drawnOn");
    const QString scene = QStringLiteral("scene");
    QTest::newRow("pen 3, 100 points") << 3 << 100 << scene;
    QTest::newRow("pen 1, 100 points") << 1 << 100 << scene;
    QTest::newRow("pen 10, 30 points") << 10 << 30 << scene;
    QTest::newRow("pen 3, 600 points") << 3 << 600 << scene;
    QTest::newRow("pen 3, 100 points, in the window") << 3 << 100 << QStringLiteral("window");
    QTest::newRow("pen 3, 100 points, unpremultiplied image") << 3 << 100 << QStringLiteral("unpremultiplied");
}

void TestGraphWindow::jumpyCurvesDrawnAsTheChartDrawsThem()
{
    QFETCH(int, thickness);
    QFETCH(int, points);
    QFETCH(QString, drawnOn);
    AppSettings::setUseOneCom(false);
    Fixture f;
    QVERIFY(f.shown());
    GraphWindow &w = *f.graph;
    w.thickness1Slider->setValue(thickness);
    w.thickness2Slider->setValue(thickness);
    w.pointsSlider->setValue(points);
    // Distances that climb 500 mm a sample and fall back across the whole plot every eighth,
    // the two sensors out of step.
    for (int i = 0; i < points; ++i)
        f.tick(100 * i, 100 + (500 * i + 37 * (i % 5)) % 4000, 200 + (500 * i + 1900) % 4000);
    QCoreApplication::processEvents();

    const auto picture = [&] {
        if (drawnOn == QLatin1String("window"))
            return viewportPicture(w);
        if (drawnOn == QLatin1String("unpremultiplied"))
            return chartPicture(w, QImage::Format_ARGB32);
        return chartPicture(w);
    };
    const QImage drawn = picture();
    // Qt Charts' own drawing: plain line series with the samples and the pens, in place of the
    // window's curves.
    QList<QLineSeries *> plain;
    for (const QLineSeries *series : {w.series1, w.series2}) {
        auto *line = new QLineSeries;
        w.chart->addSeries(line);
        line->attachAxis(w.axisX);
        line->attachAxis(w.axisY);
        line->setPen(series->pen());
        line->replace(series == w.series1 ? w.plot.raw1() : w.plot.raw2());
        plain.append(line);
    }
    w.series1->setVisible(false);
    w.series2->setVisible(false);
    QCoreApplication::processEvents();
    const QImage own = picture();

    const QColor background = w.chart->plotAreaBackgroundBrush().color();
    for (const QColor &pen : {w.series1->pen().color(), w.series2->pen().color()})
        QVERIFY(coveredRows(own, pen, background) > 0);
    // The same pixels, give or take a few levels of an edge pixel's shade (a tenth of the way
    // from the background to the pen at most).
    const QPair<int, int> difference = PaintCheck::imageDifference(drawn, own, 0);
    QVERIFY2(difference.second <= 24, qPrintable(PaintCheck::describeDifference(difference)));
}

void TestGraphWindow::denseCurvesDrawnAsTheWholeCurve_data()
{
    QTest::addColumn<ChartCurve::Form>("form");
    QTest::addColumn<bool>("smoothing");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("thickness");
    QTest::addColumn<bool>("dark");

    using Form = ChartCurve::Form;
    QTest::newRow("band, raw, noisy swing") << Form::Band << false << "noisy swing" << 3 << false;
    QTest::newRow("band, smoothed, swing") << Form::Band << true << "swing" << 3 << false;
    QTest::newRow("band, raw, drops, pen 1, dark") << Form::Band << false << "drops" << 1 << true;
    QTest::newRow("band, smoothed, drops, pen 10, dark") << Form::Band << true << "drops" << 10 << true;
    QTest::newRow("band, raw, flat with spikes, pen 10") << Form::Band << false << "flat with spikes" << 10 << false;
    QTest::newRow("band, raw, flat with spikes, pen 1, dark") << Form::Band << false << "flat with spikes" << 1 << true;
    QTest::newRow("band, smoothed, slow drift, pen 1") << Form::Band << true << "slow drift" << 1 << false;
    QTest::newRow("band, raw, slow drift, pen 10, dark") << Form::Band << false << "slow drift" << 10 << true;
    QTest::newRow("thinned, raw, noisy swing") << Form::Thinned << false << "noisy swing" << 3 << false;
    QTest::newRow("thinned, smoothed, swing") << Form::Thinned << true << "swing" << 3 << false;
}

void TestGraphWindow::denseCurvesDrawnAsTheWholeCurve()
{
    QFETCH(ChartCurve::Form, form);
    QFETCH(bool, smoothing);
    QFETCH(QString, shape);
    QFETCH(int, thickness);
    QFETCH(bool, dark);

    AppSettings::setUseOneCom(false);
    if (dark)
        QApplication::setPalette(paletteWithWindowLightness(40, QColor(30, 30, 30), QColor(220, 220, 220)));
    Fixture f;
    GraphWindow &w = *f.graph;
    QCOMPARE(GraphWindowTestAccess::denseCurveForm(w), ChartCurve::Form::Band);
    GraphWindowTestAccess::setDenseCurveForm(w, form);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.thickness1Slider->setValue(thickness);
    w.thickness2Slider->setValue(thickness);
    w.smoothCheck->setChecked(smoothing);
    constexpr int points = 3000;
    // Sensor 2 well clear above sensor 1.
    const std::function<qint32(int)> distance = distanceShape(shape);
    fillGraph(f, points, distance, [&distance](int i) { return distance(i) + 1500; });

    // Far more points than the plot has pixel columns.
    const QList<QPointF> &curve1 = w.plot.displayed1();
    QCOMPARE(curve1.size(), qsizetype(points));
    QXYSeries *whole1 = smoothing ? static_cast<QXYSeries *>(w.smoothSeries1) : w.series1;
    const QColor pens[2] = {whole1->pen().color(),
                            (smoothing ? static_cast<QXYSeries *>(w.smoothSeries2) : w.series2)->pen().color()};
    const qreal ratio = w.chartView->viewport()->devicePixelRatioF();
    const auto columns = [&w, ratio] { return qsizetype(std::ceil(w.chart->plotArea().width() * ratio)); };
    // The whole series holds the thinned curve.
    QVERIFY2(whole1->count() <= 4 * (columns() + 3), qPrintable(QString::number(whole1->count())));
    QVERIFY(CurveSamples::isSubsequence(whole1->points(), curve1));
    if (form == ChartCurve::Form::Band) {
        for (int sensor = 1; sensor <= 2; ++sensor) {
            const CurveBandItem *band = bandOnChart(w, sensor);
            QVERIFY(band);
            QVERIFY(!band->parts().isEmpty());
            QCOMPARE(band->scene(), w.chart->scene());
            QVERIFY(band->isVisible());
            // The area the pen would cover, in its colour.
            QCOMPARE(band->colour(), pens[sensor - 1]);
            // Its series stays on the chart with the thinned points, drawing nothing.
            QXYSeries *series = GraphWindowTestAccess::seriesOnChart(w, sensor);
            QVERIFY(series);
            QCOMPARE(series->chart(), w.chart);
            QCOMPARE(series->attachedAxes().size(), 2);
            QVERIFY(series->isVisible());
            QCOMPARE(series->opacity(), 0.0);
            QCOMPARE(series->pen(), (sensor == 1 ? whole1 : series)->pen());
        }
        QCOMPARE(GraphWindowTestAccess::seriesOnChart(w, 1)->points(), whole1->points());
        // A spline's straight stand-in while smoothed, as drawn thinned.
        QCOMPARE(whole1->chart() == nullptr, smoothing);
        QCOMPARE(w.chart->series().size(), 2);
    } else {
        QXYSeries *drawn1 = lineOnChart(w, 1);
        QVERIFY(drawn1);
        QCOMPARE(drawn1->points(), whole1->points());
        QCOMPARE(drawn1->pen(), whole1->pen());
        // Straight segments, a spline's look at this density.
        QVERIFY(!qobject_cast<QSplineSeries *>(drawn1));
        QCOMPARE(w.chart->series().size(), 2);
    }

    // The same picture as the whole curve stroked: in every pixel column each curve reaches as
    // high and as low, give or take the antialiased edge.
    const QImage dense = chartPicture(w);
    GraphWindowTestAccess::setDenseCurveForm(w, ChartCurve::Form::Whole);
    QCOMPARE(lineOnChart(w, 1)->count(), points);
    const QImage whole = chartPicture(w);
    GraphWindowTestAccess::setDenseCurveForm(w, form);
    const QColor background = w.chart->plotAreaBackgroundBrush().color();
    for (const QColor &pen : pens) {
        const QList<QPair<int, int>> denseInk = inkExtents(dense, pen, background);
        const QList<QPair<int, int>> wholeInk = inkExtents(whole, pen, background);
        const qsizetype inked = std::count_if(wholeInk.cbegin(), wholeInk.cend(),
                                              [](QPair<int, int> e) { return e.first >= 0; });
        QVERIFY(inked > 300);
        const QStringList differing
            = inkDifferences(denseInk, wholeInk, form == ChartCurve::Form::Band);
        // A spline through points less than a pixel apart still bends a little at the turns.
        const qsizetype tolerated = smoothing ? inked / 100 : 0;
        QVERIFY2(differing.size() <= tolerated, qPrintable(differing.join(QStringLiteral("; "))));
    }

    // A narrower plot: fewer columns, drawn anew.
    const qsizetype widerCount = whole1->count();
    w.resize(420, w.height());
    QTRY_VERIFY(whole1->count() <= 4 * (columns() + 3));
    QVERIFY(whole1->count() < widerCount);
    QVERIFY(CurveSamples::isSubsequence(whole1->points(), w.plot.displayed1()));
    if (form == ChartCurve::Form::Band) {
        // The band's steps sit on the narrower plot's pixel column edges.
        const QRectF area = w.chart->plotArea();
        const double scale = area.width() * ratio / (w.axisX->max() - w.axisX->min());
        int steps = 0;
        for (const CurveBand::Outline &part : bandOnChart(w, 1)->parts()) {
            for (const QPointF &p : part.upper) {
                const double pixel = area.left() * ratio + (p.x() - w.axisX->min()) * scale;
                QVERIFY2(std::abs(pixel - std::round(pixel)) < 1e-6, qPrintable(QString::number(pixel)));
                ++steps;
            }
        }
        QVERIFY(steps > 0);
    }

    // Sparse again: every point goes to the chart, a smoothed curve as a spline, and the
    // visibility chosen meanwhile stays.
    w.showSeries1Check->setChecked(false);
    w.pointsSlider->setValue(100);
    f.tick(50 * points, 700, 2200);
    QCOMPARE(GraphWindowTestAccess::seriesOnChart(w, 1), whole1);
    QVERIFY(!bandOnChart(w, 1));
    QCOMPARE(whole1->opacity(), 1.0);
    QCOMPARE(whole1->chart(), w.chart);
    QCOMPARE(whole1->points(), w.plot.displayed1());
    QVERIFY(!whole1->isVisible());
    QCOMPARE(w.chart->series().size(), 2);
}

void TestGraphWindow::bandFollowsTheControls()
{
    AppSettings::setUseOneCom(false);
    Fixture f;
    GraphWindow &w = *f.graph;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Level lines: each band as thick as its pen wherever it runs.
    fillGraph(f, 3000, [](int) { return 600; }, [](int) { return 1500; });
    QVERIFY(bandOnChart(w, 1));
    QVERIFY(bandOnChart(w, 2));
    const auto thickness = [&w](const QColor &pen) {
        return coveredRows(chartPicture(w), pen, w.chart->plotAreaBackgroundBrush().color());
    };
    const QColor raw1 = w.series1->pen().color();
    const QColor raw2 = w.series2->pen().color();

    // The band follows the line thickness...
    QCOMPARE(qRound(thickness(raw1)), 3);
    w.thickness1Slider->setValue(10);
    QCOMPARE(qRound(thickness(raw1)), 10);
    w.thickness1Slider->setValue(1);
    QCOMPARE(qRound(thickness(raw1)), 1);
    // ...and the Y scale, here five times as tall as the curves made it.
    w.thickness1Slider->setValue(10);
    w.setYCheck->setChecked(true);
    w.ySlider->setValue(10000);
    QCOMPARE(qRound(thickness(raw1)), 10);
    QCOMPARE(qRound(thickness(raw2)), 3);
    w.setYCheck->setChecked(false);

    // "Show Series 1" hides sensor 1's band and series, and only those.
    w.showSeries1Check->setChecked(false);
    QVERIFY(!bandOnChart(w, 1)->isVisible());
    QVERIFY(!w.series1->isVisible());
    QVERIFY(bandOnChart(w, 2)->isVisible());
    QCOMPARE(thickness(raw1), 0.0);
    QCOMPARE(qRound(thickness(raw2)), 3);

    // Smoothing on: the smoothed curves' bands take the raw ones' place, sensor 1's still
    // hidden, in the smoothed curves' colours.
    w.smoothCheck->setChecked(true);
    const CurveBandItem *smoothed1 = bandOnChart(w, 1);
    QVERIFY(smoothed1);
    QVERIFY(bandOnChart(w, 2));
    QCOMPARE(w.chart->series().size(), 2);
    QVERIFY(w.series1->chart() == nullptr && w.series2->chart() == nullptr);
    QVERIFY(!smoothed1->isVisible());
    QCOMPARE(smoothed1->colour(), w.smoothSeries1->pen().color());
    // The raw curves' bands went with them.
    const QList<QGraphicsItem *> items = w.chart->scene()->items();
    const auto visibleBands = std::count_if(items.cbegin(), items.cend(), [](QGraphicsItem *item) {
        return dynamic_cast<CurveBandItem *>(item) && item->isVisible();
    });
    QCOMPARE(visibleBands, 1);
    // Off the chart, the raw curve keeps every point.
    QCOMPARE(w.series1->points(), w.plot.raw1());
    QCOMPARE(thickness(w.smoothSeries1->pen().color()), 0.0);
    QCOMPARE(qRound(thickness(w.smoothSeries2->pen().color())), 3);
    w.showSeries1Check->setChecked(true);
    QCOMPARE(qRound(thickness(w.smoothSeries1->pen().color())), 10);

    // A scheme switch recolours the bands on the chart with the scheme's pens.
    QApplication::setPalette(paletteWithWindowLightness(40, QColor(30, 30, 30), QColor(220, 220, 220)));
    QTRY_COMPARE(w.smoothSeries1->pen().color(), QColor(255, 128, 0));
    for (int sensor = 1; sensor <= 2; ++sensor) {
        QCOMPARE(bandOnChart(w, sensor)->colour(),
                 (sensor == 1 ? w.smoothSeries1 : w.smoothSeries2)->pen().color());
        // The new theme leaves the series under the band drawing nothing.
        QCOMPARE(GraphWindowTestAccess::seriesOnChart(w, sensor)->opacity(), 0.0);
    }
    QCOMPARE(qRound(thickness(QColor(255, 128, 0))), 10);
    QCOMPARE(qRound(thickness(QColor(255, 0, 128))), 3);
}

void TestGraphWindow::bandStaysUnderSensor2sLine()
{
    AppSettings::setUseOneCom(false);
    Fixture f;
    GraphWindow &w = *f.graph;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    constexpr int points = 3000;
    w.pointsSlider->setValue(points);
    // Dual mode only for the last 100 samples: sensor 2's level line crosses sensor 1's dense
    // swing, and has too few points for a band of its own.
    const std::function<qint32(int)> swing = distanceShape(QStringLiteral("noisy swing"));
    GraphInput input;
    input.isReading = true;
    for (int i = 0; i < points - 1; ++i) {
        input.dualMode = i >= points - 100;
        input.time1 = 50 * i;
        input.distance1 = swing(i);
        input.distance2 = 700;
        w.plot.update(input);
    }
    f.tick(50 * (points - 1), swing(points - 1), 700);
    QCoreApplication::processEvents();
    QCOMPARE(w.plot.raw2().size(), qsizetype(100));

    // Sensor 1 thinned and stroked by the chart under sensor 2's line, as with bands off.
    QVERIFY(!bandOnChart(w, 1));
    QVERIFY(!bandOnChart(w, 2));
    QCOMPARE(lineOnChart(w, 1), w.series1);
    QVERIFY(w.series1->count() < points);
    QCOMPARE(w.series1->opacity(), 1.0);
    QCOMPARE(w.series2->points(), w.plot.raw2());
    const QImage drawn = chartPicture(w);
    GraphWindowTestAccess::setDenseCurveForm(w, ChartCurve::Form::Thinned);
    const QImage thinned = chartPicture(w);
    GraphWindowTestAccess::setDenseCurveForm(w, ChartCurve::Form::Band);
    const QColor background = w.chart->plotAreaBackgroundBrush().color();
    QVERIFY(coveredRows(drawn, w.series2->pen().color(), background) > 0);
    const QPair<int, int> difference = PaintCheck::imageDifference(drawn, thinned, 0);
    QVERIFY2(difference.first == 0, qPrintable(PaintCheck::describeDifference(difference)));

    // Once sensor 2 is dense too, both are bands, sensor 2's over sensor 1's.
    for (int i = points; i < 2 * points; ++i) {
        input.dualMode = true;
        input.time1 = 50 * i;
        input.distance1 = swing(i);
        input.distance2 = 700;
        w.plot.update(input);
    }
    f.tick(50 * 2 * points, swing(2 * points), 700);
    QVERIFY(bandOnChart(w, 1));
    QVERIFY(bandOnChart(w, 2));
    QVERIFY(bandOnChart(w, 1)->zValue() > w.chart->zValue());
    QVERIFY(bandOnChart(w, 2)->zValue() > bandOnChart(w, 1)->zValue());
}

void TestGraphWindow::timeGoingBackIsDrawnThinned()
{
    AppSettings::setUseOneCom(false);
    Fixture f;
    GraphWindow &w = *f.graph;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    constexpr int points = 3000;
    w.pointsSlider->setValue(points);
    // The sensor clock steps back 40 s halfway: a band would fill the pixel columns between the
    // two runs of the curve that share them.
    const auto time = [](int i) { return qint32(50 * i - (i >= points / 2 ? 40000 : 0)); };
    const auto distance = [](int i) { return qint32(700 + (i * 7919) % 301 - 150); };
    GraphInput input;
    input.isReading = true;
    input.dualMode = true;
    for (int i = 0; i < points - 1; ++i) {
        input.time1 = time(i);
        input.distance1 = distance(i);
        input.distance2 = distance(i) + 1500;
        w.plot.update(input);
    }
    f.tick(time(points - 1), distance(points - 1), distance(points - 1) + 1500);
    QCoreApplication::processEvents();

    QCOMPARE(GraphWindowTestAccess::seriesOnChart(w, 1), w.series1);
    QCOMPARE(GraphWindowTestAccess::seriesOnChart(w, 2), w.series2);
    QVERIFY(!bandOnChart(w, 1) && !bandOnChart(w, 2));
    QCOMPARE(w.series1->opacity(), 1.0);
    QVERIFY(w.series1->count() < points);
    QVERIFY(CurveSamples::isSubsequence(w.series1->points(), w.plot.raw1()));
    // Drawn as the whole curve is.
    const QImage thinned = chartPicture(w);
    GraphWindowTestAccess::setDenseCurveForm(w, ChartCurve::Form::Whole);
    const QImage whole = chartPicture(w);
    const QColor background = w.chart->plotAreaBackgroundBrush().color();
    const QStringList differing = inkDifferences(inkExtents(thinned, w.series1->pen().color(), background),
                                                 inkExtents(whole, w.series1->pen().color(), background),
                                                 false);
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QStringLiteral("; "))));
}

void TestGraphWindow::stoppedReadingKeepsPicture()
{
    Fixture f;
    GraphWindow &w = *f.graph;
    w.updateGraph();
    QCOMPARE(w.series1->count(), 0);
    QCOMPARE(w.axisX->max(), 1000.0);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Start"));

    f.tick(500, 700);
    f.tick(600, 710);
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Stop"));
    f.main.isReading = false;
    f.main.sensor1.timeMs = 900;
    w.updateGraph();
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Start"));
    QCOMPARE(w.series1->count(), 2);
    QCOMPARE(w.axisX->max(), 100.0);
    QCOMPARE(w.axisY->max(), 1210.0);

    // Resumed: same curve, same time base.
    f.tick(1500, 720);
    QCOMPARE(xs(w.series1->points()), (QList<double>{0, 100, 1000}));

    // The running timer does the same as a direct call.
    w.updateTimer->start(std::chrono::milliseconds(10));
    QTRY_VERIFY(w.series1->count() >= 5);
}

// Measuring while no frame arrives plots every sample at one time. The chart is laid out
// afresh when the window is resized: its X axis keeps a range it can draw, with its labels.
void TestGraphWindow::resizeWithoutFramesKeepsLayout()
{
    Fixture f;
    GraphWindow &w = *f.graph;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int tick = 0; tick < 3; ++tick)
        f.tick(1000, 500);
    QVERIFY(w.axisX->min() < w.axisX->max());

    w.resize(500, 500);
    QTRY_VERIFY(w.chart->plotArea().width() < 400);
    f.tick(1000, 500);
    QVERIFY(w.axisX->min() < w.axisX->max());

    // The X axis labels sit just under the plot: dark text where an axis that could not be
    // laid out leaves only the light grid lines.
    const QImage picture = chartPicture(w);
    const QRect area = w.chart->plotArea().toAlignedRect();
    int dark = 0;
    for (int y = area.bottom() + 4; y < std::min(area.bottom() + 20, picture.height()); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    }
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
}

void TestGraphWindow::startStopRunsMainToggle()
{
    Fixture f;
    // The graph's button runs the main window's toggle itself; the main window's button is
    // not pressed on its behalf.
    QSignalSpy mainButtonClicks(f.main.startStopButton, &QPushButton::clicked);
#ifdef Q_OS_UNIX
    // The measurement runs on a pseudo-terminal of our own, never on a port of the machine.
    PtyPair pty;
    QVERIFY(pty.isValid());
    TestSupport::choosePorts(f.main, pty.slavePath());
    f.graph->startStopButton->click();
    QVERIFY(f.main.isMeasuring);
    QVERIFY(f.main.isReading);
    QCOMPARE(f.graph->startStopButton->text(), QStringLiteral("Stop"));
    QCOMPARE(f.main.startStopButton->text(), QStringLiteral("Stop"));
    f.graph->startStopButton->click();
    QVERIFY(!f.main.isMeasuring);
    QVERIFY(!f.main.isReading);
    QCOMPARE(f.graph->startStopButton->text(), QStringLiteral("Start"));
    QCOMPARE(f.main.startStopButton->text(), QStringLiteral("Start"));
#endif

    // A start that cannot open its port warns from the main window and leaves both on "Start".
    const QString missing = QDir(QDir::tempPath()).filePath(QStringLiteral("tavlin-no-such-port"));
    TestSupport::choosePorts(f.main, missing);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Failed to open port ")));
    ModalAnswer answer;
    f.graph->startStopButton->click();
    QCOMPARE(answer.titles(), QStringList{QStringLiteral("Error")});
    QCOMPARE(answer.boxes.constFirst().parent, &f.main);
    QVERIFY(!f.main.isMeasuring);
    QCOMPARE(f.graph->startStopButton->text(), QStringLiteral("Start"));
    QCOMPARE(f.main.startStopButton->text(), QStringLiteral("Start"));
    QCOMPARE(mainButtonClicks.count(), 0);

    // The caption is built from the running flag.
    f.main.isReading = true;
    GraphWindow running(&f.main);
    QCOMPARE(running.startStopButton->text(), QStringLiteral("Stop"));
}

void TestGraphWindow::clearGraph_data()
{
    QTest::addColumn<bool>("fromMainWindow");
    QTest::addColumn<bool>("smoothing");
    QTest::newRow("graph's button") << false << false;
    QTest::newRow("graph's button, smoothing on") << false << true;
    QTest::newRow("main window's button") << true << false;
}

void TestGraphWindow::clearGraph()
{
    QFETCH(bool, fromMainWindow);
    QFETCH(bool, smoothing);
    AppSettings::setUseOneCom(false);
    MainWindow main;
    std::unique_ptr<GraphWindow> own;
    GraphWindow *w = nullptr;
    if (fromMainWindow) {
        main.openGraphWindow();
        w = qobject_cast<GraphWindow *>(main.graphWindow.data());
    } else {
        own = std::make_unique<GraphWindow>(&main);
        w = own.get();
    }
    QVERIFY(w);
    w->updateTimer->stop();
    const auto tick = [&](qint32 time, qint32 distance) {
        main.isReading = true;
        main.sensor1.timeMs = time;
        main.sensor1.distanceMm = distance;
        main.sensor2.distanceMm = distance + 400;
        w->updateGraph();
    };
    w->smoothCheck->setChecked(true); // fills both smoothed curves
    for (int i = 0; i < 5; ++i)
        tick(1000 + 100 * i, 400);
    w->smoothCheck->setChecked(smoothing);
    QCOMPARE(w->smoothSeries2->count(), 5);
    main.sensor1.timeMs = 7000;

    (fromMainWindow ? main.clearGraphButton : w->clearButton)->click();
    for (QXYSeries *s : {static_cast<QXYSeries *>(w->series1), static_cast<QXYSeries *>(w->series2),
                         static_cast<QXYSeries *>(w->smoothSeries1),
                         static_cast<QXYSeries *>(w->smoothSeries2)})
        QCOMPARE(s->count(), 0);
    QCOMPARE(w->plot.timeOffset, qint64(7000));
    tick(7300, 450);
    QCOMPARE(w->series1->points(), (QList<QPointF>{{0, 450}}));
    QCOMPARE(w->plot.timeOffset, qint64(7300));
    if (fromMainWindow)
        w->close();
}

void TestGraphWindow::relativeTimeSwitch()
{
    Fixture f;
    GraphWindow &w = *f.graph;
    f.tick(5000, 300);
    f.tick(5100, 310);
    w.relativeTimeCheck->setChecked(false);
    QVERIFY(w.plot.useAbsoluteTime);
    QCOMPARE(w.series1->count(), 0);
    QCOMPARE(w.plot.timeOffset, qint64(5000)); // absolute mode leaves the time base
    f.tick(5200, 320);
    QCOMPARE(w.series1->points(), (QList<QPointF>{{5200, 320}}));
    QCOMPARE(w.axisX->min(), 5200.0);

    w.relativeTimeCheck->setChecked(true);
    QVERIFY(!w.plot.useAbsoluteTime);
    QCOMPARE(w.series1->count(), 0);
    QCOMPARE(w.plot.timeOffset, qint64(5200));
    f.tick(5300, 330);
    QCOMPARE(w.series1->points(), (QList<QPointF>{{0, 330}}));
}

void TestGraphWindow::otherKeysGoToBase()
{
    Fixture f;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(f.graph.get(), &press);
    QVERIFY(!press.isAccepted());
    QVERIFY(!f.graph->testSignalActive);
    QVERIFY(!f.main.isReading);
}

void TestGraphWindow::openedFromMainWindow()
{
    MainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(main.graphWindow.isNull());

    main.showGraphButton->click();
    auto *graph = qobject_cast<GraphWindow *>(main.graphWindow.data());
    QVERIFY(graph);
    QVERIFY(graph->isVisible());
    QVERIFY(graph->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(graph->parent() == nullptr);
    QCOMPARE(graph->mainWindow.data(), &main);

    // A second request shows the same window.
    graph->pointsSlider->setValue(500);
    main.openGraphWindow();
    QCOMPARE(main.graphWindow.data(), graph);

    QSignalSpy destroyed(graph, &QObject::destroyed);
    graph->close();
    QTRY_COMPARE(destroyed.count(), 1);
    QVERIFY(main.graphWindow.isNull());

    // A fresh window with every control at its default.
    main.openGraphWindow();
    graph = qobject_cast<GraphWindow *>(main.graphWindow.data());
    QVERIFY(graph);
    QCOMPARE(graph->pointsSlider->value(), 100);

    // Closing the main window closes the graph with it.
    QSignalSpy destroyedAgain(graph, &QObject::destroyed);
    main.close();
    QTRY_COMPARE(destroyedAgain.count(), 1);
    QVERIFY(main.graphWindow.isNull());
}

void TestGraphWindow::polishTexts()
{
    QTranslator polish;
    QVERIFY(polish.load(LanguageChoice::cataloguePath(QStringLiteral("pl"))));
    QCoreApplication::installTranslator(&polish);
    MainWindow main;
    GraphWindow w(&main);
    QCoreApplication::removeTranslator(&polish);

    QCOMPARE(w.windowTitle(), QStringLiteral("Graph Window"));
    QCOMPARE(w.startStopButton->text(), QStringLiteral("Rozpocznij"));
    QCOMPARE(w.clearButton->text(), QStringLiteral("Wyczyść wykres"));
    QCOMPARE(w.axisX->titleText(), QStringLiteral("Czas (min:ms)"));
    QCOMPARE(w.axisY->titleText(), QStringLiteral("Distance"));
    QCOMPARE(w.smoothCheck->text(), QStringLiteral("Wygładź wykres"));
    // Texts stay as built after the language changes.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&w, &change);
    QCOMPARE(w.clearButton->text(), QStringLiteral("Wyczyść wykres"));
}

QTEST_MAIN(TestGraphWindow)
#include "tst_graphwindow.moc"
