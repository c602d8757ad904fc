#pragma once

#include "graph/chartcurve.h"
#include "curves/graphmodel.h"
#include "curves/viewportchoice.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

class MainWindow;
class QChart;
class PacedCall;
class QChartView;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QLineSeries;
class QMenuBar;
class QPushButton;
class QSlider;
class QSplineSeries;
class QTimer;
class QValueAxis;

// Plots the distance of sensor 1 and, in dual-port mode, of sensor 2 against sensor 1's time,
// sampling the main window's latest readings on its own timer.
class GraphWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit GraphWindow(MainWindow *mainWindow, QWidget *parent = nullptr);
    ~GraphWindow() override;

    // The viewport the chart is drawn through here, chosen once for the whole program: OpenGL
    // where a context with the chart's surface format can be made and a graphics card draws it
    // (or where TAVLIN_GRAPH_VIEWPORT=opengl asks for it), the default raster one otherwise.
    static ViewportChoice::Choice viewportChoice();
    // The OpenGL renderer found when choosing, empty where there is none.
    static QString openGlRenderer();

    bool testSignalActive = false;

    // The widgets every window of this kind starts from.
    struct FormSkeleton
    {
        QWidget *centralwidget = nullptr;
        QFrame *frame = nullptr;
        QMenuBar *menubar = nullptr;
    };

public Q_SLOTS:
    void updateGraph();
    void clearGraph();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class GraphWindowTestAccess;

    void buildControls(QLayout *frameLayout);
    void connectControls();
    void applyChartTheme();
    void rebuildSmoothedSeries();
    void onSmoothToggled(bool checked);
    void onStartStopClicked();
    void setFixedYRange(int top);
    void pushToSeries(const GraphChange &change);
    void pushAllSeries();
    void refreshBands();
    void onPlotAreaChanged();
    void readPortMode();
    ChartCurve &shownCurve(int sensor) const;
    void startTestSignal();
    void onTestSignalTick();
    void describeChart();

    struct SliderRow;
    static const SliderRow sliderRows[];

    // What each slider and edit pair of the controls sets.
    void applyPeriod(int value);
    void applyYTop(int value);
    void applyPointsLimit(int value);
    void applySmoothing(int value);
    void applyThickness1(int value);
    void applyThickness2(int value);

    FormSkeleton *ui = nullptr;
    // Tells assistive technology the latest readings at a human pace.
    PacedCall *chartDescription = nullptr;
    QPointer<QTimer> testSignalTimer;

    // Raw 1, raw 2, smoothed 1, smoothed 2.
    std::array<std::unique_ptr<ChartCurve>, 4> curves;
    ChartCurve::Form denseForm = ChartCurve::Form::Band;
    // The port mode, read from the settings store when it may have changed: at construction,
    // when the main window's mode box changes and when reading starts again.
    bool dualMode = false;
    bool readingBefore = false;

public:
    QPointer<MainWindow> mainWindow;
    QTimer *updateTimer = nullptr;
    QLineSeries *series1 = nullptr;
    QLineSeries *series2 = nullptr;
    QChart *chart = nullptr;
    QValueAxis *axisX = nullptr;
    QValueAxis *axisY = nullptr;
    QSplineSeries *smoothSeries1 = nullptr;
    QSplineSeries *smoothSeries2 = nullptr;
    bool showSeries1 = true;
    bool showSeries2 = true;
    qint32 lineThickness1 = 3;
    qint32 lineThickness2 = 3;

    // Samples, time base, point limit, smoothing and Y mode (autoScroll, pointsLimit,
    // smoothingEnabled, fixedYRange, useAbsoluteTime, timeOffset). The samples themselves live
    // here; the series hold what is drawn of them.
    GraphModel plot;

    QChartView *chartView = nullptr;
    QPushButton *startStopButton = nullptr;
    QPushButton *clearButton = nullptr;
    QSlider *periodSlider = nullptr;
    QLineEdit *periodEdit = nullptr;
    QCheckBox *setYCheck = nullptr;
    QLabel *yRangeLabel = nullptr;
    QSlider *ySlider = nullptr;
    QLineEdit *yEdit = nullptr;
    QCheckBox *autoScrollCheck = nullptr;
    QLabel *pointsLabel = nullptr;
    QSlider *pointsSlider = nullptr;
    QLineEdit *pointsEdit = nullptr;
    QCheckBox *smoothCheck = nullptr;
    QLabel *smoothingLabel = nullptr;
    QSlider *smoothingSlider = nullptr;
    QLineEdit *smoothingEdit = nullptr;
    QLabel *thickness1Label = nullptr;
    QSlider *thickness1Slider = nullptr;
    QLineEdit *thickness1Edit = nullptr;
    QWidget *thickness2Row = nullptr;
    QSlider *thickness2Slider = nullptr;
    QLineEdit *thickness2Edit = nullptr;
    QCheckBox *relativeTimeCheck = nullptr;
    QCheckBox *showSeries1Check = nullptr;
    QCheckBox *showSeries2Check = nullptr;
};
