#include "common/appsettings.h"
#include "common/commandline.h"
#include "app/startup.h"
#include "widgets/windowfit.h"
#include "mainwindow/mainwindow.h"
#include "app/sessionrecovery.h"

#include <QApplication>
#include <QSettings>
#include <QTranslator>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    // Answered before Qt starts, so that they work without a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<QString> text =
            CommandLine::answer(arguments, QStringLiteral(TAVLIN_VERSION))) {
        std::fputs(text->toLocal8Bit().constData(), stdout);
        return 0;
    }

    auto application = std::make_unique<QApplication>(argc, argv);
    // Lets desktops match the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TAVLIN_APP_ID));
    auto settings = std::make_unique<QSettings>(QString::fromLatin1(AppSettings::organisation),
                                                QString::fromLatin1(AppSettings::application));
    auto translator = std::make_unique<QTranslator>();
    Startup::installStartupTranslator(*translator);
    Startup::registerEmbeddedFont();

    auto window = std::make_unique<MainWindow>();
    WindowFit::fitIntoScreen(window.get());
    window->show();
    // Asked over the window once it is on the screen, from the event loop.
    SessionRecovery::offerOverWindow(*window);
    const int exitCode = QApplication::exec();

    window.reset();
    translator.reset();
    settings.reset();
    application.reset();
    return exitCode;
}
