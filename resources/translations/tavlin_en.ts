<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutUsDialog</name>
    <message>
        <source>About Us</source>
        <translation>About Us</translation>
    </message>
    <message>
        <source>The program was written by: </source>
        <translation>The program was written by: </translation>
    </message>
    <message>
        <source>The Tavlin contributors
</source>
        <translation>The Tavlin contributors
</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>The program began as a student project in a measurement-systems course, carried out under academic supervision.</source>
        <translation>The program began as a student project in a measurement-systems course, carried out under academic supervision.</translation>
    </message>
    <message>
        <source>Funding banner</source>
        <translation>Funding banner</translation>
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
        <translation>Port settings</translation>
    </message>
    <message>
        <source>Graph</source>
        <translation>Graph</translation>
    </message>
    <message>
        <source>Start measurement</source>
        <translation>Start measurement</translation>
    </message>
    <message>
        <source>Stop measurement</source>
        <translation>Stop measurement</translation>
    </message>
    <message>
        <source>Save data to file</source>
        <translation>Save data to file</translation>
    </message>
    <message>
        <source>About us</source>
        <translation>About us</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Polish</source>
        <translation>Polish</translation>
    </message>
    <message>
        <source>Language Changed</source>
        <translation>Language Changed</translation>
    </message>
    <message>
        <source>Please restart the application for the language change to take effect.</source>
        <translation>Please restart the application for the language change to take effect.</translation>
    </message>
    <message>
        <source>Which sensor&apos;s data do you want to save?</source>
        <translation>Which sensor&apos;s data do you want to save?</translation>
    </message>
    <message>
        <source>Sensor 1</source>
        <translation>Sensor 1</translation>
    </message>
    <message>
        <source>Sensor 2</source>
        <translation>Sensor 2</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Recordings</source>
        <translation>Recordings</translation>
    </message>
</context>
<context>
    <name>DebugWindow</name>
    <message>
        <source>DEBUG MENU</source>
        <translation>DEBUG MENU</translation>
    </message>
    <message>
        <source>Global Time</source>
        <translation>Global Time</translation>
    </message>
    <message>
        <source>Raw Data - Sensor 1</source>
        <translation>Raw Data - Sensor 1</translation>
    </message>
    <message>
        <source>Raw Data - Sensor 2</source>
        <translation>Raw Data - Sensor 2</translation>
    </message>
    <message>
        <source>Sensor 1 Data Stream</source>
        <translation>Sensor 1 Data Stream</translation>
    </message>
    <message>
        <source>Sensor 2 Data Stream</source>
        <translation>Sensor 2 Data Stream</translation>
    </message>
    <message>
        <source>Global time: %1</source>
        <translation>Global time: %1</translation>
    </message>
</context>
<context>
    <name>DropRecount</name>
    <message>
        <source>Cannot open %1:
%2.</source>
        <translation>Cannot open %1:
%2.</translation>
    </message>
    <message>
        <source>%1 is empty: it holds no recording.</source>
        <translation>%1 is empty: it holds no recording.</translation>
    </message>
    <message>
        <source>%1 ends within its header: the recording was cut off before it began.</source>
        <translation>%1 ends within its header: the recording was cut off before it began.</translation>
    </message>
    <message>
        <source>%1 is not a session file.</source>
        <translation>%1 is not a session file.</translation>
    </message>
    <message>
        <source>%1 is a session file of version %2, which this version of the program cannot read.</source>
        <translation>%1 is a session file of version %2, which this version of the program cannot read.</translation>
    </message>
    <message>
        <source>The header of %1 is damaged: the file cannot be read.</source>
        <translation>The header of %1 is damaged: the file cannot be read.</translation>
    </message>
    <message>
        <source>Damaged parts of %1 (%2 bytes) were skipped: the drops were counted in the rest.</source>
        <translation>Damaged parts of %1 (%2 bytes) were skipped: the drops were counted in the rest.</translation>
    </message>
    <message>
        <source>%1 ends in an unfinished block (%2 bytes), as a recording still being written or cut off does: it was left out.</source>
        <translation>%1 ends in an unfinished block (%2 bytes), as a recording still being written or cut off does: it was left out.</translation>
    </message>
</context>
<context>
    <name>GraphWindow</name>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Distance chart</source>
        <translation>Distance chart</translation>
    </message>
    <message>
        <source>Latest readings: %1</source>
        <translation>Latest readings: %1</translation>
    </message>
    <message>
        <source>sensor 1 %1 mm</source>
        <translation>sensor 1 %1 mm</translation>
    </message>
    <message>
        <source>sensor 2 %1 mm</source>
        <translation>sensor 2 %1 mm</translation>
    </message>
    <message>
        <source>No readings plotted yet</source>
        <translation>No readings plotted yet</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Clear Graph</source>
        <translation>Clear Graph</translation>
    </message>
    <message>
        <source>Time (min:ms)</source>
        <translation>Time (min:ms)</translation>
    </message>
    <message>
        <source>Recording period [ms]:</source>
        <translation>Recording period [ms]:</translation>
    </message>
    <message>
        <source>Set Y</source>
        <translation>Set Y</translation>
    </message>
    <message>
        <source>Y axis range:</source>
        <translation>Y axis range:</translation>
    </message>
    <message>
        <source>Auto-scroll X axis</source>
        <translation>Auto-scroll X axis</translation>
    </message>
    <message>
        <source>Points limit:</source>
        <translation>Points limit:</translation>
    </message>
    <message>
        <source>Smooth Graph</source>
        <translation>Smooth Graph</translation>
    </message>
    <message>
        <source>Smoothing:</source>
        <translation>Smoothing:</translation>
    </message>
    <message>
        <source>Line thickness 1:</source>
        <translation>Line thickness 1:</translation>
    </message>
    <message>
        <source>Line thickness 2:</source>
        <translation>Line thickness 2:</translation>
    </message>
    <message>
        <source>Use Relative Time</source>
        <translation>Use Relative Time</translation>
    </message>
    <message>
        <source>Show Series 1</source>
        <translation>Show Series 1</translation>
    </message>
    <message>
        <source>Show Series 2</source>
        <translation>Show Series 2</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>VORA</source>
        <translation>VORA</translation>
    </message>
    <message>
        <source>Port settings</source>
        <translation>Port settings</translation>
    </message>
    <message>
        <source>Show Graph</source>
        <translation>Show Graph</translation>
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
        <translation>Save data 1</translation>
    </message>
    <message>
        <source>Save data 2</source>
        <translation>Save data 2</translation>
    </message>
    <message>
        <source>Clear Graph</source>
        <translation>Clear Graph</translation>
    </message>
    <message>
        <source>Sensor 1</source>
        <translation>Sensor 1</translation>
    </message>
    <message>
        <source>Sensor 2</source>
        <translation>Sensor 2</translation>
    </message>
    <message>
        <source>Distance:</source>
        <translation>Distance:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Time:</translation>
    </message>
    <message>
        <source>Always on Top</source>
        <translation>Always on Top</translation>
    </message>
    <message>
        <source>Failed to open port %1: %2</source>
        <translation>Failed to open port %1: %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Save Data</source>
        <translation>Save Data</translation>
    </message>
    <message>
        <source>CSV Files (*.csv)</source>
        <translation>CSV Files (*.csv)</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>Data has been saved to %1</source>
        <translation>Data has been saved to %1</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Port %1 lost: %2 – reconnecting…</source>
        <translation>Port %1 lost: %2 – reconnecting…</translation>
    </message>
    <message>
        <source>Port %1 reconnected</source>
        <translation>Port %1 reconnected</translation>
    </message>
    <message>
        <source>Sensor 1 distance, mm</source>
        <translation>Sensor 1 distance, mm</translation>
    </message>
    <message>
        <source>Sensor 1 time, min:s.ms</source>
        <translation>Sensor 1 time, min:s.ms</translation>
    </message>
    <message>
        <source>Sensor 2 distance, mm</source>
        <translation>Sensor 2 distance, mm</translation>
    </message>
    <message>
        <source>Sensor 2 time, min:s.ms</source>
        <translation>Sensor 2 time, min:s.ms</translation>
    </message>
    <message>
        <source>Funding banner</source>
        <translation>Funding banner</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>cannot make the folder %1</translation>
    </message>
    <message>
        <source>Recording stopped: %1. The measurement goes on; its frames are kept in memory.</source>
        <translation>Recording stopped: %1. The measurement goes on; its frames are kept in memory.</translation>
    </message>
    <message>
        <source>Frames recovered: %1. &quot;Save data&quot; exports them.</source>
        <translation>Frames recovered: %1. &quot;Save data&quot; exports them.</translation>
    </message>
    <message>
        <source>Sensor 1 distance</source>
        <translation>Sensor 1 distance</translation>
    </message>
    <message>
        <source>Sensor 1 time</source>
        <translation>Sensor 1 time</translation>
    </message>
    <message>
        <source>Sensor 2 distance</source>
        <translation>Sensor 2 distance</translation>
    </message>
    <message>
        <source>Sensor 2 time</source>
        <translation>Sensor 2 time</translation>
    </message>
</context>
<context>
    <name>PortSettings</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Baud rate</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Data bits</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>Stop bits</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Odd</translation>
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
        <translation>Flow control</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>Hardware</translation>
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
        <translation>Setup</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>No serial ports detected</source>
        <translation>No serial ports detected</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/A</translation>
    </message>
    <message>
        <source>Connected serial ports</source>
        <translation>Connected serial ports</translation>
    </message>
</context>
<context>
    <name>RecordingCatalog</name>
    <message>
        <source>%1 is gone: it cannot be named.</source>
        <translation>%1 is gone: it cannot be named.</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Cannot write file %1:
%2.</translation>
    </message>
    <message>
        <source>%1 is being recorded now: it cannot be deleted.</source>
        <translation>%1 is being recorded now: it cannot be deleted.</translation>
    </message>
    <message>
        <source>Cannot delete %1:
%2.</source>
        <translation>Cannot delete %1:
%2.</translation>
    </message>
    <message>
        <source>Cannot open %1:
%2.</source>
        <translation>Cannot open %1:
%2.</translation>
    </message>
    <message>
        <source>%1 is empty: it holds no recording.</source>
        <translation>%1 is empty: it holds no recording.</translation>
    </message>
    <message>
        <source>%1 ends within its header: the recording was cut off before it began.</source>
        <translation>%1 ends within its header: the recording was cut off before it began.</translation>
    </message>
    <message>
        <source>%1 is not a session file.</source>
        <translation>%1 is not a session file.</translation>
    </message>
    <message>
        <source>%1 is a session file of version %2, which this version of the program cannot read.</source>
        <translation>%1 is a session file of version %2, which this version of the program cannot read.</translation>
    </message>
    <message>
        <source>The header of %1 is damaged: the file cannot be read.</source>
        <translation>The header of %1 is damaged: the file cannot be read.</translation>
    </message>
    <message>
        <source>%1 is damaged at byte %2 (%3 bytes): that part was skipped.</source>
        <translation>%1 is damaged at byte %2 (%3 bytes): that part was skipped.</translation>
    </message>
    <message>
        <source>%1 ends in an unfinished block at byte %2 (%3 bytes), as a recording cut off does: it was left out.</source>
        <translation>%1 ends in an unfinished block at byte %2 (%3 bytes), as a recording cut off does: it was left out.</translation>
    </message>
</context>
<context>
    <name>RecordingTool</name>
    <message>
        <source>Try "%1 --help".</source>
        <translation>Try "%1 --help".</translation>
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
        <translation>Usage: %1 [--folder DIR] [--language en|pl] COMMAND [OPTIONS]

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
</translation>
    </message>
    <message>
        <source>Unknown option: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>The option --%1 needs a value.</source>
        <translation>The option --%1 needs a value.</translation>
    </message>
    <message>
        <source>The option --%1 takes no value.</source>
        <translation>The option --%1 takes no value.</translation>
    </message>
    <message>
        <source>Unknown language: %1 (en or pl)</source>
        <translation>Unknown language: %1 (en or pl)</translation>
    </message>
    <message>
        <source>The sensor is 1 or 2, not %1.</source>
        <translation>The sensor is 1 or 2, not %1.</translation>
    </message>
    <message>
        <source>--%1 takes milliseconds from the start, a whole number, not %2.</source>
        <translation>--%1 takes milliseconds from the start, a whole number, not %2.</translation>
    </message>
    <message>
        <source>The sensitivity is a whole number of millimetres from 1 to 100, not %1.</source>
        <translation>The sensitivity is a whole number of millimetres from 1 to 100, not %1.</translation>
    </message>
    <message>
        <source>The format is report or table, not %1.</source>
        <translation>The format is report or table, not %1.</translation>
    </message>
    <message>
        <source>No command given.</source>
        <translation>No command given.</translation>
    </message>
    <message>
        <source>Unknown command: %1</source>
        <translation>Unknown command: %1</translation>
    </message>
    <message>
        <source>The option --%1 does not go with %2.</source>
        <translation>The option --%1 does not go with %2.</translation>
    </message>
    <message>
        <source>%1 needs a recording.</source>
        <translation>%1 needs a recording.</translation>
    </message>
    <message>
        <source>Too many arguments: %1</source>
        <translation>Too many arguments: %1</translation>
    </message>
    <message>
        <source>--from must come before --to.</source>
        <translation>--from must come before --to.</translation>
    </message>
    <message>
        <source>Cannot write to the standard output.</source>
        <translation>Cannot write to the standard output.</translation>
    </message>
    <message>
        <source>There is no recording number %1 in %2.</source>
        <translation>There is no recording number %1 in %2.</translation>
    </message>
    <message>
        <source>No such recording: %1</source>
        <translation>No such recording: %1</translation>
    </message>
    <message>
        <source>#	Started	Duration	Frames 1	Frames 2	State	Size (bytes)	Name	File</source>
        <translation>#	Started	Duration	Frames 1	Frames 2	State	Size (bytes)	Name	File</translation>
    </message>
    <message>
        <source>unreadable</source>
        <translation>unreadable</translation>
    </message>
    <message>
        <source>recording</source>
        <translation>recording</translation>
    </message>
    <message>
        <source>recovered</source>
        <translation>recovered</translation>
    </message>
    <message>
        <source>ended cleanly</source>
        <translation>ended cleanly</translation>
    </message>
    <message>
        <source>unfinished</source>
        <translation>unfinished</translation>
    </message>
    <message>
        <source>%1, damaged</source>
        <translation>%1, damaged</translation>
    </message>
    <message>
        <source>not yet: being recorded</source>
        <translation>not yet: being recorded</translation>
    </message>
    <message>
        <source>by recovery after the program stopped unexpectedly</source>
        <translation>by recovery after the program stopped unexpectedly</translation>
    </message>
    <message>
        <source>cleanly</source>
        <translation>cleanly</translation>
    </message>
    <message>
        <source>no: the recording was cut off</source>
        <translation>no: the recording was cut off</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>Name: %1</source>
        <translation>Name: %1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>Started: %1</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>Duration: %1</translation>
    </message>
    <message>
        <source>Frames, sensor 1: %1</source>
        <translation>Frames, sensor 1: %1</translation>
    </message>
    <message>
        <source>Frames, sensor 2: %1</source>
        <translation>Frames, sensor 2: %1</translation>
    </message>
    <message>
        <source>Ended: %1</source>
        <translation>Ended: %1</translation>
    </message>
    <message>
        <source>Size: %1 bytes</source>
        <translation>Size: %1 bytes</translation>
    </message>
    <message>
        <source>Damage: none</source>
        <translation>Damage: none</translation>
    </message>
    <message>
        <source>damaged blocks</source>
        <translation>damaged blocks</translation>
    </message>
    <message>
        <source>unfinished block at the end</source>
        <translation>unfinished block at the end</translation>
    </message>
    <message>
        <source>Damage: bytes %1 to %2 (%3 bytes), %4</source>
        <translation>Damage: bytes %1 to %2 (%3 bytes), %4</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Cannot write file %1:
%2.</translation>
    </message>
</context>
<context>
    <name>StoppersWindow</name>
    <message>
        <source>Interval table for analysis (*.csv)</source>
        <translation>Interval table for analysis (*.csv)</translation>
    </message>
    <message>
        <source>Sensitivity: %1 mm</source>
        <translation>Treshold: %1 mm</translation>
    </message>
    <message>
        <source>Drops: %1</source>
        <translation>Drops: %1</translation>
    </message>
    <message>
        <source>CSV Files (*.csv)</source>
        <translation>CSV Files (*.csv)</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Cannot write file %1:
%2.</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>The file %1 already exists.
Do you want to replace it?</source>
        <translation>The file %1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>Sensor 1 drops: %1</source>
        <translation>Sensor 1 drops: %1</translation>
    </message>
    <message>
        <source>Sensor 2 drops: %1</source>
        <translation>Sensor 2 drops: %1</translation>
    </message>
    <message>
        <source>Sensor 1 stopwatch</source>
        <translation>Sensor 1 stopwatch</translation>
    </message>
    <message>
        <source>Save sensor 1 intervals</source>
        <translation>Save sensor 1 intervals</translation>
    </message>
    <message>
        <source>Save sensor 2 intervals</source>
        <translation>Save sensor 2 intervals</translation>
    </message>
    <message>
        <source>Sensor 2 stopwatch</source>
        <translation>Sensor 2 stopwatch</translation>
    </message>
    <message>
        <source>Sensor 1 drop intervals</source>
        <translation>Sensor 1 drop intervals</translation>
    </message>
    <message>
        <source>Sensor 2 drop intervals</source>
        <translation>Sensor 2 drop intervals</translation>
    </message>
    <message>
        <source>Count Drops Again…</source>
        <translation>Count Drops Again…</translation>
    </message>
</context>
<context>
    <name>SessionRecovery</name>
    <message>
        <source>Recover measurement</source>
        <translation>Recover measurement</translation>
    </message>
    <message>
        <source>The last measurement ended unexpectedly: %1 frames from %2. Recover it?</source>
        <translation>The last measurement ended unexpectedly: %1 frames from %2. Recover it?</translation>
    </message>
    <message>
        <source>The file is no recording this program can read.</source>
        <translation>The file is no recording this program can read.</translation>
    </message>
    <message>
        <source>The measurement cannot be recovered: %1</source>
        <translation>The measurement cannot be recovered: %1</translation>
    </message>
    <message>
        <source>Parts of the recording were damaged and have been left out; %1 frames were recovered.</source>
        <translation>Parts of the recording were damaged and have been left out; %1 frames were recovered.</translation>
    </message>
</context>
<context>
    <name>SessionWriter</name>
    <message>
        <source>Writing to the disk fell behind</source>
        <translation>Writing to the disk fell behind</translation>
    </message>
    <message>
        <source>Cannot lock %1</source>
        <translation>Cannot lock %1</translation>
    </message>
    <message>
        <source>Cannot compress the recording</source>
        <translation>Cannot compress the recording</translation>
    </message>
</context>
<context>
    <name>TraceView</name>
    <message>
        <source>Reading the recording…</source>
        <translation>Reading the recording…</translation>
    </message>
    <message>
        <source>No recording chosen</source>
        <translation>No recording chosen</translation>
    </message>
    <message>
        <source>No frames</source>
        <translation>No frames</translation>
    </message>
    <message>
        <source>S%1</source>
        <translation>S%1</translation>
    </message>
</context>
<context>
    <name>IntervalHistogramView</name>
    <message>
        <source>No intervals</source>
        <translation>No intervals</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Most in a bin: %1</source>
        <translation>Most in a bin: %1</translation>
    </message>
</context>
<context>
    <name>DropTableModel</name>
    <message>
        <source>Sensor</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Drop time</source>
        <translation>Drop time</translation>
    </message>
    <message>
        <source>Interval [ms]</source>
        <translation>Interval [ms]</translation>
    </message>
    <message>
        <source>Drop [mm]</source>
        <translation>Drop [mm]</translation>
    </message>
</context>
<context>
    <name>RecordingsWindow</name>
    <message>
        <source>Save sensor 1 intervals counted again</source>
        <translation>Save sensor 1 intervals counted again</translation>
    </message>
    <message>
        <source>Save sensor 2 intervals counted again</source>
        <translation>Save sensor 2 intervals counted again</translation>
    </message>
    <message>
        <source>Corner of the drop table</source>
        <translation>Corner of the drop table</translation>
    </message>
    <message>
        <source>Recordings</source>
        <translation>Recordings</translation>
    </message>
    <message>
        <source>Recordings, newest first</source>
        <translation>Recordings, newest first</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Frames 1</source>
        <translation>Frames 1</translation>
    </message>
    <message>
        <source>Frames 2</source>
        <translation>Frames 2</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Unreadable</source>
        <translation>Unreadable</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Recovered</source>
        <translation>Recovered</translation>
    </message>
    <message>
        <source>Ended cleanly</source>
        <translation>Ended cleanly</translation>
    </message>
    <message>
        <source>Not ended</source>
        <translation>Not ended</translation>
    </message>
    <message>
        <source>%1, damaged</source>
        <translation>%1, damaged</translation>
    </message>
    <message>
        <source>Rename…</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation>Delete…</translation>
    </message>
    <message>
        <source>Save Frames</source>
        <translation>Save Frames</translation>
    </message>
    <message>
        <source>Save the frames of the chosen recording</source>
        <translation>Save the frames of the chosen recording</translation>
    </message>
    <message>
        <source>Sensor 1, whole recording…</source>
        <translation>Sensor 1, whole recording…</translation>
    </message>
    <message>
        <source>Sensor 1, shown stretch…</source>
        <translation>Sensor 1, shown stretch…</translation>
    </message>
    <message>
        <source>Sensor 2, whole recording…</source>
        <translation>Sensor 2, whole recording…</translation>
    </message>
    <message>
        <source>Sensor 2, shown stretch…</source>
        <translation>Sensor 2, shown stretch…</translation>
    </message>
    <message>
        <source>Problems of the chosen recording</source>
        <translation>Problems of the chosen recording</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>Distance trace of the chosen recording</source>
        <translation>Distance trace of the chosen recording</translation>
    </message>
    <message>
        <source>Wheel or +/− zoom, a drag with the right button zooms to its stretch, a drag or the arrow keys pan, Home shows the whole recording.</source>
        <translation>Wheel or +/− zoom, a drag with the right button zooms to its stretch, a drag or the arrow keys pan, Home shows the whole recording.</translation>
    </message>
    <message>
        <source>Drops</source>
        <translation>Drops</translation>
    </message>
    <message>
        <source>Sensitivity: %1 mm</source>
        <translation>Sensitivity: %1 mm</translation>
    </message>
    <message>
        <source>Sensitivity to count again with</source>
        <translation>Sensitivity to count again with</translation>
    </message>
    <message>
        <source>Count sensor 1</source>
        <translation>Count sensor 1</translation>
    </message>
    <message>
        <source>Count sensor 2</source>
        <translation>Count sensor 2</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Counting progress</source>
        <translation>Counting progress</translation>
    </message>
    <message>
        <source>Count status</source>
        <translation>Count status</translation>
    </message>
    <message>
        <source>Sensor 1</source>
        <translation>Sensor 1</translation>
    </message>
    <message>
        <source>Sensor 2</source>
        <translation>Sensor 2</translation>
    </message>
    <message>
        <source>Sensor 1 interval statistics</source>
        <translation>Sensor 1 interval statistics</translation>
    </message>
    <message>
        <source>Sensor 2 interval statistics</source>
        <translation>Sensor 2 interval statistics</translation>
    </message>
    <message>
        <source>Sensor 1 interval histogram</source>
        <translation>Sensor 1 interval histogram</translation>
    </message>
    <message>
        <source>Sensor 2 interval histogram</source>
        <translation>Sensor 2 interval histogram</translation>
    </message>
    <message>
        <source>Drops counted again</source>
        <translation>Drops counted again</translation>
    </message>
    <message>
        <source>Save Intervals</source>
        <translation>Save Intervals</translation>
    </message>
    <message>
        <source>Save Interval Table</source>
        <translation>Save Interval Table</translation>
    </message>
    <message>
        <source>Save every interval as a plain table</source>
        <translation>Save every interval as a plain table</translation>
    </message>
    <message>
        <source>Rename Recording</source>
        <translation>Rename Recording</translation>
    </message>
    <message>
        <source>Name of the recording:</source>
        <translation>Name of the recording:</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Cannot rename the recording:
%1</source>
        <translation>Cannot rename the recording:
%1</translation>
    </message>
    <message>
        <source>Delete Recording</source>
        <translation>Delete Recording</translation>
    </message>
    <message>
        <source>Delete the recording %1 of %2?
It cannot be brought back.</source>
        <translation>Delete the recording %1 of %2?
It cannot be brought back.</translation>
    </message>
    <message>
        <source>Cannot delete the recording:
%1</source>
        <translation>Cannot delete the recording:
%1</translation>
    </message>
    <message>
        <source>Count cancelled</source>
        <translation>Count cancelled</translation>
    </message>
    <message>
        <source>Counting…</source>
        <translation>Counting…</translation>
    </message>
    <message>
        <source>Frames: %1 · Length: %2 · Sensitivity: %3 mm</source>
        <translation>Frames: %1 · Length: %2 · Sensitivity: %3 mm</translation>
    </message>
    <message>
        <source>Drops: %1</source>
        <translation>Drops: %1</translation>
    </message>
    <message>
        <source>Drops: –</source>
        <translation>Drops: –</translation>
    </message>
    <message>
        <source>Sensor %1 drops counted again: %2</source>
        <translation>Sensor %1 drops counted again: %2</translation>
    </message>
    <message>
        <source>Sensor %1 drops: not counted</source>
        <translation>Sensor %1 drops: not counted</translation>
    </message>
    <message>
        <source>Intervals: 0</source>
        <translation>Intervals: 0</translation>
    </message>
    <message>
        <source>Intervals: %1
Mean: %2 ms · Median: %3 ms
Standard deviation: %4 ms
Minimum: %5 ms · Maximum: %6 ms</source>
        <translation>Intervals: %1
Mean: %2 ms · Median: %3 ms
Standard deviation: %4 ms
Minimum: %5 ms · Maximum: %6 ms</translation>
    </message>
    <message>
        <source>Save Frames of Sensor %1</source>
        <translation>Save Frames of Sensor %1</translation>
    </message>
    <message>
        <source>CSV Files (*.csv)</source>
        <translation>CSV Files (*.csv)</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>The file %1 already exists.
Do you want to replace it?</source>
        <translation>The file %1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Cannot write file %1:
%2.</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Frames have been saved to %1</source>
        <translation>Frames have been saved to %1</translation>
    </message>
    <message>
        <source>Intervals have been saved to %1</source>
        <translation>Intervals have been saved to %1</translation>
    </message>
</context>
</TS>
