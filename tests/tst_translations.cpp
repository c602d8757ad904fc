/*
 * Checks the compiled English and Polish catalogues, their hand-written .ts sources, and the
 * translator that start-up installs for a stored language. catalogues looks each (context, source)
 * pair up in both compiled catalogues found through LanguageChoice::cataloguePath and expects the
 * listed text. catalogueSources parses both .ts files with readCatalogue into nested maps and
 * checks their contexts, entry types, empty translations, and which entries only the Polish file
 * may hold. startupTranslator stores a language through AppSettings, installs the start-up
 * translator and checks what the application's translate then returns.
 */
#include "common/appsettings.h"
#include "common/languagechoice.h"
#include "app/startup.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

// The embedded catalogues: what each holds, and which one start-up installs.
class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogues_data();
    void catalogues();
    void catalogueSources();
    void startupTranslator_data();
    void startupTranslator();
};

void TestTranslations::catalogues_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("english"); // empty: the English catalogue does not hold it
    QTest::addColumn<QString>("polish");  // empty: the Polish catalogue does not hold it

    // Takes UTF-8 C strings so Polish letters, "…" and "☰" come through as written; an empty en or
    // pl means that catalogue must not hold the pair.
    const auto row = [](const char *context, const char *source, const char *en, const char *pl) {
        // Tagged with the context: the same source text recurs across contexts.
        QTest::addRow("%s: %s", context, source) << QString::fromUtf8(context) << QString::fromUtf8(source)
                              << QString::fromUtf8(en) << QString::fromUtf8(pl);
    };
    // A translation equal to its source still has to be present: QTranslator::translate returns an
    // empty string for a pair it does not hold, so "VORA" here is not the same as "".
    row("MainWindow", "VORA", "VORA", "VORA");
    row("MainWindow", "Start", "Start", "Start");
    row("MainWindow", "Stop", "Stop", "Stop");
    // Held only by Polish: one of the texts in catalogueSources' polishOnly set.
    row("MainWindow", "Use Dual COM Ports", "", "Użyj dwóch portów COM");
    // The Polish catalogue holds this with the English wording unchanged, while the English
    // catalogue lacks it.
    row("MainWindow", "Supported by research funding", "", "Supported by research funding");
    // Not in the English catalogue, so under English the source text itself is shown, as
    // startupTranslator expects.
    row("MainWindow", "Stoppers", "", "Stopery");
    row("MainWindow", "Always on Top", "Always on Top", "Zawsze na wierzchu");
    row("MainWindow", "Failed to open port %1: %2", "Failed to open port %1: %2",
        "Nie udało się otworzyć portu %1: %2");
    row("MainWindow", "Error", "Error", "Błąd");
    row("MainWindow", "Success", "Success", "Sukces");
    row("MainWindow", "Save data 1", "Save data 1", "Zapisz dane 1");
    row("MainWindow", "Save data 2", "Save data 2", "Zapisz dane 2");
    row("MainWindow", "Save Data", "Save Data", "Zapisz dane");
    row("MainWindow", "CSV Files (*.csv)", "CSV Files (*.csv)", "Pliki CSV (*.csv)");
    row("MainWindow", "File exists", "File exists", "Plik istnieje");
    row("MainWindow", "Data has been saved to %1", "Data has been saved to %1",
        "Dane zostały zapisane do %1");
    row("MainWindow", "Time:", "Time:", "Czas:");
    row("MainWindow", "Clear Graph", "Clear Graph", "Wyczyść wykres");
    row("MainWindow", "Sensor 1", "Sensor 1", "Czujnik 1");
    // Held by neither catalogue in MainWindow, although the same source is held under
    // StoppersWindow below: each context is looked up on its own.
    row("MainWindow", "Cannot write file %1:\n%2.", "", "");
    row("MainWindow", "Distance,Time (mm:ss),Milliseconds,Raw Time (ms)\n", "", "");
    row("MainWindow", "The file %1 already exists.\nDo you want to replace it?", "", "");
    row("MainWindow", "Port %1 lost: %2 – reconnecting…", "Port %1 lost: %2 – reconnecting…",
        "Utracono port %1: %2 – ponowne łączenie…");
    row("MainWindow", "Port %1 reconnected", "Port %1 reconnected", "Ponownie połączono port %1");
    row("PortSettings", "Baud rate", "Baud rate", "Szybkość transmisji");
    row("PortSettings", "Flow control", "Flow control", "Kontrola przepływu");
    row("PortSettings", "Hardware", "Hardware", "Sprzętowa");
    row("PortSettings", "Setup", "Setup", "Konfiguracja");
    row("PortSettings", "No serial ports detected", "No serial ports detected", "Nie wykryto portów szeregowych");
    // Neither catalogue holds the number text.
    row("PortSettings", "115200", "", "");
    row("PortSettings", "<b>Connected Serial Ports Information:</b>", "", "");
    row("PortSettings", "<b style='color:blue;'>Bluetooth Device</b><br>", "", "");
    // The English catalogue replaces the source with other wording here, so the source text is not
    // what an English screen shows.
    row("StoppersWindow", "Sensitivity: %1 mm", "Treshold: %1 mm", "Próg czułości: %1 mm");
    // Only the form with the %1 placeholder is held, not the one with a fixed 0.
    row("StoppersWindow", "Drops: 0", "", "");
    row("StoppersWindow", "Drops: %1", "Drops: %1", "Spadki: %1");
    row("StoppersWindow", "Drop Timers", "", "");
    row("StoppersWindow", "Drop Sensitivity", "", "Próg czułości");
    // Polish-only in StoppersWindow, but held by both catalogues in RecordingsWindow.
    row("StoppersWindow", "Save Intervals", "", "Zapisz wynik");
    row("StoppersWindow", "Save Sensor 1 Intervals", "", "");
    row("StoppersWindow", "Sensor 2 intervals saved to %1", "", "");
    row("StoppersWindow", "Cannot write file %1:\n%2.", "Cannot write file %1:\n%2.",
        "Nie można zapisać pliku %1:\n%2.");
    row("StoppersWindow", "File exists", "File exists", "Plik istnieje");
    row("StoppersWindow", "The file %1 already exists.\nDo you want to replace it?",
        "The file %1 already exists.\nDo you want to replace it?",
        "Plik %1 już istnieje.\nCzy chcesz go zastąpić?");
    row("PortSettings", "N/A", "N/A", "Brak danych");
    row("PortSettings", "<b>Port:</b> %1<br>", "", "");
    // The same source as in MainWindow gets a different Polish text in this context.
    row("GraphWindow", "Start", "Start", "Rozpocznij");
    row("GraphWindow", "Stop", "Stop", "Zatrzymaj");
    row("GraphWindow", "Time (min:ms)", "Time (min:ms)", "Czas (min:ms)");
    row("GraphWindow", "Recording period [ms]:", "Recording period [ms]:", "Okres rejestracji [ms]:");
    row("GraphWindow", "Show Series 2", "Show Series 2", "Pokaż serię 2");
    row("GraphWindow", "Distance", "", "");
    row("DebugWindow", "DEBUG MENU", "DEBUG MENU", "MENU DEBUGOWANIA");
    row("DebugWindow", "Global Time", "Global Time", "Globalny Czas");
    row("DebugWindow", "Raw Data - Sensor 1", "Raw Data - Sensor 1", "Surowe Dane - Czujnik 1");
    row("DebugWindow", "Raw Data - Sensor 2", "Raw Data - Sensor 2", "Surowe Dane - Czujnik 2");
    row("DebugWindow", "Sensor 1 Data Stream", "Sensor 1 Data Stream", "Strumień Danych Czujnika 1");
    row("DebugWindow", "Sensor 2 Data Stream", "Sensor 2 Data Stream", "Strumień Danych Czujnika 2");
    row("DebugWindow", "Start Fake Data", "", "");
    row("DebugWindow", "Stop Fake Data", "", "");
    row("DebugWindow", "Reset Stopwatches", "", "");
    row("AppMenu", "Language Changed", "Language Changed", "Zmieniono język");
    row("AppMenu", "☰ Menu", "☰ Menu", "☰ Menu");
    row("AppMenu", "Port settings", "Port settings", "Ustawienia portu");
    row("AppMenu", "Graph", "Graph", "Wykres");
    row("AppMenu", "Start measurement", "Start measurement", "Rozpocznij pomiar");
    row("AppMenu", "Stop measurement", "Stop measurement", "Zatrzymaj pomiar");
    row("AppMenu", "Save data to file", "Save data to file", "Zapisz dane do pliku");
    row("AppMenu", "About us", "About us", "O nas");
    row("AppMenu", "Language", "Language", "Język");
    row("AppMenu", "English", "English", "Angielski");
    row("AppMenu", "Polish", "Polish", "Polski");
    row("AppMenu", "Please restart the application for the language change to take effect.",
        "Please restart the application for the language change to take effect.",
        "Proszę uruchomić aplikację ponownie, aby zastosować zmianę języka.");
    row("AppMenu", "Which sensor's data do you want to save?", "Which sensor's data do you want to save?",
        "Dane którego czujnika chcesz zapisać?");
    row("AppMenu", "Sensor 1", "Sensor 1", "Czujnik 1");
    row("AppMenu", "Sensor 2", "Sensor 2", "Czujnik 2");
    row("AppMenu", "Cancel", "Cancel", "Anuluj");
    row("AboutUsDialog", "About Us", "About Us", "O nas");
    row("AboutUsDialog", "The program was written by: ", "The program was written by: ",
        "Program został napisany przez: ");
    row("AboutUsDialog", "The Tavlin contributors\n", "The Tavlin contributors\n",
        "The Tavlin contributors\n");
    row("AboutUsDialog", "Close", "Close", "Zamknij");
    row("AboutUsDialog",
        "The program began as a student project in a measurement-systems course, carried out under "
        "academic supervision.",
        "The program began as a student project in a measurement-systems course, carried out under "
        "academic supervision.",
        "Program powstał jako projekt studencki w ramach kursu systemów pomiarowych, realizowanego pod "
        "opieką naukową.");
    row("MainWindow", "Supported by research funding", "", "Supported by research funding");
    // Accessible names.
    row("MainWindow", "Sensor 1 distance, mm", "Sensor 1 distance, mm", "Czujnik 1: odległość, mm");
    row("MainWindow", "Sensor 2 time, min:s.ms", "Sensor 2 time, min:s.ms", "Czujnik 2: czas, min:s.ms");
    row("StoppersWindow", "Save sensor 2 intervals", "Save sensor 2 intervals",
        "Zapisz czasy pomiędzy spadkami czujnika 2");
    row("RecordingsWindow", "Save sensor 1 intervals counted again", "Save sensor 1 intervals counted again",
        "Zapisz ponownie policzone czasy pomiędzy spadkami czujnika 1");
    row("GraphWindow", "Distance chart", "Distance chart", "Wykres odległości");
    row("GraphWindow", "Latest readings: %1", "Latest readings: %1", "Ostatnie odczyty: %1");
    row("MainWindow", "Funding banner", "Funding banner", "Baner finansowania");
    row("AboutUsDialog", "Funding banner", "Funding banner", "Baner finansowania");
    row("StoppersWindow", "Sensor 1 drops: %1", "Sensor 1 drops: %1", "Czujnik 1, spadki: %1");
    row("StoppersWindow", "Sensor 2 stopwatch", "Sensor 2 stopwatch", "Czujnik 2: stoper");
    row("StoppersWindow", "Sensor 1 drop intervals", "Sensor 1 drop intervals",
        "Czujnik 1: czas pomiędzy spadkami");
    row("DebugWindow", "Global time: %1", "Global time: %1", "Globalny czas: %1");
    row("PortSettings", "Connected serial ports", "Connected serial ports", "Podłączone porty szeregowe");
    row("SessionWriter", "Writing to the disk fell behind", "Writing to the disk fell behind",
        "Zapis na dysk nie nadążał");
    row("MainWindow", "Recording stopped: %1. The measurement goes on; its frames are kept in memory.",
        "Recording stopped: %1. The measurement goes on; its frames are kept in memory.",
        "Nagrywanie zatrzymane: %1. Pomiar trwa dalej; jego ramki są przechowywane w pamięci.");
    // The Polish text puts %2 before %1; QString::arg fills placeholders by number, so the order
    // in the text may differ.
    row("SessionRecovery", "The last measurement ended unexpectedly: %1 frames from %2. Recover it?",
        "The last measurement ended unexpectedly: %1 frames from %2. Recover it?",
        "Ostatni pomiar z %2 zakończył się nieoczekiwanie (ramki: %1). Odzyskać go?");
    // Counts in a colon form: Polish declines a noun after a number by the number.
    row("SessionRecovery", "Parts of the recording were damaged and have been left out; %1 frames were recovered.",
        "Parts of the recording were damaged and have been left out; %1 frames were recovered.",
        "Części nagrania były uszkodzone i zostały pominięte; odzyskane ramki: %1.");
    // The Polish text uses Polish quotation marks around the button name.
    row("MainWindow", "Frames recovered: %1. \"Save data\" exports them.",
        "Frames recovered: %1. \"Save data\" exports them.", "Odzyskane ramki: %1. „Zapisz dane” je eksportuje.");
    row("DropRecount", "%1 is not a session file.", "%1 is not a session file.", "Plik %1 nie jest plikiem sesji.");
    row("DropRecount", "Cannot open %1:\n%2.", "Cannot open %1:\n%2.", "Nie można otworzyć pliku %1:\n%2.");
    row("StoppersWindow", "Count Drops Again…", "Count Drops Again…", "Policz spadki ponownie…");
    row("AppMenu", "Recordings", "Recordings", "Nagrania");
    row("RecordingsWindow", "Recordings", "Recordings", "Nagrania");
    row("RecordingsWindow", "Frames: %1 · Length: %2 · Sensitivity: %3 mm",
        "Frames: %1 · Length: %2 · Sensitivity: %3 mm", "Ramki: %1 · Długość: %2 · Próg czułości: %3 mm");
    row("StoppersWindow", "Interval table for analysis (*.csv)", "Interval table for analysis (*.csv)",
        "Tabela odstępów do analizy (*.csv)");
    // The command-line tool's.
    row("RecordingTool", "No such recording: %1", "No such recording: %1", "Nie ma takiego nagrania: %1");
    row("RecordingTool", "Frames, sensor 2: %1", "Frames, sensor 2: %1", "Ramki, czujnik 2: %1");
    row("RecordingsWindow", "Sensor %1 drops counted again: %2", "Sensor %1 drops counted again: %2",
        "Czujnik %1, spadki policzone ponownie: %2");
    // The same texts as the live window's, in the window's own context.
    row("RecordingsWindow", "Drops: %1", "Drops: %1", "Spadki: %1");
    row("RecordingsWindow", "Save Intervals", "Save Intervals", "Zapisz wynik");
    row("RecordingsWindow", "Delete the recording %1 of %2?\nIt cannot be brought back.",
        "Delete the recording %1 of %2?\nIt cannot be brought back.",
        "Usunąć nagranie %1 z %2?\nNie będzie można go przywrócić.");
    row("TraceView", "No recording chosen", "No recording chosen", "Nie wybrano nagrania");
    row("DropTableModel", "Interval [ms]", "Interval [ms]", "Odstęp [ms]");
    row("IntervalHistogramView", "Most in a bin: %1", "Most in a bin: %1", "Najwięcej w przedziale: %1");
    // What is wrong with a recording, wherever it is read for the user.
    row("RecordingCatalog", "%1 is damaged at byte %2 (%3 bytes): that part was skipped.",
        "%1 is damaged at byte %2 (%3 bytes): that part was skipped.",
        "Plik %1 jest uszkodzony od bajtu %2 (bajty: %3): tę część pominięto.");
    row("RecordingCatalog", "%1 is being recorded now: it cannot be deleted.",
        "%1 is being recorded now: it cannot be deleted.", "Plik %1 jest właśnie nagrywany: nie można go usunąć.");
}

// Loads both catalogues afresh for each row and looks the row's pair up in each.
void TestTranslations::catalogues()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, english);
    QFETCH(QString, polish);

    QTranslator en;
    QTranslator pl;
    QVERIFY(en.load(LanguageChoice::cataloguePath(QStringLiteral("en"))));
    QVERIFY(pl.load(LanguageChoice::cataloguePath(QStringLiteral("pl"))));
    // The language each compiled file declares.
    QCOMPARE(en.language(), QStringLiteral("en_US"));
    QCOMPARE(pl.language(), QStringLiteral("pl_PL"));
    // translate takes C strings, so the UTF-8 bytes are held in c and s for the length of the
    // calls.
    const QByteArray c = context.toUtf8();
    const QByteArray s = source.toUtf8();
    // An empty expected text means the catalogue must not hold the pair.
    QCOMPARE(en.translate(c.constData(), s.constData()), english);
    QCOMPARE(pl.translate(c.constData(), s.constData()), polish);
}

namespace {

// One translation of a .ts file with its type attribute.
struct Entry
{
    QString translation;
    QString type; // lrelease leaves out "unfinished", "vanished" and "obsolete" entries
};

// context -> source -> entry, read from a hand-maintained .ts file.
using Catalogue = QMap<QString, QMap<QString, Entry>>;

// Streams the .ts file and fills catalogue with context → source → entry. Returns false with error
// set when the file will not open, when a (context, source) pair comes twice, or when the XML is
// malformed; on false the catalogue may be partly filled.
bool readCatalogue(const QString &path, Catalogue &catalogue, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Every name element is taken as the context's name; context and source persist until the
        // next one, so each translation is filed under the latest pair seen.
        if (xml.name() == QStringLiteral("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QStringLiteral("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QStringLiteral("translation")) {
            Entry entry;
            // Read before readElementText, which moves the reader past the element and its
            // attributes.
            entry.type = xml.attributes().value(QStringLiteral("type")).toString();
            entry.translation = xml.readElementText();
            // QMap's operator[] inserts an empty inner map for a new context; the same source
            // twice in one context rejects the whole file.
            if (catalogue[context].contains(source)) {
                error = QStringLiteral("%1: \"%2\" twice").arg(context, source);
                return false;
            }
            catalogue[context].insert(source, entry);
        }
    }
    // An XML error also ends the loop through atEnd, so it is only seen here.
    if (xml.hasError()) {
        error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

} // namespace

void TestTranslations::catalogueSources()
{
    // Mistakes in the hand-written files that lrelease accepts without a word and that only
    // show as English text on a Polish screen: an entry marked unfinished or an empty one (both
    // left out of the .qm), a context that is no class of the program, an English entry the
    // Polish file lacks.
    const QString dir = QStringLiteral(TAVLIN_SOURCE_DIR "/resources/translations/");
    // Both files are parsed into nested maps; an empty map means nothing was read, which fails
    // below.
    Catalogue en;
    Catalogue pl;
    QString error;
    QVERIFY2(readCatalogue(dir + QStringLiteral("tavlin_en.ts"), en, error), qPrintable(error));
    QVERIFY2(readCatalogue(dir + QStringLiteral("tavlin_pl.ts"), pl, error), qPrintable(error));
    QVERIFY(!en.isEmpty());
    QVERIFY(!pl.isEmpty());

    // Every context in either file has to be one of these names.
    const QSet<QString> classes{QStringLiteral("AboutUsDialog"), QStringLiteral("AppMenu"),
                                QStringLiteral("DebugWindow"),   QStringLiteral("DropRecount"),
                                QStringLiteral("GraphWindow"),   QStringLiteral("MainWindow"),
                                QStringLiteral("PortSettings"),  QStringLiteral("RecordingCatalog"),
                                QStringLiteral("RecordingTool"), QStringLiteral("RecordingsWindow"),
                                QStringLiteral("TraceView"), QStringLiteral("DropTableModel"),
                                QStringLiteral("IntervalHistogramView"),
                                QStringLiteral("SessionRecovery"), QStringLiteral("SessionWriter"),
                                QStringLiteral("StoppersWindow")};
    // The same checks run on both files.
    for (const Catalogue *catalogue : {&en, &pl}) {
        for (auto context = catalogue->cbegin(); context != catalogue->cend(); ++context) {
            QVERIFY2(classes.contains(context.key()), qPrintable(context.key()));
            for (auto entry = context->cbegin(); entry != context->cend(); ++entry) {
                const QString where = context.key() + QStringLiteral(": ") + entry.key();
                // Any type at all, e.g. "unfinished", fails, since lrelease drops such entries.
                QVERIFY2(entry->type.isEmpty(), qPrintable(where + QStringLiteral(" is ") + entry->type));
                // An empty translation is also dropped from the .qm file.
                QVERIFY2(!entry->translation.isEmpty(), qPrintable(where));
            }
        }
    }

    // Texts that only the Polish catalogue holds, so that a run-time switch to English leaves
    // them as the start-up catalogue gave them.
    const QSet<QString> polishOnly{
        QStringLiteral("MainWindow: Stoppers"),
        QStringLiteral("MainWindow: Use Dual COM Ports"),
        QStringLiteral("MainWindow: Supported by research funding"),
        QStringLiteral("StoppersWindow: Drop Sensitivity"),
        QStringLiteral("StoppersWindow: Enable Sensor 1"),
        QStringLiteral("StoppersWindow: Enable Sensor 2"),
        QStringLiteral("StoppersWindow: Sensor 1"),
        QStringLiteral("StoppersWindow: Sensor 2"),
        QStringLiteral("StoppersWindow: Time differences between drops"),
        QStringLiteral("StoppersWindow: Save Intervals")};
    for (auto context = pl.cbegin(); context != pl.cend(); ++context) {
        for (auto entry = context->cbegin(); entry != context->cend(); ++entry) {
            const QString key = context.key() + QStringLiteral(": ") + entry.key();
            // Exactly one side holds: a Polish entry either has an English twin or is listed in
            // polishOnly, never both and never neither. E.g. "MainWindow: Stoppers" is absent from
            // English and listed, so false != true passes.
            QVERIFY2(en.value(context.key()).contains(entry.key()) != polishOnly.contains(key), qPrintable(key));
        }
    }
    for (auto context = en.cbegin(); context != en.cend(); ++context) {
        for (auto entry = context->cbegin(); entry != context->cend(); ++entry) {
            const QString key = context.key() + QStringLiteral(": ") + entry.key();
            // Every English entry must also be in the Polish file; a polishOnly name absent from
            // the Polish file is not checked.
            QVERIFY2(pl.value(context.key()).contains(entry.key()), qPrintable(key));
        }
    }
}

// Rows: the stored language, whether start-up reports a catalogue installed, and what "Stoppers"
// then reads as.
void TestTranslations::startupTranslator_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("stoppers");

    QTest::newRow("stored pl") << QStringLiteral("pl") << true << QStringLiteral("Stopery");
    // English is installed, but its catalogue lacks "Stoppers", so the source text comes back.
    QTest::newRow("stored en") << QStringLiteral("en") << true << QStringLiteral("Stoppers");
    // For "de" nothing is reported installed and the source text comes back untranslated.
    QTest::newRow("stored de") << QStringLiteral("de") << false << QStringLiteral("Stoppers");
}

void TestTranslations::startupTranslator()
{
    QFETCH(QString, stored);
    QFETCH(bool, installed);
    QFETCH(QString, stoppers);

    AppSettings::setLanguage(stored);
    QTranslator translator;
    // The translator is local to each row; QTranslator removes itself from the application when
    // destroyed, so no row's catalogue is left for the next.
    QCOMPARE(Startup::installStartupTranslator(translator), installed);
    QCOMPARE(QCoreApplication::translate("MainWindow", "Stoppers"), stoppers);
    // The stored choice is left as it was, even for "de".
    QCOMPARE(AppSettings::language(), stored);
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
