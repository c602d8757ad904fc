#include "graph/graphwindow.h"

#include "common/pacedcall.h"
#include "widgets/accessiblepacing.h"

#include "common/appsettings.h"
#include "curves/testsignalclock.h"
#include "curves/viewportchoice.h"
#include "mainwindow/mainwindow.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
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
#include <QOpenGLFunctions>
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

} // namespace

// A row of controls ending in a slider and its edit: a check box that leads it (none where
// `check` is null), a label, and the pair, with what their value sets.
struct GraphWindow::SliderRow
{
    const char *check;
    bool checked;
    const char *label;
    bool indented;
    int minimum;
    int maximum;
    int initial;
    bool enabled; // the label, the slider and the edit at first
    QCheckBox *GraphWindow::*checkBox;
    QLabel *GraphWindow::*labelWidget;
    QWidget *GraphWindow::*rowWidget;
    QSlider *GraphWindow::*slider;
    QLineEdit *GraphWindow::*edit;
    void (GraphWindow::*apply)(int);
    // Whether a value finished in the edit is applied again after the slider took it (the
    // slider applies a value only when it changes).
    bool applyAfterEdit;
};

const GraphWindow::SliderRow GraphWindow::sliderRows[] = {
    {nullptr, false, QT_TRANSLATE_NOOP("GraphWindow", "Recording period [ms]:"), false, 10, 1000,
     100, true, nullptr, nullptr, nullptr, &GraphWindow::periodSlider, &GraphWindow::periodEdit,
     &GraphWindow::applyPeriod, true},
    {QT_TRANSLATE_NOOP("GraphWindow", "Set Y"), false,
     QT_TRANSLATE_NOOP("GraphWindow", "Y axis range:"), true, 0, 10000, 100, false,
     &GraphWindow::setYCheck, &GraphWindow::yRangeLabel, nullptr, &GraphWindow::ySlider,
     &GraphWindow::yEdit, &GraphWindow::applyYTop, true},
    {QT_TRANSLATE_NOOP("GraphWindow", "Auto-scroll X axis"), true,
     QT_TRANSLATE_NOOP("GraphWindow", "Points limit:"), true, 10, 10000, 100, true,
     &GraphWindow::autoScrollCheck, &GraphWindow::pointsLabel, nullptr, &GraphWindow::pointsSlider,
     &GraphWindow::pointsEdit, &GraphWindow::applyPointsLimit, true},
    {QT_TRANSLATE_NOOP("GraphWindow", "Smooth Graph"), false,
     QT_TRANSLATE_NOOP("GraphWindow", "Smoothing:"), true, 1, 10, 5, false,
     &GraphWindow::smoothCheck, &GraphWindow::smoothingLabel, nullptr,
     &GraphWindow::smoothingSlider, &GraphWindow::smoothingEdit, &GraphWindow::applySmoothing,
     false},
    {nullptr, false, QT_TRANSLATE_NOOP("GraphWindow", "Line thickness 1:"), true, 1, 10, 3, true,
     nullptr, &GraphWindow::thickness1Label, nullptr, &GraphWindow::thickness1Slider,
     &GraphWindow::thickness1Edit, &GraphWindow::applyThickness1, true},
    {nullptr, false, QT_TRANSLATE_NOOP("GraphWindow", "Line thickness 2:"), true, 1, 10, 3, true,
     nullptr, nullptr, &GraphWindow::thickness2Row, &GraphWindow::thickness2Slider,
     &GraphWindow::thickness2Edit, &GraphWindow::applyThickness2, true},
};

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

    chart = new QChart;
    chartView = new QChartView(chart, ui->frame);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chartView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chartView->setFrameStyle(QFrame::NoFrame);
    chartView->setAccessibleName(tr("Distance chart"));
    chartDescription = new PacedCall(AccessiblePacing::interval, [this] { describeChart(); }, this);
    describeChart();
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
    frameLayout->addWidget(chartView, 1);

    series1 = new QLineSeries;
    series2 = new QLineSeries;
    smoothSeries1 = new QSplineSeries;
    smoothSeries2 = new QSplineSeries;
    // Sensor 2's band over sensor 1's, as its series is.
    const ChartCurve::Place place1{chart, axisX, axisY, 0};
    const ChartCurve::Place place2{chart, axisX, axisY, 1};
    curves[0] = std::make_unique<ChartCurve>(place1, this, series1, series1);
    curves[1] = std::make_unique<ChartCurve>(place2, this, series2, series2);
    curves[2] = std::make_unique<ChartCurve>(place1, this, smoothSeries1, new QLineSeries);
    curves[3] = std::make_unique<ChartCurve>(place2, this, smoothSeries2, new QLineSeries);
    // The raw curves start on the chart, sensor 2 over sensor 1.
    curves[0]->putOn(showSeries1);
    curves[1]->putOn(showSeries2);

    buildControls(frameLayout);

    // Without a usable context an OpenGL viewport stays black or aborts; where OpenGL is drawn
    // in software it costs more than the raster viewport.
    const ViewportChoice::Choice choice = viewportChoice();
    if (choice.viewport == ViewportChoice::Viewport::OpenGL) {
        auto *viewport = new QOpenGLWidget;
        viewport->setFormat(chartSurfaceFormat());
        chartView->setViewport(viewport);
    }
    switch (choice.reason) {
    case ViewportChoice::Reason::Hardware:
        qCDebug(graphLog).noquote() << "Chart drawn through an OpenGL viewport on" << openGlRenderer();
        break;
    case ViewportChoice::Reason::Asked:
        qCDebug(graphLog).noquote()
            << (choice.viewport == ViewportChoice::Viewport::OpenGL
                    ? "Chart drawn through an OpenGL viewport, as"
                    : "Chart drawn without OpenGL, as")
            << ViewportChoice::variable << "asks";
        break;
    case ViewportChoice::Reason::SoftwareRenderer:
        qCDebug(graphLog).noquote() << "Chart drawn without OpenGL:" << openGlRenderer()
                                    << "draws OpenGL in software";
        break;
    case ViewportChoice::Reason::UnknownRenderer:
        qCDebug(graphLog) << "Chart drawn without OpenGL: the OpenGL renderer has no name";
        break;
    case ViewportChoice::Reason::NoContext:
        qCDebug(graphLog) << "No OpenGL context: chart drawn without OpenGL";
        break;
    }

    updateTimer = new QTimer(this);
    applyChartTheme();
    connect(updateTimer, &QTimer::timeout, this, &GraphWindow::updateGraph);
    connectControls();

    readPortMode();
    thickness2Row->setVisible(dualMode);
    showSeries2Check->setVisible(dualMode);
    // The main window stores a mode change before this hears of it.
    if (mainWindow && mainWindow->dualPortCheck)
        connect(mainWindow->dualPortCheck, &QCheckBox::stateChanged, this,
                &GraphWindow::readPortMode);

    // The thinned curves depend on the plot's width; the chart lays itself out after the event
    // that changed it, so the curves follow once that is done.
    connect(chart, &QChart::plotAreaChanged, this, &GraphWindow::onPlotAreaChanged,
            Qt::QueuedConnection);

    updateTimer->start(std::chrono::milliseconds(periodSlider->value()));
    QTimer::singleShot(0, this, &GraphWindow::applyChartTheme);
}

GraphWindow::~GraphWindow()
{
    delete ui;
}

namespace {

// Whether an OpenGL context with the chart's surface format can be made here, and what its
// GL_RENDERER says.
struct OpenGlProbe
{
    bool made = false;
    QString renderer;
};

const OpenGlProbe &openGlProbe()
{
    // Once: making a context loads the driver and costs a few milliseconds.
    static const OpenGlProbe probe = [] {
        OpenGlProbe result;
        QOpenGLContext context;
        context.setFormat(chartSurfaceFormat());
        if (!context.create())
            return result;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (!surface.isValid() || !context.makeCurrent(&surface))
            return result;
        result.made = true;
        const auto *name = context.functions()->glGetString(GL_RENDERER);
        if (name)
            result.renderer = QString::fromLatin1(reinterpret_cast<const char *>(name));
        context.doneCurrent();
        return result;
    }();
    return probe;
}

} // namespace

ViewportChoice::Choice GraphWindow::viewportChoice()
{
    const OpenGlProbe &probe = openGlProbe();
    return ViewportChoice::choose(probe.made, probe.renderer,
                                  qEnvironmentVariable(ViewportChoice::variable));
}

QString GraphWindow::openGlRenderer()
{
    return openGlProbe().renderer;
}

void GraphWindow::buildControls(QLayout *frameLayout)
{
    for (const SliderRow &entry : sliderRows) {
        QWidget *row = addRow(ui->frame, frameLayout);
        if (entry.rowWidget)
            this->*entry.rowWidget = row;
        if (entry.check)
            this->*entry.checkBox = addCheckBox(row, tr(entry.check), entry.checked);
        QLabel *label = nullptr;
        if (entry.indented) {
            label = addIndentedLabel(row, tr(entry.label));
        } else {
            label = new QLabel(tr(entry.label), row);
            row->layout()->addWidget(label);
        }
        if (entry.labelWidget)
            this->*entry.labelWidget = label;

        // The slider and the edit both show the row's value: a screen reader calls them by the
        // row's label, which they otherwise lack.
        QString name = label->text();
        if (name.endsWith(u':'))
            name.chop(1);
        auto *slider = new QSlider(Qt::Horizontal, row);
        slider->setAccessibleName(name);
        slider->setRange(entry.minimum, entry.maximum);
        slider->setValue(entry.initial);
        auto *edit = new QLineEdit(QString::number(entry.initial), row);
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(50);
        edit->setValidator(new QIntValidator(entry.minimum, entry.maximum, this));
        edit->setAccessibleName(name);
        row->layout()->addWidget(slider);
        row->layout()->addWidget(edit);
        this->*entry.slider = slider;
        this->*entry.edit = edit;
        if (!entry.enabled) {
            for (QWidget *widget : {static_cast<QWidget *>(label), static_cast<QWidget *>(slider),
                                    static_cast<QWidget *>(edit)})
                widget->setEnabled(false);
        }
    }

    QWidget *row = addRow(ui->frame, frameLayout);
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

    for (const SliderRow &entry : sliderRows) {
        QSlider *slider = this->*entry.slider;
        QLineEdit *edit = this->*entry.edit;
        const auto apply = entry.apply;
        connect(slider, &QSlider::valueChanged, this, [this, edit, apply](int value) {
            edit->setText(QString::number(value));
            (this->*apply)(value);
        });
        connect(edit, &QLineEdit::editingFinished, this,
                [this, slider, edit, apply, again = entry.applyAfterEdit] {
                    slider->setValue(readEdit(edit));
                    if (again)
                        (this->*apply)(slider->value());
                });
    }

    connect(setYCheck, &QCheckBox::toggled, this, [this](bool checked) {
        yRangeLabel->setEnabled(checked);
        ySlider->setEnabled(checked);
        yEdit->setEnabled(checked);
        plot.fixedYRange = checked;
        if (checked)
            setFixedYRange(ySlider->value());
    });
    connect(autoScrollCheck, &QCheckBox::toggled, this, [this](bool checked) {
        pointsLabel->setEnabled(checked);
        pointsSlider->setEnabled(checked);
        pointsEdit->setEnabled(checked);
        plot.autoScroll = checked;
    });
    connect(smoothCheck, &QCheckBox::toggled, this, &GraphWindow::onSmoothToggled);

    connect(showSeries1Check, &QCheckBox::toggled, this, [this](bool checked) {
        showSeries1 = checked;
        shownCurve(1).setVisible(checked);
    });
    connect(showSeries2Check, &QCheckBox::toggled, this, [this](bool checked) {
        showSeries2 = checked;
        shownCurve(2).setVisible(checked);
    });
    connect(relativeTimeCheck, &QCheckBox::toggled, this, [this](bool checked) {
        plot.useAbsoluteTime = !checked;
        clearGraph();
    });
}

void GraphWindow::applyPeriod(int value)
{
    updateTimer->setInterval(std::chrono::milliseconds(value));
}

void GraphWindow::applyYTop(int value)
{
    if (plot.fixedYRange)
        setFixedYRange(value);
}

void GraphWindow::applyPointsLimit(int value)
{
    plot.pointsLimit = value;
}

void GraphWindow::applySmoothing(int value)
{
    plot.smoothing = value;
    if (plot.smoothingEnabled)
        rebuildSmoothedSeries();
}

void GraphWindow::applyThickness1(int value)
{
    lineThickness1 = value;
    applyChartTheme();
    refreshBands();
}

void GraphWindow::applyThickness2(int value)
{
    lineThickness2 = value;
    applyChartTheme();
    refreshBands();
}

ChartCurve &GraphWindow::shownCurve(int sensor) const
{
    return *curves[std::size_t(sensor - 1 + (plot.smoothingEnabled ? 2 : 0))];
}

void GraphWindow::readPortMode()
{
    dualMode = !AppSettings::useOneCom();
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
    if (!mainWindow->isReading) {
        readingBefore = false;
        return;
    }
    // The main window stops reading when its mode changes; a mode stored otherwise meanwhile
    // counts from the next start.
    if (!readingBefore)
        readPortMode();
    readingBefore = true;

    GraphInput input;
    input.isReading = true;
    input.distance1 = mainWindow->sensor1.distanceMm;
    input.time1 = mainWindow->sensor1.timeMs;
    input.distance2 = mainWindow->sensor2.distanceMm;
    input.dualMode = dualMode;

    const GraphChange change = plot.update(input);
    // Every axis change lays out each curve on the chart again. A curve that gets new points
    // anyway is emptied first, so it is laid out once, with its new points, instead of three
    // times per tick.
    if (change.xRange || change.yRange) {
        const bool refilled[2] = {plot.smoothingEnabled ? change.smooth1 : change.raw1,
                                  plot.smoothingEnabled ? change.smooth2 : change.raw2};
        for (int sensor = 1; sensor <= 2; ++sensor) {
            if (refilled[sensor - 1])
                shownCurve(sensor).emptyOnChart();
        }
    }
    if (change.xRange)
        axisX->setRange(change.xRange->min, change.xRange->max);
    if (change.yRange)
        axisY->setRange(change.yRange->min, change.yRange->max);
    pushToSeries(change);
    chartDescription->request();
}

void GraphWindow::describeChart()
{
    // Off the screen it tells nothing; it catches up at its next turn.
    if (!isVisible() && chartView->accessibleDescription().size() > 0)
        return;
    // The latest point of each curve on show, as plotted.
    QStringList readings;
    if (showSeries1 && !plot.raw1().isEmpty())
        readings << tr("sensor 1 %1 mm").arg(qRound(plot.raw1().constLast().y()));
    if (showSeries2 && !plot.raw2().isEmpty())
        readings << tr("sensor 2 %1 mm").arg(qRound(plot.raw2().constLast().y()));
    const QString description = readings.isEmpty()
                                    ? tr("No readings plotted yet")
                                    : tr("Latest readings: %1").arg(readings.join(QStringLiteral(", ")));
    if (chartView->accessibleDescription() != description)
        chartView->setAccessibleDescription(description);
}

void GraphWindow::pushToSeries(const GraphChange &change)
{
    // Where the chart draws the X range, in the viewport's device pixels.
    const qreal ratio = chartView->viewport()->devicePixelRatioF();
    const QRectF area = chart->plotArea();
    ChartCurve::Layout layout;
    layout.denseForm = denseForm;
    layout.columns = CurveDecimator::Columns{axisX->min(), axisX->max(), area.left() * ratio,
                                             area.width() * ratio};
    layout.frame.columns = layout.columns;
    layout.frame.yMin = axisY->min();
    layout.frame.yMax = axisY->max();
    layout.frame.height = area.height() * ratio;
    layout.frame.columnsPerPart = bandPartColumns;
    layout.pixelRatio = ratio;

    // One replace per curve: the chart rebuilds each curve once, however many points moved.
    const bool changed[4] = {change.raw1, change.raw2, change.smooth1, change.smooth2};
    const QList<QPointF> *const points[4] = {&plot.raw1(), &plot.raw2(), &plot.smooth1(),
                                             &plot.smooth2()};
    for (std::size_t index = 0; index < 4; ++index) {
        if (!changed[index])
            continue;
        const bool sensor1 = index % 2 == 0;
        layout.onShow = (index >= 2) == plot.smoothingEnabled;
        layout.visible = sensor1 ? showSeries1 : showSeries2;
        // Sensor 2 stays drawn over sensor 1. A band lies over every series, so sensor 1 is
        // drawn as one only while sensor 2 is too, or has nothing to draw.
        const bool otherStroked = sensor1 && !points[index + 1]->isEmpty()
                                  && !CurveDecimator::thins(points[index + 1]->size(), layout.columns);
        layout.denseForm = otherStroked && denseForm == ChartCurve::Form::Band
                               ? ChartCurve::Form::Thinned
                               : denseForm;
        if (curves[index]->setPoints(*points[index], layout) && sensor1)
            shownCurve(2).putBack(showSeries2);
    }
}

void GraphWindow::pushAllSeries()
{
    GraphChange all;
    all.raw1 = all.raw2 = all.smooth1 = all.smooth2 = true;
    pushToSeries(all);
}

void GraphWindow::refreshBands()
{
    if (denseForm == ChartCurve::Form::Band)
        pushAllSeries();
}

void GraphWindow::onPlotAreaChanged()
{
    // Whole curves do not depend on the plot's size.
    if (denseForm != ChartCurve::Form::Whole)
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
    for (const std::unique_ptr<ChartCurve> &curve : curves)
        curve->takeOff();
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
    for (const std::unique_ptr<ChartCurve> &curve : curves)
        curve->restyle();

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
