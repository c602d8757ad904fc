#pragma once

#include "graph/curvedecimator.h"
#include "graph/graphmodel.h"

#include <QMainWindow>
#include <QPointer>

class MainWindow;
class QAbstractSeries;
class QAreaSeries;
class QChart;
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
class QXYSeries;

// Plots the distance of sensor 1 and, in dual-port mode, of sensor 2 against sensor 1's time,
// sampling the main window's latest readings on its own timer.
class GraphWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit GraphWindow(MainWindow *mainWindow, QWidget *parent = nullptr);
    ~GraphWindow() override;

    // Whether an OpenGL context with the chart's surface format can be created here; without
    // one the chart keeps the default raster viewport.
    static bool openGlAvailable();

    // How a curve with more points than the plot has pixel columns is drawn: as a band filled
    // over what its stroke covers in each column (CurveBand, the default; a curve whose time
    // goes back somewhere is drawn thinned instead), as straight segments through its thinned
    // points (CurveDecimator), or whole, every point stroked. A curve that fits the columns is
    // always drawn whole. The other forms only serve to compare them.
    enum class CurveForm { Whole, Thinned, Band };
    void setDenseCurveForm(CurveForm form);
    CurveForm denseCurveForm() const { return denseForm; }

    // What is on the chart for sensor 1 or 2: the curve on show (smoothed or raw) in the form
    // it is drawn in now; the parts of its band, or its one line series.
    QList<QAbstractSeries *> seriesOnChart(int sensor) const;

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
    void pushCurve(int index, const CurveDecimator::Columns &columns);
    void onPlotAreaChanged();
    CurveDecimator::Columns plotColumns() const;
    void startTestSignal();
    void onTestSignalTick();

    FormSkeleton *ui = nullptr;
    QPointer<QTimer> testSignalTimer;

    // The series one curve can be drawn with, and the form it is drawn in now. Indexed raw 1,
    // raw 2, smoothed 1, smoothed 2. The whole series (series1/2, smoothSeries1/2) hold every
    // point, except while the curve is on show and drawn thinned or as a band: then they hold
    // its thinned points.
    // A smoothed curve drawn thinned takes straight segments in a line series of its own: a
    // spline through points less than a pixel apart looks no different, but the chart fills a
    // spline's whole outline at once, which for a dense curve takes seconds.
    struct CurveSeries
    {
        QXYSeries *whole = nullptr;
        QLineSeries *thinned = nullptr; // the whole series itself for a raw curve
        QList<QAreaSeries *> band;      // side by side; each one's boundaries are its children
        CurveForm form = CurveForm::Whole;

        QList<QAbstractSeries *> drawn() const;
    };
    QAreaSeries *newBandPart(const CurveSeries &curve);
    void placeOnChart(int sensor, const QList<QAbstractSeries *> &coming);

    CurveSeries curves[4];
    // What is on the chart for sensor 1 and sensor 2.
    QList<QAbstractSeries *> shown[2];
    CurveForm denseForm = CurveForm::Band;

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
