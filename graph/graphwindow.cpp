#include "graph/graphwindow.h"

#include "app/appsettings.h"
#include "graph/curveband.h"
#include "graph/testsignalclock.h"
#include "mainwindow/mainwindow.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPen>
#include <QPushButton>
#include <QSlider>
#include <QSplineSeries>
#include <QSurfaceFormat>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <chrono>
#include <cstdlib>
#include <utility>

Q_LOGGING_CATEGORY(graphLog, "tavlin.graph")

namespace {

constexpr std::chrono::milliseconds testSignalPeriod{100};

QSurfaceFormat chartSurfaceFormat()
{
    QSurfaceFormat format;
    format.setSamples(8);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSwapInterval(1);
    format.setAlphaBufferSize(8);
    return format;
}

// The edit's text as a decimal integer; 0 when it is not one.
int readEdit(const QLineEdit *edit)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok ? value : 0;
}

QWidget *addRow(QWidget *parent, QLayout *frameLayout)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(11, 2, 11, 2);
    layout->setSpacing(4);
    frameLayout->addWidget(row);
    return row;
}

QLabel *addIndentedLabel(QWidget *row, const QString &text)
{
    auto *label = new QLabel(text, row);
    label->setContentsMargins(10, 0, 0, 0);
    row->layout()->addWidget(label);
    return label;
}

QCheckBox *addCheckBox(QWidget *row, const QString &text, bool checked)
{
    auto *box = new QCheckBox(text, row);
    box->setChecked(checked);
    row->layout()->addWidget(box);
    return box;
}

// The slider and the edit of a row both show its value: a screen reader calls them by the
// row's label, which they otherwise lack.
void addSliderAndEdit(QWidget *row, const QLabel *label, QObject *validatorParent, int minimum,
                      int maximum, int initial, QSlider *&slider, QLineEdit *&edit)
{
    QString name = label->text();
    if (name.endsWith(u':'))
        name.chop(1);
    slider = new QSlider(Qt::Horizontal, row);
    slider->setAccessibleName(name);
    slider->setRange(minimum, maximum);
    slider->setValue(initial);
    edit = new QLineEdit(QString::number(initial), row);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(50);
    edit->setValidator(new QIntValidator(minimum, maximum, validatorParent));
    edit->setAccessibleName(name);
    row->layout()->addWidget(slider);
    row->layout()->addWidget(edit);
}

QPen curvePen(int red, int green, int blue, int width)
{
    QPen pen(QColor(red, green, blue), width, Qt::SolidLine, Qt::RoundCap);
    return pen;
}

// A dense curve's band is drawn in parts this many device pixel columns wide. The raster
// engine's antialiased fill goes over a polygon's whole outline once for every strip of rows
// its cell buffer holds, so its cost grows with the square of the outline's length: a band of
// 800 columns fills several times faster in parts of a hundred than in one piece.
constexpr int bandPartColumns = 96;

// A band is the area the curve's pen covers: filled in the pen's colour, without an outline of
// its own.
void styleBand(QAreaSeries *band, const QPen &pen)
{
    band->setPen(Qt::NoPen);
    band->setBrush(pen.color());
}

// Qt Charts hides the item of a series taken off the chart and deletes it later. Until then any
// change to the series (its pen, say) shows that item again, and painting it needs the chart
// the series has left: a crash. Those items go now instead.
void dropItemsOfRemovedSeries()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Leaves a series of any of the curve forms without points.
void empty(QAbstractSeries *series)
{
    if (auto *xy = qobject_cast<QXYSeries *>(series)) {
        xy->clear();
    } else if (auto *area = qobject_cast<QAreaSeries *>(series)) {
        area->upperSeries()->clear();
        area->lowerSeries()->clear();
    }
}

} // namespace

GraphWindow::GraphWindow(MainWindow *mainWindowArg, QWidget *parent)
    : QMainWindow(parent)
    , ui(new FormSkeleton)
    , mainWindow(mainWindowArg)
{
    // Before the first chart: Qt Charts measures label text with a function-local static text
    // item, built with the first chart. Once the OpenGL viewport has drawn, the font engines
    // that item holds carry OpenGL glyph caches, which are destroyed only by the exit handlers
    // after main() has returned, and their destructors ask for the current OpenGL context. Qt
    // keeps that in a per-thread store that is itself a lazily built static: asking now builds
    // it before the text item, so the exit handlers destroy it after the text item instead of
    // before it (a null dereference, exit status 139 under X11).
    QOpenGLContext::currentContext();

    if (objectName().isEmpty())
        setObjectName(QStringLiteral("GraphWindow"));
    resize(830, 829);
    ui->centralwidget = new QWidget(this);
    ui->centralwidget->setObjectName(QStringLiteral("centralwidget"));
    ui->frame = new QFrame(ui->centralwidget);
    ui->frame->setObjectName(QStringLiteral("frame"));
    setCentralWidget(ui->centralwidget);
    ui->menubar = new QMenuBar(this);
    ui->menubar->setObjectName(QStringLiteral("menubar"));
    setMenuBar(ui->menubar);
    // The same title in every language.
    setWindowTitle(QStringLiteral("Graph Window"));

    auto *centralLayout = new QVBoxLayout(ui->centralwidget);
    centralLayout->setContentsMargins(0, 0, 0, 10);
    centralLayout->addWidget(ui->frame);
    ui->frame->setMinimumSize(0, 0);
    ui->frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    auto *frameLayout = new QVBoxLayout(ui->frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);

    auto *buttonBar = new QWidget(ui->frame);
    auto *buttonLayout = new QHBoxLayout(buttonBar);
    buttonLayout->addStretch();
    const bool reading = mainWindow && mainWindow->isReading;
    startStopButton = new QPushButton(reading ? tr("Stop") : tr("Start"), buttonBar);
    startStopButton->setFixedWidth(80);
    buttonLayout->addWidget(startStopButton);
    clearButton = new QPushButton(tr("Clear Graph"), buttonBar);
    clearButton->setFixedWidth(140);
    buttonLayout->addWidget(clearButton);
    buttonLayout->addStretch();
    frameLayout->addWidget(buttonBar);

    series1 = new QLineSeries;
    series2 = new QLineSeries;
    chart = new QChart;
    chart->addSeries(series1);
    chart->addSeries(series2);
    chartView = new QChartView(chart, ui->frame);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chartView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chartView->setFrameStyle(QFrame::NoFrame);
    chartView->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                              | QPainter::SmoothPixmapTransform
                              | QPainter::LosslessImageRendering);
    chart->legend()->hide();
    chart->setBackgroundVisible(true);
    chart->setPlotAreaBackgroundVisible(true);

    axisX = new QValueAxis;
    axisX->setTitleText(tr("Time (min:ms)"));
    axisY = new QValueAxis;
    axisY->setTitleText(tr("Distance"));
    for (QValueAxis *axis : {axisX, axisY}) {
        axis->setMinorTickCount(4);
        axis->setLabelFormat(QStringLiteral("%d"));
    }
    // Until the first plotted sample sets them.
    axisX->setRange(0, 1000);
    axisY->setRange(0, 100);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    for (QXYSeries *series : {static_cast<QXYSeries *>(series1), static_cast<QXYSeries *>(series2)}) {
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
    frameLayout->addWidget(chartView, 1);

    buildControls(frameLayout);
    smoothSeries1 = new QSplineSeries;
    smoothSeries2 = new QSplineSeries;
    curves[0] = {series1, series1, {}};
    curves[1] = {series2, series2, {}};
    curves[2] = {smoothSeries1, new QLineSeries, {}};
    curves[3] = {smoothSeries2, new QLineSeries, {}};
    shown[0] = {series1};
    shown[1] = {series2};

    // Without a usable context an OpenGL viewport stays black or aborts; keep the raster one.
    if (openGlAvailable()) {
        auto *viewport = new QOpenGLWidget;
        viewport->setFormat(chartSurfaceFormat());
        chartView->setViewport(viewport);
        qCDebug(graphLog) << "Chart drawn through an OpenGL viewport";
    } else {
        qCDebug(graphLog) << "No OpenGL context: chart drawn without OpenGL";
    }

    updateTimer = new QTimer(this);
    applyChartTheme();
    connect(updateTimer, &QTimer::timeout, this, &GraphWindow::updateGraph);
    connectControls();

    const bool singlePort = AppSettings::useOneCom();
    thickness2Row->setVisible(!singlePort);
    showSeries2Check->setVisible(!singlePort);

    // The thinned curves depend on the plot's width; the chart lays itself out after the event
    // that changed it, so the curves follow once that is done.
    connect(chart, &QChart::plotAreaChanged, this, &GraphWindow::onPlotAreaChanged,
            Qt::QueuedConnection);

    updateTimer->start(std::chrono::milliseconds(periodSlider->value()));
    QTimer::singleShot(0, this, &GraphWindow::applyChartTheme);
}

GraphWindow::~GraphWindow()
{
    // The chart owns the attached pair; the detached series are ours.
    const QList<QAbstractSeries *> attached = chart->series();
    for (const CurveSeries &curve : curves) {
        QList<QAbstractSeries *> series{curve.whole};
        for (QAreaSeries *part : curve.band)
            series.append(part);
        if (curve.thinned != curve.whole)
            series.append(curve.thinned);
        for (QAbstractSeries *one : series) {
            if (!attached.contains(one))
                delete one;
        }
    }
    delete ui;
}

bool GraphWindow::openGlAvailable()
{
    QOpenGLContext context;
    context.setFormat(chartSurfaceFormat());
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid())
        return false;
    const bool current = context.makeCurrent(&surface);
    if (current)
        context.doneCurrent();
    return current;
}

void GraphWindow::buildControls(QLayout *frameLayout)
{
    QWidget *row = addRow(ui->frame, frameLayout);
    auto *periodLabel = new QLabel(tr("Recording period [ms]:"), row);
    row->layout()->addWidget(periodLabel);
    addSliderAndEdit(row, periodLabel, this, 10, 1000, 100, periodSlider, periodEdit);

    row = addRow(ui->frame, frameLayout);
    setYCheck = addCheckBox(row, tr("Set Y"), false);
    yRangeLabel = addIndentedLabel(row, tr("Y axis range:"));
    addSliderAndEdit(row, yRangeLabel, this, 0, 10000, 100, ySlider, yEdit);
    for (QWidget *widget : {static_cast<QWidget *>(yRangeLabel), static_cast<QWidget *>(ySlider),
                            static_cast<QWidget *>(yEdit)})
        widget->setEnabled(false);

    row = addRow(ui->frame, frameLayout);
    autoScrollCheck = addCheckBox(row, tr("Auto-scroll X axis"), true);
    pointsLabel = addIndentedLabel(row, tr("Points limit:"));
    addSliderAndEdit(row, pointsLabel, this, 10, 10000, 100, pointsSlider, pointsEdit);

    row = addRow(ui->frame, frameLayout);
    smoothCheck = addCheckBox(row, tr("Smooth Graph"), false);
    smoothingLabel = addIndentedLabel(row, tr("Smoothing:"));
    addSliderAndEdit(row, smoothingLabel, this, 1, 10, 5, smoothingSlider, smoothingEdit);
    for (QWidget *widget : {static_cast<QWidget *>(smoothingLabel),
                            static_cast<QWidget *>(smoothingSlider),
                            static_cast<QWidget *>(smoothingEdit)})
        widget->setEnabled(false);

    row = addRow(ui->frame, frameLayout);
    thickness1Label = addIndentedLabel(row, tr("Line thickness 1:"));
    addSliderAndEdit(row, thickness1Label, this, 1, 10, 3, thickness1Slider, thickness1Edit);

    thickness2Row = addRow(ui->frame, frameLayout);
    const QLabel *thickness2Label = addIndentedLabel(thickness2Row, tr("Line thickness 2:"));
    addSliderAndEdit(thickness2Row, thickness2Label, this, 1, 10, 3, thickness2Slider,
                     thickness2Edit);

    row = addRow(ui->frame, frameLayout);
    relativeTimeCheck = addCheckBox(row, tr("Use Relative Time"), true);
    relativeTimeCheck->setVisible(false);
    static_cast<QHBoxLayout *>(row->layout())->addStretch();
    showSeries1Check = addCheckBox(row, tr("Show Series 1"), true);
    showSeries2Check = addCheckBox(row, tr("Show Series 2"), true);
}

void GraphWindow::connectControls()
{
    connect(startStopButton, &QPushButton::clicked, this, &GraphWindow::onStartStopClicked);
    connect(clearButton, &QPushButton::clicked, this, &GraphWindow::clearGraph);

    connect(periodSlider, &QSlider::valueChanged, this, [this](int value) {
        periodEdit->setText(QString::number(value));
        updateTimer->setInterval(std::chrono::milliseconds(value));
    });
    connect(periodEdit, &QLineEdit::editingFinished, this, [this] {
        periodSlider->setValue(readEdit(periodEdit));
        updateTimer->setInterval(std::chrono::milliseconds(periodSlider->value()));
    });

    connect(setYCheck, &QCheckBox::toggled, this, [this](bool checked) {
        yRangeLabel->setEnabled(checked);
        ySlider->setEnabled(checked);
        yEdit->setEnabled(checked);
        plot.fixedYRange = checked;
        if (checked)
            setFixedYRange(ySlider->value());
    });
    connect(ySlider, &QSlider::valueChanged, this, [this](int value) {
        yEdit->setText(QString::number(value));
        if (plot.fixedYRange)
            setFixedYRange(value);
    });
    connect(yEdit, &QLineEdit::editingFinished, this, [this] {
        ySlider->setValue(readEdit(yEdit));
        if (plot.fixedYRange)
            setFixedYRange(ySlider->value());
    });

    connect(autoScrollCheck, &QCheckBox::toggled, this, [this](bool checked) {
        pointsLabel->setEnabled(checked);
        pointsSlider->setEnabled(checked);
        pointsEdit->setEnabled(checked);
        plot.autoScroll = checked;
    });
    connect(pointsSlider, &QSlider::valueChanged, this, [this](int value) {
        pointsEdit->setText(QString::number(value));
        plot.pointsLimit = value;
    });
    connect(pointsEdit, &QLineEdit::editingFinished, this, [this] {
        pointsSlider->setValue(readEdit(pointsEdit));
        plot.pointsLimit = pointsSlider->value();
    });

    connect(smoothCheck, &QCheckBox::toggled, this, &GraphWindow::onSmoothToggled);
    connect(smoothingSlider, &QSlider::valueChanged, this, [this](int value) {
        smoothingEdit->setText(QString::number(value));
        plot.smoothing = value;
        if (plot.smoothingEnabled)
            rebuildSmoothedSeries();
    });
    connect(smoothingEdit, &QLineEdit::editingFinished, this,
            [this] { smoothingSlider->setValue(readEdit(smoothingEdit)); });

    const auto connectThickness = [this](QSlider *slider, QLineEdit *edit, qint32 *thickness) {
        connect(slider, &QSlider::valueChanged, this, [this, edit, thickness](int value) {
            edit->setText(QString::number(value));
            *thickness = value;
            applyChartTheme();
            refreshBands();
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, slider, edit, thickness] {
            slider->setValue(readEdit(edit));
            *thickness = slider->value();
            applyChartTheme();
            refreshBands();
        });
    };
    connectThickness(thickness1Slider, thickness1Edit, &lineThickness1);
    connectThickness(thickness2Slider, thickness2Edit, &lineThickness2);

    connect(showSeries1Check, &QCheckBox::toggled, this, [this](bool checked) {
        showSeries1 = checked;
        for (QAbstractSeries *series : std::as_const(shown[0]))
            series->setVisible(checked);
    });
    connect(showSeries2Check, &QCheckBox::toggled, this, [this](bool checked) {
        showSeries2 = checked;
        for (QAbstractSeries *series : std::as_const(shown[1]))
            series->setVisible(checked);
    });
    connect(relativeTimeCheck, &QCheckBox::toggled, this, [this](bool checked) {
        plot.useAbsoluteTime = !checked;
        clearGraph();
    });
}

QList<QAbstractSeries *> GraphWindow::seriesOnChart(int sensor) const
{
    return shown[sensor == 1 ? 0 : 1];
}

QList<QAbstractSeries *> GraphWindow::CurveSeries::drawn() const
{
    switch (form) {
    case CurveForm::Thinned:
        return {thinned};
    case CurveForm::Band:
        return QList<QAbstractSeries *>(band.cbegin(), band.cend());
    case CurveForm::Whole:
        break;
    }
    return {whole};
}

void GraphWindow::setFixedYRange(int top)
{
    axisY->setRange(-1, top + 1);
    // A band's width in data units follows the Y scale.
    refreshBands();
}

void GraphWindow::onStartStopClicked()
{
    if (!mainWindow)
        return;
    mainWindow->toggleMeasurement();
    startStopButton->setText(mainWindow->isReading ? tr("Stop") : tr("Start"));
}

void GraphWindow::updateGraph()
{
    if (!mainWindow)
        return;
    startStopButton->setText(mainWindow->isReading ? tr("Stop") : tr("Start"));
    if (!mainWindow->isReading)
        return;

    GraphInput input;
    input.isReading = true;
    input.distance1 = mainWindow->sensor1.distanceMm;
    input.time1 = mainWindow->sensor1.timeMs;
    input.distance2 = mainWindow->sensor2.distanceMm;
    input.dualMode = !AppSettings::useOneCom();

    const GraphChange change = plot.update(input);
    // Every axis change lays out each curve on the chart again. A curve that gets new points
    // anyway is emptied first, so it is laid out once, with its new points, instead of three
    // times per tick.
    if (change.xRange || change.yRange) {
        const bool refilled[2] = {plot.smoothingEnabled ? change.smooth1 : change.raw1,
                                  plot.smoothingEnabled ? change.smooth2 : change.raw2};
        for (int sensor = 0; sensor < 2; ++sensor) {
            for (QAbstractSeries *series : std::as_const(shown[sensor])) {
                if (refilled[sensor])
                    empty(series);
            }
        }
    }
    if (change.xRange)
        axisX->setRange(change.xRange->min, change.xRange->max);
    if (change.yRange)
        axisY->setRange(change.yRange->min, change.yRange->max);
    pushToSeries(change);
}

void GraphWindow::pushToSeries(const GraphChange &change)
{
    // One replace per curve: the chart rebuilds each curve once, however many points moved.
    const CurveDecimator::Columns columns = plotColumns();
    const bool changed[4] = {change.raw1, change.raw2, change.smooth1, change.smooth2};
    for (int index = 0; index < 4; ++index) {
        if (changed[index])
            pushCurve(index, columns);
    }
}

void GraphWindow::pushCurve(int index, const CurveDecimator::Columns &columns)
{
    const QList<QPointF> *const points[4] = {&plot.raw1(), &plot.raw2(), &plot.smooth1(),
                                             &plot.smooth2()};
    const QList<QPointF> &curvePoints = *points[index];
    CurveSeries &curve = curves[index];
    const bool displayed = (index >= 2) == plot.smoothingEnabled;

    // A curve off the chart keeps every point; it is thinned when it comes on show.
    const bool dense = displayed && denseForm != CurveForm::Whole
                       && CurveDecimator::thins(curvePoints.size(), columns);
    const QList<QPointF> drawnPoints = dense ? CurveDecimator::decimate(curvePoints, columns)
                                             : curvePoints;
    // The thinned curve reaches as high and as low as the whole one in every column, so its
    // band is the whole curve's for a fraction of the work.
    std::optional<QList<CurveBand::Outline>> outline;
    if (dense && denseForm == CurveForm::Band) {
        const qreal ratio = chartView->viewport()->devicePixelRatioF();
        CurveBand::Frame frame;
        frame.columns = columns;
        frame.yMin = axisY->min();
        frame.yMax = axisY->max();
        frame.height = chart->plotArea().height() * ratio;
        frame.penWidth = curve.whole->pen().widthF() * ratio;
        frame.columnsPerPart = bandPartColumns;
        outline = CurveBand::outline(drawnPoints, frame);
        while (outline && curve.band.size() < outline->size())
            curve.band.append(newBandPart(curve));
    }
    curve.form = !dense ? CurveForm::Whole : outline ? CurveForm::Band : CurveForm::Thinned;
    if (displayed)
        placeOnChart(index % 2 + 1, curve.drawn());

    curve.whole->replace(drawnPoints);
    if (curve.thinned != curve.whole)
        curve.thinned->replace(drawnPoints);
    for (qsizetype part = 0; part < curve.band.size(); ++part) {
        QLineSeries *upper = curve.band[part]->upperSeries();
        QLineSeries *lower = curve.band[part]->lowerSeries();
        if (outline && part < outline->size()) {
            upper->replace(outline->at(part).upper);
            lower->replace(outline->at(part).lower);
        } else if (upper->count() > 0 || lower->count() > 0) {
            upper->clear();
            lower->clear();
        }
    }
}

QAreaSeries *GraphWindow::newBandPart(const CurveSeries &curve)
{
    auto *part = new QAreaSeries;
    part->setUpperSeries(new QLineSeries(part));
    part->setLowerSeries(new QLineSeries(part));
    styleBand(part, curve.whole->pen());
    return part;
}

void GraphWindow::placeOnChart(int sensor, const QList<QAbstractSeries *> &coming)
{
    QList<QAbstractSeries *> &current = shown[sensor - 1];
    if (current == coming)
        return;
    const auto join = [this](QAbstractSeries *series, bool visible) {
        chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
        series->setVisible(visible);
    };
    // Swapped before the new points arrive, and joining the chart empty: a series is laid out
    // once, with its new points, and a spline never with a dense curve.
    for (QAbstractSeries *series : std::as_const(current))
        chart->removeSeries(series);
    for (QAbstractSeries *series : coming) {
        empty(series);
        join(series, sensor == 1 ? showSeries1 : showSeries2);
    }
    current = coming;
    // Sensor 2 stays drawn over sensor 1, as when both joined together.
    if (sensor == 1 && !shown[1].isEmpty() && chart->series().contains(shown[1].constFirst())) {
        for (QAbstractSeries *series : std::as_const(shown[1])) {
            chart->removeSeries(series);
            join(series, showSeries2);
        }
    }
    dropItemsOfRemovedSeries();
}

CurveDecimator::Columns GraphWindow::plotColumns() const
{
    // Where the chart draws the X range, in the viewport's device pixels.
    const qreal ratio = chartView->viewport()->devicePixelRatioF();
    const QRectF area = chart->plotArea();
    return CurveDecimator::Columns{axisX->min(), axisX->max(), area.left() * ratio,
                                   area.width() * ratio};
}

void GraphWindow::pushAllSeries()
{
    GraphChange all;
    all.raw1 = all.raw2 = all.smooth1 = all.smooth2 = true;
    pushToSeries(all);
}

void GraphWindow::refreshBands()
{
    if (denseForm == CurveForm::Band)
        pushAllSeries();
}

void GraphWindow::setDenseCurveForm(CurveForm form)
{
    denseForm = form;
    pushAllSeries();
}

void GraphWindow::onPlotAreaChanged()
{
    // Whole curves do not depend on the plot's size.
    if (denseForm != CurveForm::Whole)
        pushAllSeries();
}

void GraphWindow::clearGraph()
{
    const bool reading = mainWindow && mainWindow->isReading;
    const qint32 time1 = mainWindow ? mainWindow->sensor1.timeMs : 0;
    pushToSeries(plot.clear(reading, time1));
}

void GraphWindow::rebuildSmoothedSeries()
{
    plot.smoothing = smoothingSlider->value();
    pushToSeries(plot.rebuildSmoothed());
}

void GraphWindow::onSmoothToggled(bool checked)
{
    plot.smoothingEnabled = checked;
    smoothingLabel->setEnabled(checked);
    smoothingSlider->setEnabled(checked);
    smoothingEdit->setEnabled(checked);

    // Both leave the chart before either joins, so sensor 2 stays drawn over sensor 1.
    for (QList<QAbstractSeries *> &series : shown) {
        for (QAbstractSeries *one : std::as_const(series))
            chart->removeSeries(one);
        series.clear();
    }
    dropItemsOfRemovedSeries();
    if (checked) {
        plot.smoothing = smoothingSlider->value();
        plot.rebuildSmoothed();
    }
    // The curves on show join in their form, the others keep every point.
    pushAllSeries();
    applyChartTheme();
}

void GraphWindow::applyChartTheme()
{
    if (!chart || !axisX || !axisY || !series1 || !smoothSeries1)
        return;

    const QPalette colours = palette();
    const QColor window = colours.color(QPalette::Current, QPalette::Window);
    const QColor base = colours.color(QPalette::Current, QPalette::Base);
    const QColor text = colours.color(QPalette::Current, QPalette::Text);
    const bool dark = window.lightness() <= 127;

    // The theme resets every series and axis style, so it goes first.
    chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setBackgroundVisible(true);
    chart->setBackgroundBrush(QBrush(window));
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundVisible(true);
    chart->setPlotAreaBackgroundBrush(QBrush(base));
    chart->setTitleBrush(QBrush(text));

    QColor grid = text;
    grid.setAlpha(30);
    QColor minorGrid = text;
    minorGrid.setAlpha(15);
    for (QValueAxis *axis : {axisX, axisY}) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(QBrush(text));
        axis->setLinePenColor(text);
        axis->setGridLineColor(grid);
        axis->setMinorGridLineColor(minorGrid);
    }

    if (dark) {
        series1->setPen(curvePen(0, 230, 118, lineThickness1));
        smoothSeries1->setPen(curvePen(255, 128, 0, lineThickness1));
        series2->setPen(curvePen(0, 180, 255, lineThickness2));
        smoothSeries2->setPen(curvePen(255, 0, 128, lineThickness2));
    } else {
        series1->setPen(curvePen(0, 100, 255, lineThickness1));
        smoothSeries1->setPen(curvePen(220, 0, 80, lineThickness1));
        series2->setPen(curvePen(0, 150, 0, lineThickness2));
        smoothSeries2->setPen(curvePen(180, 0, 180, lineThickness2));
    }
    for (const CurveSeries &curve : curves) {
        curve.thinned->setPen(curve.whole->pen());
        for (QAreaSeries *part : curve.band)
            styleBand(part, curve.whole->pen());
    }

    chart->update();
    if (QGraphicsScene *scene = chart->scene())
        scene->update();
}

void GraphWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        testSignalActive = !testSignalActive;
        if (testSignalActive)
            startTestSignal();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void GraphWindow::startTestSignal()
{
    if (!mainWindow)
        return;
    mainWindow->isReading = true;
    // A signal switched off and on again within one period still has its timer; reusing it
    // keeps the signal at one sample per period.
    if (testSignalTimer)
        return;
    testSignalTimer = new QTimer(this);
    connect(testSignalTimer, &QTimer::timeout, this, &GraphWindow::onTestSignalTick);
    testSignalTimer->start(testSignalPeriod);
}

void GraphWindow::onTestSignalTick()
{
    if (!testSignalActive) {
        testSignalTimer->stop();
        testSignalTimer->deleteLater();
        testSignalTimer = nullptr;
        return;
    }
    if (!mainWindow)
        return;
    const qint32 time = TestSignalClock::advance();
    const int r = std::rand();
    mainWindow->sensor1.distanceMm = r % 50;
    mainWindow->sensor1.timeMs = time;
    updateGraph();
}

void GraphWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
}

void GraphWindow::changeEvent(QEvent *event)
{
    // A system scheme switch arrives as ApplicationPaletteChange, but the window's own palette
    // only follows with the PaletteChange after it: that one carries the new colours.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        applyChartTheme();
    QMainWindow::changeEvent(event);
}
