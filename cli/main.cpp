#include "common/languagechoice.h"
#include "review/recordingtool.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The data folder, where the recordings are, is named after the program that records them.
    QCoreApplication::setApplicationName(QStringLiteral("tavlin"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // The error stream carries the tool's messages only, not the program's diagnostics (drops
    // counted, sensor clocks); QT_LOGGING_RULES still turns them on.
    QLoggingCategory::setFilterRules(QStringLiteral("tavlin.*.debug=false\ntavlin.*.info=false"));

    // --language, else the system's languages in their order (a catalogue for each of ours).
    QTranslator translator;
    const QString language = RecordingTool::languageOption(arguments);
    const auto tryLoad = [&translator](const QString &code) {
        return translator.load(LanguageChoice::cataloguePath(code));
    };
    if (RecordingTool::languages().contains(language))
        tryLoad(language);
    else if (language.isEmpty())
        LanguageChoice::startupLanguage(QString(), QLocale::system().uiLanguages(), tryLoad);
    QCoreApplication::installTranslator(&translator);

    // Text mode: line ends are the platform's, as in the files the tool and the program write.
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Text)
        || !err.open(stderr, QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered))
        return RecordingTool::OutputFailed;
    RecordingTool tool(&out, &err, QStringLiteral(TAVLIN_VERSION));
    return tool.run(arguments);
}
