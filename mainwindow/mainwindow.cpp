#include "mainwindow/mainwindow.h"

#include "app/appsettings.h"
#include "app/languagechoice.h"
#include "graph/graphwindow.h"
#include "mainwindow/frameparser.h"
#include "stoppers/stopperswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

// Process-wide: replaced by every switch, owned by the main window it was created for.
QPointer<QTranslator> runtimeTranslatorInstance;

QCheckBox *createCheckBox(const QString &text, const char *name)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    centralArea = new QWidget(this);
    setCentralWidget(centralArea);
    setWindowTitle(tr("VORA"));

    mainLayout = new QVBoxLayout(centralArea);
    mainLayout->setContentsMargins(10, 10, 10, 10);
    mainLayout->setSpacing(5);

    dualPortCheck = createCheckBox(tr("Use Dual COM Ports"), "dualPortCheck");
    dualPortCheck->setChecked(!AppSettings::useOneCom());
    connect(dualPortCheck, &QCheckBox::stateChanged, this, &MainWindow::onDualPortToggled);
    mainLayout->addWidget(dualPortCheck);
    applyPortMode(AppSettings::useOneCom());

    auto *commandRow = new QHBoxLayout;
    const auto addButton = [this, commandRow](const QString &text, const char *name) {
        auto *button = new QPushButton(text, centralArea);
        button->setObjectName(QLatin1String(name));
        commandRow->addWidget(button);
        return button;
    };
    portSettingsButton = addButton(tr("Port settings"), "portSettingsButton");
    showGraphButton = addButton(tr("Show Graph"), "showGraphButton");
    startStopButton = addButton(tr("Start"), "startStopButton");
    saveData1Button = addButton(tr("Save data 1"), "saveData1Button");
    saveData2Button = addButton(tr("Save data 2"), "saveData2Button");
    clearGraphButton = addButton(tr("Clear Graph"), "clearGraphButton");
    stoppersButton = addButton(tr("Stoppers"), "stoppersButton");
    mainLayout->addLayout(commandRow);
    connect(stoppersButton, &QPushButton::clicked, this, &MainWindow::openStoppersWindow);
    connect(showGraphButton, &QPushButton::clicked, this, &MainWindow::openGraphWindow);
    // Clears the open graph, as the graph window's own button does.
    connect(clearGraphButton, &QPushButton::clicked, this, [this] {
        if (auto *graph = qobject_cast<GraphWindow *>(graphWindow.data()))
            graph->clearGraph();
    });

    auto *panels = new QGridLayout;
    panels->addWidget(createSensorPanel(tr("Sensor 1"), distanceEdit1, timeEdit1, timeLabel1), 0, 0);
    sensor2Group = createSensorPanel(tr("Sensor 2"), distanceEdit2, timeEdit2, timeLabel2);
    sensor2Group->setObjectName(QStringLiteral("sensor2Group"));
    panels->addWidget(sensor2Group, 0, 1);
    mainLayout->addLayout(panels);

    alwaysOnTopCheck = createCheckBox(tr("Always on Top"), "alwaysOnTopCheck");
    mainLayout->addWidget(alwaysOnTopCheck);
    connect(alwaysOnTopCheck, &QCheckBox::stateChanged, this, &MainWindow::setAlwaysOnTop);

    // The received frames live in rawView1/rawView2; this empty area keeps the stretch that
    // takes up extra height when the window is enlarged.
    auto *rawArea = new QWidget(centralArea);
    rawArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mainLayout->addWidget(rawArea, 1);

    auto *bannerRow = new QHBoxLayout;
    bannerRow->addStretch();
    bannerLabel = new QLabel(centralArea);
    bannerLabel->setObjectName(QStringLiteral("bannerLabel"));
    const QPixmap banner(QStringLiteral(":/images/GrantBanner.png"));
    if (!banner.isNull())
        bannerLabel->setPixmap(banner.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    bannerLabel->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    bannerRow->addWidget(bannerLabel);
    mainLayout->addLayout(bannerRow);

    applyPortMode(AppSettings::useOneCom());

    auto *separator = new QFrame(centralArea);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    mainLayout->addWidget(separator);

    captionLabel = new QLabel(captionText(), centralArea);
    captionLabel->setObjectName(QStringLiteral("captionLabel"));
    captionLabel->setAlignment(Qt::AlignCenter);
    QFont captionFont = captionLabel->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() - 1);
    captionFont.setItalic(true);
    captionLabel->setFont(captionFont);
    captionLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    captionLabel->setFixedHeight(captionLabel->sizeHint().height());
    mainLayout->addWidget(captionLabel);
}

MainWindow::~MainWindow()
{
    if (isMeasuring)
        stopReading();
}

QGroupBox *MainWindow::createSensorPanel(const QString &title, QLineEdit *&distanceEdit,
                                         QLineEdit *&timeEdit, QLabel *&timeLabel)
{
    auto *group = new QGroupBox(title, centralArea);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(new QLabel(tr("Distance:"), group));
    distanceEdit = new QLineEdit(QStringLiteral("00"), group);
    distanceEdit->setReadOnly(true);
    layout->addWidget(distanceEdit);
    timeLabel = new QLabel(tr("Time:"), group);
    layout->addWidget(timeLabel);
    timeEdit = new QLineEdit(QStringLiteral("00:00.000"), group);
    timeEdit->setReadOnly(true);
    layout->addWidget(timeEdit);
    return group;
}

QString MainWindow::captionText() const
{
    return tr("Co-financed under the VORA research grant, reference VR/2024/017");
}

QTranslator *MainWindow::runtimeTranslator()
{
    return runtimeTranslatorInstance.data();
}

bool MainWindow::switchLanguage(const QString &code)
{
    if (runtimeTranslatorInstance) {
        QCoreApplication::removeTranslator(runtimeTranslatorInstance);
        delete runtimeTranslatorInstance.data();
    }
    auto *translator = new QTranslator(this);
    runtimeTranslatorInstance = translator;
    if (!translator->load(LanguageChoice::cataloguePath(code))) {
        delete translator;
        return false;
    }

    AppSettings::setLanguage(code);
    QCoreApplication::installTranslator(translator);
    QEvent applicationChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &applicationChange);
    retranslateUi();
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        QEvent widgetChange(QEvent::LanguageChange);
        QCoreApplication::sendEvent(widget, &widgetChange);
    }
    return true;
}

void MainWindow::retranslateUi()
{
    setWindowTitle(tr("VORA"));
    dualPortCheck->setText(tr("Use Dual COM Ports"));
    portSettingsButton->setText(tr("Port settings"));
    showGraphButton->setText(tr("Show Graph"));
    startStopButton->setText(isMeasuring ? tr("Stop") : tr("Start"));
    saveData1Button->setText(tr("Save data 1"));
    saveData2Button->setText(tr("Save data 2"));
    clearGraphButton->setText(tr("Clear Graph"));
    stoppersButton->setText(tr("Stoppers"));
    timeLabel1->setText(tr("Time:"));
    timeLabel2->setText(tr("Time:"));
    alwaysOnTopCheck->setText(tr("Always on Top"));
    captionLabel->setText(captionText());
}

void MainWindow::extractFrames(ReceiveBuffer &buffer, FrameLog &rawView, Parser parser)
{
    const QString batch = buffer.takeFrames();
    if (batch.isEmpty())
        return;
    rawView.appendBatch(batch);
    (this->*parser)(batch);
}

void MainWindow::parseSensor1(const QString &text)
{
    if (updateSensor(text, sensor1, distanceEdit1, timeEdit1) && stoppersWindow)
        stoppersWindow->checkDrop1(sensor1.distanceMm);
}

void MainWindow::parseSensor2(const QString &text)
{
    if (updateSensor(text, sensor2, distanceEdit2, timeEdit2) && stoppersWindow)
        stoppersWindow->checkDrop2(sensor2.distanceMm);
}

bool MainWindow::updateSensor(const QString &text, SensorState &state, QLineEdit *distanceEdit,
                              QLineEdit *timeEdit)
{
    const std::optional<FrameParser::Reading> reading = FrameParser::parseFirst(text);
    if (!reading)
        return false;
    state = SensorState::fromReading(reading->distanceMm, reading->timeMs);
    distanceEdit->setText(QString::number(state.distanceMm));
    timeEdit->setText(state.timeText());
    return true;
}

void MainWindow::openStoppersWindow()
{
    if (!stoppersWindow) {
        // A window left over from before the main window was last closed is no longer fed.
        stoppersWindowOwner = std::make_unique<StoppersWindow>(this);
        stoppersWindow = stoppersWindowOwner.get();
    }
    stoppersWindow->show();
    stoppersWindow->raise();
    stoppersWindow->activateWindow();
    startStopButton->click();
}

void MainWindow::onDualPortToggled(int state)
{
    onComModeChanged(state == Qt::Unchecked ? 1 : 2);
}

void MainWindow::onComModeChanged(int id)
{
    const bool useOneCom = (id == 1);
    AppSettings::setUseOneCom(useOneCom);
    if (isReading) {
        stopReading();
        startStopButton->setText(tr("Start"));
        isMeasuring = false;
    }
    applyPortMode(useOneCom);
}

void MainWindow::applyPortMode(bool useOneCom)
{
    const bool dual = !useOneCom;
    if (sensor2Group)
        sensor2Group->setVisible(dual);
    if (saveData2Button)
        saveData2Button->setVisible(dual);
}

void MainWindow::setAlwaysOnTop(int state)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, state == Qt::Checked);
    show();
}

bool MainWindow::isDebugShortcut(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag only says where the 0 came from; it is not a modifier the user holds.
    return key == Qt::Key_0 && (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (isDebugShortcut(event->key(), event->modifiers()))
        openDebugWindow();
    event->accept();
}

void MainWindow::openDebugWindow()
{
    if (debugWindow) {
        debugWindow->show();
        debugWindow->raise();
        debugWindow->activateWindow();
    }
}

void MainWindow::openGraphWindow()
{
    auto *graph = qobject_cast<GraphWindow *>(graphWindow.data());
    if (!graph) {
        graph = new GraphWindow(this);
        graph->setAttribute(Qt::WA_DeleteOnClose);
        connect(graph, &QObject::destroyed, this, [this] { graphWindow = nullptr; });
        graphWindow = graph;
    }
    graph->show();
    graph->raise();
    graph->activateWindow();
}

void MainWindow::stopReading()
{
    isReading = false;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (isMeasuring) {
        stopReading();
        startStopButton->setText(tr("Start"));
        isMeasuring = false;
    }
    if (debugWindow)
        debugWindow->close();
    if (stoppersWindow) {
        stoppersWindow->close();
        stoppersWindow = nullptr;
    }
    if (graphWindow) {
        graphWindow->close();
        graphWindow = nullptr;
    }
    QMainWindow::closeEvent(event);
}
