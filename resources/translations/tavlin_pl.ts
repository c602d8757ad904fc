<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>AboutUsDialog</name>
    <message>
        <source>About Us</source>
        <translation>O nas</translation>
    </message>
    <message>
        <source>The program was written by: </source>
        <translation>Program został napisany przez: </translation>
    </message>
    <message>
        <source>The Tavlin contributors
</source>
        <translation>The Tavlin contributors
</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zamknij</translation>
    </message>
    <message>
        <source>The program began as a student project in a measurement-systems course, carried out under academic supervision.</source>
        <translation>Program powstał jako projekt studencki w ramach kursu systemów pomiarowych, realizowanego pod opieką naukową.</translation>
    </message>
    <message>
        <source>Funding banner</source>
        <translation>Baner finansowania</translation>
    </message>
</context>
<context>
    <name>AppMenu</name>
    <message>
        <source>☰ Menu</source>
        <translation>☰ Menu</translation>
    </message>
    <message>
        <source>Port settings</source>
        <translation>Ustawienia portu</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Wykres</translation>
    </message>
    <message>
        <source>Start measurement</source>
        <translation>Rozpocznij pomiar</translation>
    </message>
    <message>
        <source>Stop measurement</source>
        <translation>Zatrzymaj pomiar</translation>
    </message>
    <message>
        <source>Save data to file</source>
        <translation>Zapisz dane do pliku</translation>
    </message>
    <message>
        <source>About us</source>
        <translation>O nas</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Język</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Angielski</translation>
    </message>
    <message>
        <source>Polish</source>
        <translation>Polski</translation>
    </message>
    <message>
        <source>Language Changed</source>
        <translation>Zmieniono język</translation>
    </message>
    <message>
        <source>Please restart the application for the language change to take effect.</source>
        <translation>Proszę uruchomić aplikację ponownie, aby zastosować zmianę języka.</translation>
    </message>
    <message>
        <source>Which sensor&apos;s data do you want to save?</source>
        <translation>Dane którego czujnika chcesz zapisać?</translation>
    </message>
    <message>
        <source>Sensor 1</source>
        <translation>Czujnik 1</translation>
    </message>
    <message>
        <source>Sensor 2</source>
        <translation>Czujnik 2</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Recordings</source>
        <translation>Nagrania</translation>
    </message>
</context>
<context>
    <name>DebugWindow</name>
    <message>
        <source>DEBUG MENU</source>
        <translation>MENU DEBUGOWANIA</translation>
    </message>
    <message>
        <source>Global Time</source>
        <translation>Globalny Czas</translation>
    </message>
    <message>
        <source>Raw Data - Sensor 1</source>
        <translation>Surowe Dane - Czujnik 1</translation>
    </message>
    <message>
        <source>Raw Data - Sensor 2</source>
        <translation>Surowe Dane - Czujnik 2</translation>
    </message>
    <message>
        <source>Sensor 1 Data Stream</source>
        <translation>Strumień Danych Czujnika 1</translation>
    </message>
    <message>
        <source>Sensor 2 Data Stream</source>
        <translation>Strumień Danych Czujnika 2</translation>
    </message>
    <message>
        <source>Global time: %1</source>
        <translation>Globalny czas: %1</translation>
    </message>
</context>
<context>
    <name>DropRecount</name>
    <message>
        <source>Cannot open %1:
%2.</source>
        <translation>Nie można otworzyć pliku %1:
%2.</translation>
    </message>
    <message>
        <source>%1 is empty: it holds no recording.</source>
        <translation>Plik %1 jest pusty: nie zawiera nagrania.</translation>
    </message>
    <message>
        <source>%1 ends within its header: the recording was cut off before it began.</source>
        <translation>Plik %1 kończy się w nagłówku: nagranie zostało przerwane, zanim się zaczęło.</translation>
    </message>
    <message>
        <source>%1 is not a session file.</source>
        <translation>Plik %1 nie jest plikiem sesji.</translation>
    </message>
    <message>
        <source>%1 is a session file of version %2, which this version of the program cannot read.</source>
        <translation>Plik %1 jest plikiem sesji w wersji %2, której ta wersja programu nie potrafi odczytać.</translation>
    </message>
    <message>
        <source>The header of %1 is damaged: the file cannot be read.</source>
        <translation>Nagłówek pliku %1 jest uszkodzony: nie można odczytać pliku.</translation>
    </message>
    <message>
        <source>Damaged parts of %1 (%2 bytes) were skipped: the drops were counted in the rest.</source>
        <translation>Pominięto uszkodzone fragmenty pliku %1 (bajty: %2): spadki policzono w pozostałej części.</translation>
    </message>
    <message>
        <source>%1 ends in an unfinished block (%2 bytes), as a recording still being written or cut off does: it was left out.</source>
        <translation>Plik %1 kończy się niedokończonym blokiem (bajty: %2), jak nagranie wciąż zapisywane lub przerwane: pominięto go.</translation>
    </message>
</context>
<context>
    <name>GraphWindow</name>
    <message>
        <source>Start</source>
        <translation>Rozpocznij</translation>
    </message>
    <message>
        <source>Distance chart</source>
        <translation>Wykres odległości</translation>
    </message>
    <message>
        <source>Latest readings: %1</source>
        <translation>Ostatnie odczyty: %1</translation>
    </message>
    <message>
        <source>sensor 1 %1 mm</source>
        <translation>czujnik 1: %1 mm</translation>
    </message>
    <message>
        <source>sensor 2 %1 mm</source>
        <translation>czujnik 2: %1 mm</translation>
    </message>
    <message>
        <source>No readings plotted yet</source>
        <translation>Na wykresie nie ma jeszcze odczytów</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Zatrzymaj</translation>
    </message>
    <message>
        <source>Clear Graph</source>
        <translation>Wyczyść wykres</translation>
    </message>
    <message>
        <source>Time (min:ms)</source>
        <translation>Czas (min:ms)</translation>
    </message>
    <message>
        <source>Recording period [ms]:</source>
        <translation>Okres rejestracji [ms]:</translation>
    </message>
    <message>
        <source>Set Y</source>
        <translation>Ustaw Y</translation>
    </message>
    <message>
        <source>Y axis range:</source>
        <translation>Zakres osi Y:</translation>
    </message>
    <message>
        <source>Auto-scroll X axis</source>
        <translation>Automatyczne przewijanie osi X</translation>
    </message>
    <message>
        <source>Points limit:</source>
        <translation>Limit punktów:</translation>
    </message>
    <message>
        <source>Smooth Graph</source>
        <translation>Wygładź wykres</translation>
    </message>
    <message>
        <source>Smoothing:</source>
        <translation>Wygładzanie:</translation>
    </message>
    <message>
        <source>Line thickness 1:</source>
        <translation>Grubość linii 1:</translation>
    </message>
    <message>
        <source>Line thickness 2:</source>
        <translation>Grubość linii 2:</translation>
    </message>
    <message>
        <source>Use Relative Time</source>
        <translation>Użyj czasu względnego</translation>
    </message>
    <message>
        <source>Show Series 1</source>
        <translation>Pokaż serię 1</translation>
    </message>
    <message>
        <source>Show Series 2</source>
        <translation>Pokaż serię 2</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>VORA</source>
        <translation>VORA</translation>
    </message>
    <message>
        <source>Supported by research funding</source>
        <translation>Supported by research funding</translation>
    </message>
    <message>
        <source>Port settings</source>
        <translation>Ustawienia portu</translation>
    </message>
    <message>
        <source>Show Graph</source>
        <translation>Pokaż wykres</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Save data 1</source>
        <translation>Zapisz dane 1</translation>
    </message>
    <message>
        <source>Save data 2</source>
        <translation>Zapisz dane 2</translation>
    </message>
    <message>
        <source>Clear Graph</source>
        <translation>Wyczyść wykres</translation>
    </message>
    <message>
        <source>Stoppers</source>
        <translation>Stopery</translation>
    </message>
    <message>
        <source>Sensor 1</source>
        <translation>Czujnik 1</translation>
    </message>
    <message>
        <source>Sensor 2</source>
        <translation>Czujnik 2</translation>
    </message>
    <message>
        <source>Distance:</source>
        <translation>Odległość:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Czas:</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Zawsze na wierzchu</translation>
    </message>
    <message>
        <source>Use Dual COM Ports</source>
        <translation>Użyj dwóch portów COM</translation>
    </message>
    <message>
        <source>Failed to open port %1: %2</source>
        <translation>Nie udało się otworzyć portu %1: %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Błąd</translation>
    </message>
    <message>
        <source>Save Data</source>
        <translation>Zapisz dane</translation>
    </message>
    <message>
        <source>CSV Files (*.csv)</source>
        <translation>Pliki CSV (*.csv)</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Plik istnieje</translation>
    </message>
    <message>
        <source>Data has been saved to %1</source>
        <translation>Dane zostały zapisane do %1</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Sukces</translation>
    </message>
    <message>
        <source>Port %1 lost: %2 – reconnecting…</source>
        <translation>Utracono port %1: %2 – ponowne łączenie…</translation>
    </message>
    <message>
        <source>Port %1 reconnected</source>
        <translation>Ponownie połączono port %1</translation>
    </message>
    <message>
        <source>Sensor 1 distance, mm</source>
        <translation>Czujnik 1: odległość, mm</translation>
    </message>
    <message>
        <source>Sensor 1 time, min:s.ms</source>
        <translation>Czujnik 1: czas, min:s.ms</translation>
    </message>
    <message>
        <source>Sensor 2 distance, mm</source>
        <translation>Czujnik 2: odległość, mm</translation>
    </message>
    <message>
        <source>Sensor 2 time, min:s.ms</source>
        <translation>Czujnik 2: czas, min:s.ms</translation>
    </message>
    <message>
        <source>Funding banner</source>
        <translation>Baner finansowania</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>nie można utworzyć folderu %1</translation>
    </message>
    <message>
        <source>Recording stopped: %1. The measurement goes on; its frames are kept in memory.</source>
        <translation>Nagrywanie zatrzymane: %1. Pomiar trwa dalej; jego ramki są przechowywane w pamięci.</translation>
    </message>
    <message>
        <source>Frames recovered: %1. &quot;Save data&quot; exports them.</source>
        <translation>Odzyskane ramki: %1. „Zapisz dane” je eksportuje.</translation>
    </message>
    <message>
        <source>Sensor 1 distance</source>
        <translation>Czujnik 1: odległość</translation>
    </message>
    <message>
        <source>Sensor 1 time</source>
        <translation>Czujnik 1: czas</translation>
    </message>
    <message>
        <source>Sensor 2 distance</source>
        <translation>Czujnik 2: odległość</translation>
    </message>
    <message>
        <source>Sensor 2 time</source>
        <translation>Czujnik 2: czas</translation>
    </message>
</context>
<context>
    <name>PortSettings</name>
    <message>
        <source>Settings</source>
        <translation>Ustawienia</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Baud rate</source>
        <translation>Szybkość transmisji</translation>
    </message>
    <message>
        <source>Data bits</source>
        <translation>Bity danych</translation>
    </message>
    <message>
        <source>Stop bits</source>
        <translation>Bity stopu</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>Parzystość</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Brak</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Parzysta</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Nieparzysta</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Flow control</source>
        <translation>Kontrola przepływu</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Programowa</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>Sprzętowa</translation>
    </message>
    <message>
        <source>Port 1</source>
        <translation>Port 1</translation>
    </message>
    <message>
        <source>Port 2</source>
        <translation>Port 2</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Konfiguracja</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Odśwież</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>No serial ports detected</source>
        <translation>Nie wykryto portów szeregowych</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>Brak danych</translation>
    </message>
    <message>
        <source>Connected serial ports</source>
        <translation>Podłączone porty szeregowe</translation>
    </message>
</context>
<context>
    <name>RecordingCatalog</name>
    <message>
        <source>%1 is gone: it cannot be named.</source>
        <translation>Plik %1 już nie istnieje: nie można nadać mu nazwy.</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Nie można zapisać pliku %1:
%2.</translation>
    </message>
    <message>
        <source>%1 is being recorded now: it cannot be deleted.</source>
        <translation>Plik %1 jest właśnie nagrywany: nie można go usunąć.</translation>
    </message>
    <message>
        <source>Cannot delete %1:
%2.</source>
        <translation>Nie można usunąć pliku %1:
%2.</translation>
    </message>
    <message>
        <source>Cannot open %1:
%2.</source>
        <translation>Nie można otworzyć pliku %1:
%2.</translation>
    </message>
    <message>
        <source>%1 is empty: it holds no recording.</source>
        <translation>Plik %1 jest pusty: nie zawiera nagrania.</translation>
    </message>
    <message>
        <source>%1 ends within its header: the recording was cut off before it began.</source>
        <translation>Plik %1 kończy się w nagłówku: nagranie zostało przerwane, zanim się zaczęło.</translation>
    </message>
    <message>
        <source>%1 is not a session file.</source>
        <translation>Plik %1 nie jest plikiem sesji.</translation>
    </message>
    <message>
        <source>%1 is a session file of version %2, which this version of the program cannot read.</source>
        <translation>Plik %1 jest plikiem sesji w wersji %2, której ta wersja programu nie potrafi odczytać.</translation>
    </message>
    <message>
        <source>The header of %1 is damaged: the file cannot be read.</source>
        <translation>Nagłówek pliku %1 jest uszkodzony: nie można odczytać pliku.</translation>
    </message>
    <message>
        <source>%1 is damaged at byte %2 (%3 bytes): that part was skipped.</source>
        <translation>Plik %1 jest uszkodzony od bajtu %2 (bajty: %3): tę część pominięto.</translation>
    </message>
    <message>
        <source>%1 ends in an unfinished block at byte %2 (%3 bytes), as a recording cut off does: it was left out.</source>
        <translation>Plik %1 kończy się niedokończonym blokiem od bajtu %2 (bajty: %3), jak przerwane nagranie: pominięto go.</translation>
    </message>
</context>
<context>
    <name>RecordingTool</name>
    <message>
        <source>Try "%1 --help".</source>
        <translation>Spróbuj „%1 --help”.</translation>
    </message>
    <message>
        <source>Usage: %1 [--folder DIR] [--language en|pl] COMMAND [OPTIONS]

Lists the recorded measurements of Tavlin and exports them.

Commands:
  list                     the recordings, newest first, one per line, fields
                           separated by tabs
  show RECORDING           a recording's summary, every block checked for damage
  frames RECORDING         the frames of a sensor, as "Save data" writes them
      --sensor 1|2           the sensor (1)
      --from MS, --to MS     only frames that arrived from MS (included) to MS
                             (excluded) milliseconds after the start
  intervals RECORDING      the drops counted again, and the intervals between them
      --sensitivity MM       the least drop in millimetres, 1 to 100 (50)
      --format report|table  "Save Intervals" report of one sensor (report), or
                             the plain table for analysis
      --sensor 1|2           the sensor (report: 1; table: both)
  --output FILE            writes to FILE (replaced only when whole) instead of
                           standard output

RECORDING is a session file, its name in the folder or its number in "list"
(1 is the newest). The folder: %2

Exit status: 0 done; 1 the output could not be written; 2 wrong command line;
3 no such recording, or it cannot be opened; 4 the file is damaged (what could
be read was written); 5 not a session file, or of a version this program
cannot read.
</source>
        <translation>Użycie: %1 [--folder KATALOG] [--language en|pl] POLECENIE [OPCJE]

Wyświetla listę nagranych pomiarów programu Tavlin i eksportuje je.

Polecenia:
  list                     nagrania, od najnowszego, po jednym w wierszu, pola
                           rozdzielone tabulatorami
  show NAGRANIE            podsumowanie nagrania, każdy blok sprawdzony pod kątem
                           uszkodzeń
  frames NAGRANIE          ramki czujnika, tak jak zapisuje je „Zapisz dane”
      --sensor 1|2           czujnik (1)
      --from MS, --to MS     tylko ramki, które nadeszły od MS (włącznie) do MS
                             (wyłącznie) milisekund po początku
  intervals NAGRANIE       spadki policzone ponownie i odstępy między nimi
      --sensitivity MM       najmniejszy spadek w milimetrach, od 1 do 100 (50)
      --format report|table  raport „Zapisz wynik” jednego czujnika (report) lub
                             prosta tabela do analizy
      --sensor 1|2           czujnik (report: 1; table: oba)
  --output PLIK            zapisuje do PLIKU (zastępowanego dopiero w całości)
                           zamiast na standardowe wyjście

NAGRANIE to plik sesji, jego nazwa w folderze lub jego numer w „list”
(1 to najnowsze). Folder: %2

Kod wyjścia: 0 gotowe; 1 nie można zapisać wyniku; 2 błędny wiersz poleceń;
3 nie ma takiego nagrania lub nie można go otworzyć; 4 plik jest uszkodzony
(zapisano to, co dało się odczytać); 5 to nie jest plik sesji lub jest w wersji,
której ten program nie potrafi odczytać.
</translation>
    </message>
    <message>
        <source>Unknown option: %1</source>
        <translation>Nieznana opcja: %1</translation>
    </message>
    <message>
        <source>The option --%1 needs a value.</source>
        <translation>Opcja --%1 wymaga wartości.</translation>
    </message>
    <message>
        <source>The option --%1 takes no value.</source>
        <translation>Opcja --%1 nie przyjmuje wartości.</translation>
    </message>
    <message>
        <source>Unknown language: %1 (en or pl)</source>
        <translation>Nieznany język: %1 (en lub pl)</translation>
    </message>
    <message>
        <source>The sensor is 1 or 2, not %1.</source>
        <translation>Czujnik to 1 lub 2, nie %1.</translation>
    </message>
    <message>
        <source>--%1 takes milliseconds from the start, a whole number, not %2.</source>
        <translation>--%1 przyjmuje milisekundy od początku jako liczbę całkowitą, nie %2.</translation>
    </message>
    <message>
        <source>The sensitivity is a whole number of millimetres from 1 to 100, not %1.</source>
        <translation>Próg czułości to liczba całkowita milimetrów od 1 do 100, nie %1.</translation>
    </message>
    <message>
        <source>The format is report or table, not %1.</source>
        <translation>Format to report lub table, nie %1.</translation>
    </message>
    <message>
        <source>No command given.</source>
        <translation>Nie podano polecenia.</translation>
    </message>
    <message>
        <source>Unknown command: %1</source>
        <translation>Nieznane polecenie: %1</translation>
    </message>
    <message>
        <source>The option --%1 does not go with %2.</source>
        <translation>Opcji --%1 nie można użyć z poleceniem %2.</translation>
    </message>
    <message>
        <source>%1 needs a recording.</source>
        <translation>Polecenie %1 wymaga nagrania.</translation>
    </message>
    <message>
        <source>Too many arguments: %1</source>
        <translation>Za dużo argumentów: %1</translation>
    </message>
    <message>
        <source>--from must come before --to.</source>
        <translation>--from musi być wcześniej niż --to.</translation>
    </message>
    <message>
        <source>Cannot write to the standard output.</source>
        <translation>Nie można pisać na standardowe wyjście.</translation>
    </message>
    <message>
        <source>There is no recording number %1 in %2.</source>
        <translation>W folderze %2 nie ma nagrania numer %1.</translation>
    </message>
    <message>
        <source>No such recording: %1</source>
        <translation>Nie ma takiego nagrania: %1</translation>
    </message>
    <message>
        <source>#	Started	Duration	Frames 1	Frames 2	State	Size (bytes)	Name	File</source>
        <translation>#	Początek	Czas trwania	Ramki 1	Ramki 2	Stan	Rozmiar (bajty)	Nazwa	Plik</translation>
    </message>
    <message>
        <source>unreadable</source>
        <translation>nieczytelne</translation>
    </message>
    <message>
        <source>recording</source>
        <translation>nagrywane</translation>
    </message>
    <message>
        <source>recovered</source>
        <translation>odzyskane</translation>
    </message>
    <message>
        <source>ended cleanly</source>
        <translation>zakończone poprawnie</translation>
    </message>
    <message>
        <source>unfinished</source>
        <translation>niezakończone</translation>
    </message>
    <message>
        <source>%1, damaged</source>
        <translation>%1, uszkodzone</translation>
    </message>
    <message>
        <source>not yet: being recorded</source>
        <translation>jeszcze nie: trwa nagrywanie</translation>
    </message>
    <message>
        <source>by recovery after the program stopped unexpectedly</source>
        <translation>przez odzyskanie po nieoczekiwanym zatrzymaniu programu</translation>
    </message>
    <message>
        <source>cleanly</source>
        <translation>poprawnie</translation>
    </message>
    <message>
        <source>no: the recording was cut off</source>
        <translation>nie: nagranie zostało przerwane</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>Plik: %1</translation>
    </message>
    <message>
        <source>Name: %1</source>
        <translation>Nazwa: %1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>Początek: %1</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>Czas trwania: %1</translation>
    </message>
    <message>
        <source>Frames, sensor 1: %1</source>
        <translation>Ramki, czujnik 1: %1</translation>
    </message>
    <message>
        <source>Frames, sensor 2: %1</source>
        <translation>Ramki, czujnik 2: %1</translation>
    </message>
    <message>
        <source>Ended: %1</source>
        <translation>Zakończone: %1</translation>
    </message>
    <message>
        <source>Size: %1 bytes</source>
        <translation>Rozmiar: %1 B</translation>
    </message>
    <message>
        <source>Damage: none</source>
        <translation>Uszkodzenia: brak</translation>
    </message>
    <message>
        <source>damaged blocks</source>
        <translation>uszkodzone bloki</translation>
    </message>
    <message>
        <source>unfinished block at the end</source>
        <translation>niedokończony blok na końcu</translation>
    </message>
    <message>
        <source>Damage: bytes %1 to %2 (%3 bytes), %4</source>
        <translation>Uszkodzenie: bajty od %1 do %2 (bajty: %3), %4</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Nie można zapisać pliku %1:
%2.</translation>
    </message>
</context>
<context>
    <name>StoppersWindow</name>
    <message>
        <source>Interval table for analysis (*.csv)</source>
        <translation>Tabela odstępów do analizy (*.csv)</translation>
    </message>
    <message>
        <source>Drop Sensitivity</source>
        <translation>Próg czułości</translation>
    </message>
    <message>
        <source>Sensitivity: %1 mm</source>
        <translation>Próg czułości: %1 mm</translation>
    </message>
    <message>
        <source>Drops: %1</source>
        <translation>Spadki: %1</translation>
    </message>
    <message>
        <source>Enable Sensor 1</source>
        <translation>Włącz czujnik 1</translation>
    </message>
    <message>
        <source>Enable Sensor 2</source>
        <translation>Włącz czujnik 2</translation>
    </message>
    <message>
        <source>Sensor 1</source>
        <translation>Czujnik 1</translation>
    </message>
    <message>
        <source>Sensor 2</source>
        <translation>Czujnik 2</translation>
    </message>
    <message>
        <source>Time differences between drops</source>
        <translation>Czas pomiędzy spadkami</translation>
    </message>
    <message>
        <source>Save Intervals</source>
        <translation>Zapisz wynik</translation>
    </message>
    <message>
        <source>CSV Files (*.csv)</source>
        <translation>Pliki CSV (*.csv)</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Sukces</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Błąd</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Nie można zapisać pliku %1:
%2.</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Plik istnieje</translation>
    </message>
    <message>
        <source>The file %1 already exists.
Do you want to replace it?</source>
        <translation>Plik %1 już istnieje.
Czy chcesz go zastąpić?</translation>
    </message>
    <message>
        <source>Sensor 1 drops: %1</source>
        <translation>Czujnik 1, spadki: %1</translation>
    </message>
    <message>
        <source>Sensor 2 drops: %1</source>
        <translation>Czujnik 2, spadki: %1</translation>
    </message>
    <message>
        <source>Sensor 1 stopwatch</source>
        <translation>Czujnik 1: stoper</translation>
    </message>
    <message>
        <source>Save sensor 1 intervals</source>
        <translation>Zapisz czasy pomiędzy spadkami czujnika 1</translation>
    </message>
    <message>
        <source>Save sensor 2 intervals</source>
        <translation>Zapisz czasy pomiędzy spadkami czujnika 2</translation>
    </message>
    <message>
        <source>Sensor 2 stopwatch</source>
        <translation>Czujnik 2: stoper</translation>
    </message>
    <message>
        <source>Sensor 1 drop intervals</source>
        <translation>Czujnik 1: czas pomiędzy spadkami</translation>
    </message>
    <message>
        <source>Sensor 2 drop intervals</source>
        <translation>Czujnik 2: czas pomiędzy spadkami</translation>
    </message>
    <message>
        <source>Count Drops Again…</source>
        <translation>Policz spadki ponownie…</translation>
    </message>
</context>
<context>
    <name>SessionRecovery</name>
    <message>
        <source>Recover measurement</source>
        <translation>Odzyskaj pomiar</translation>
    </message>
    <message>
        <source>The last measurement ended unexpectedly: %1 frames from %2. Recover it?</source>
        <translation>Ostatni pomiar z %2 zakończył się nieoczekiwanie (ramki: %1). Odzyskać go?</translation>
    </message>
    <message>
        <source>The file is no recording this program can read.</source>
        <translation>Ten plik nie jest nagraniem, które ten program potrafi odczytać.</translation>
    </message>
    <message>
        <source>The measurement cannot be recovered: %1</source>
        <translation>Nie można odzyskać pomiaru: %1</translation>
    </message>
    <message>
        <source>Parts of the recording were damaged and have been left out; %1 frames were recovered.</source>
        <translation>Części nagrania były uszkodzone i zostały pominięte; odzyskane ramki: %1.</translation>
    </message>
</context>
<context>
    <name>SessionWriter</name>
    <message>
        <source>Writing to the disk fell behind</source>
        <translation>Zapis na dysk nie nadążał</translation>
    </message>
    <message>
        <source>Cannot lock %1</source>
        <translation>Nie można zablokować %1</translation>
    </message>
    <message>
        <source>Cannot compress the recording</source>
        <translation>Nie można skompresować nagrania</translation>
    </message>
</context>
<context>
    <name>TraceView</name>
    <message>
        <source>Reading the recording…</source>
        <translation>Odczytywanie nagrania…</translation>
    </message>
    <message>
        <source>No recording chosen</source>
        <translation>Nie wybrano nagrania</translation>
    </message>
    <message>
        <source>No frames</source>
        <translation>Brak ramek</translation>
    </message>
    <message>
        <source>S%1</source>
        <translation>C%1</translation>
    </message>
</context>
<context>
    <name>IntervalHistogramView</name>
    <message>
        <source>No intervals</source>
        <translation>Brak odstępów</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Most in a bin: %1</source>
        <translation>Najwięcej w przedziale: %1</translation>
    </message>
</context>
<context>
    <name>DropTableModel</name>
    <message>
        <source>Sensor</source>
        <translation>Czujnik</translation>
    </message>
    <message>
        <source>Drop time</source>
        <translation>Czas spadku</translation>
    </message>
    <message>
        <source>Interval [ms]</source>
        <translation>Odstęp [ms]</translation>
    </message>
    <message>
        <source>Drop [mm]</source>
        <translation>Spadek [mm]</translation>
    </message>
</context>
<context>
    <name>RecordingsWindow</name>
    <message>
        <source>Save sensor 1 intervals counted again</source>
        <translation>Zapisz ponownie policzone czasy pomiędzy spadkami czujnika 1</translation>
    </message>
    <message>
        <source>Save sensor 2 intervals counted again</source>
        <translation>Zapisz ponownie policzone czasy pomiędzy spadkami czujnika 2</translation>
    </message>
    <message>
        <source>Corner of the drop table</source>
        <translation>Narożnik tabeli spadków</translation>
    </message>
    <message>
        <source>Recordings</source>
        <translation>Nagrania</translation>
    </message>
    <message>
        <source>Recordings, newest first</source>
        <translation>Nagrania, od najnowszego</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nazwa</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Początek</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Czas trwania</translation>
    </message>
    <message>
        <source>Frames 1</source>
        <translation>Ramki 1</translation>
    </message>
    <message>
        <source>Frames 2</source>
        <translation>Ramki 2</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Stan</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Rozmiar</translation>
    </message>
    <message>
        <source>Unreadable</source>
        <translation>Nieczytelne</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Nagrywane</translation>
    </message>
    <message>
        <source>Recovered</source>
        <translation>Odzyskane</translation>
    </message>
    <message>
        <source>Ended cleanly</source>
        <translation>Zakończone poprawnie</translation>
    </message>
    <message>
        <source>Not ended</source>
        <translation>Niezakończone</translation>
    </message>
    <message>
        <source>%1, damaged</source>
        <translation>%1, uszkodzone</translation>
    </message>
    <message>
        <source>Rename…</source>
        <translation>Zmień nazwę…</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>Usuń…</translation>
    </message>
    <message>
        <source>Save Frames</source>
        <translation>Zapisz ramki</translation>
    </message>
    <message>
        <source>Save the frames of the chosen recording</source>
        <translation>Zapisz ramki wybranego nagrania</translation>
    </message>
    <message>
        <source>Sensor 1, whole recording…</source>
        <translation>Czujnik 1, całe nagranie…</translation>
    </message>
    <message>
        <source>Sensor 1, shown stretch…</source>
        <translation>Czujnik 1, widoczny fragment…</translation>
    </message>
    <message>
        <source>Sensor 2, whole recording…</source>
        <translation>Czujnik 2, całe nagranie…</translation>
    </message>
    <message>
        <source>Sensor 2, shown stretch…</source>
        <translation>Czujnik 2, widoczny fragment…</translation>
    </message>
    <message>
        <source>Problems of the chosen recording</source>
        <translation>Problemy wybranego nagrania</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>Odległość</translation>
    </message>
    <message>
        <source>Distance trace of the chosen recording</source>
        <translation>Wykres odległości wybranego nagrania</translation>
    </message>
    <message>
        <source>Wheel or +/− zoom, a drag with the right button zooms to its stretch, a drag or the arrow keys pan, Home shows the whole recording.</source>
        <translation>Kółko lub +/− przybliża, przeciągnięcie prawym przyciskiem przybliża zaznaczony fragment, przeciągnięcie lub strzałki przesuwają, Home pokazuje całe nagranie.</translation>
    </message>
    <message>
        <source>Drops</source>
        <translation>Spadki</translation>
    </message>
    <message>
        <source>Sensitivity: %1 mm</source>
        <translation>Próg czułości: %1 mm</translation>
    </message>
    <message>
        <source>Sensitivity to count again with</source>
        <translation>Próg czułości ponownego liczenia</translation>
    </message>
    <message>
        <source>Count sensor 1</source>
        <translation>Licz spadki czujnika 1</translation>
    </message>
    <message>
        <source>Count sensor 2</source>
        <translation>Licz spadki czujnika 2</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Policz</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Counting progress</source>
        <translation>Postęp liczenia</translation>
    </message>
    <message>
        <source>Count status</source>
        <translation>Stan liczenia</translation>
    </message>
    <message>
        <source>Sensor 1</source>
        <translation>Czujnik 1</translation>
    </message>
    <message>
        <source>Sensor 2</source>
        <translation>Czujnik 2</translation>
    </message>
    <message>
        <source>Sensor 1 interval statistics</source>
        <translation>Czujnik 1: statystyka odstępów</translation>
    </message>
    <message>
        <source>Sensor 2 interval statistics</source>
        <translation>Czujnik 2: statystyka odstępów</translation>
    </message>
    <message>
        <source>Sensor 1 interval histogram</source>
        <translation>Czujnik 1: histogram odstępów</translation>
    </message>
    <message>
        <source>Sensor 2 interval histogram</source>
        <translation>Czujnik 2: histogram odstępów</translation>
    </message>
    <message>
        <source>Drops counted again</source>
        <translation>Spadki policzone ponownie</translation>
    </message>
    <message>
        <source>Save Intervals</source>
        <translation>Zapisz wynik</translation>
    </message>
    <message>
        <source>Save Interval Table</source>
        <translation>Zapisz tabelę odstępów</translation>
    </message>
    <message>
        <source>Save every interval as a plain table</source>
        <translation>Zapisz wszystkie odstępy jako zwykłą tabelę</translation>
    </message>
    <message>
        <source>Rename Recording</source>
        <translation>Zmiana nazwy nagrania</translation>
    </message>
    <message>
        <source>Name of the recording:</source>
        <translation>Nazwa nagrania:</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Błąd</translation>
    </message>
    <message>
        <source>Cannot rename the recording:
%1</source>
        <translation>Nie można zmienić nazwy nagrania:
%1</translation>
    </message>
    <message>
        <source>Delete Recording</source>
        <translation>Usuwanie nagrania</translation>
    </message>
    <message>
        <source>Delete the recording %1 of %2?
It cannot be brought back.</source>
        <translation>Usunąć nagranie %1 z %2?
Nie będzie można go przywrócić.</translation>
    </message>
    <message>
        <source>Cannot delete the recording:
%1</source>
        <translation>Nie można usunąć nagrania:
%1</translation>
    </message>
    <message>
        <source>Count cancelled</source>
        <translation>Liczenie anulowane</translation>
    </message>
    <message>
        <source>Counting…</source>
        <translation>Liczenie…</translation>
    </message>
    <message>
        <source>Frames: %1 · Length: %2 · Sensitivity: %3 mm</source>
        <translation>Ramki: %1 · Długość: %2 · Próg czułości: %3 mm</translation>
    </message>
    <message>
        <source>Drops: %1</source>
        <translation>Spadki: %1</translation>
    </message>
    <message>
        <source>Drops: –</source>
        <translation>Spadki: –</translation>
    </message>
    <message>
        <source>Sensor %1 drops counted again: %2</source>
        <translation>Czujnik %1, spadki policzone ponownie: %2</translation>
    </message>
    <message>
        <source>Sensor %1 drops: not counted</source>
        <translation>Czujnik %1, spadki: niepoliczone</translation>
    </message>
    <message>
        <source>Intervals: 0</source>
        <translation>Odstępy: 0</translation>
    </message>
    <message>
        <source>Intervals: %1
Mean: %2 ms · Median: %3 ms
Standard deviation: %4 ms
Minimum: %5 ms · Maximum: %6 ms</source>
        <translation>Odstępy: %1
Średnia: %2 ms · Mediana: %3 ms
Odchylenie standardowe: %4 ms
Minimum: %5 ms · Maksimum: %6 ms</translation>
    </message>
    <message>
        <source>Save Frames of Sensor %1</source>
        <translation>Zapisz ramki czujnika %1</translation>
    </message>
    <message>
        <source>CSV Files (*.csv)</source>
        <translation>Pliki CSV (*.csv)</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Plik istnieje</translation>
    </message>
    <message>
        <source>The file %1 already exists.
Do you want to replace it?</source>
        <translation>Plik %1 już istnieje.
Czy chcesz go zastąpić?</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Nie można zapisać pliku %1:
%2.</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Sukces</translation>
    </message>
    <message>
        <source>Frames have been saved to %1</source>
        <translation>Ramki zostały zapisane do %1</translation>
    </message>
    <message>
        <source>Intervals have been saved to %1</source>
        <translation>Odstępy zostały zapisane do %1</translation>
    </message>
</context>
</TS>
