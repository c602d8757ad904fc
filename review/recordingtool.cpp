/*
 * Implements the command-line tool. run parses the arguments into Options, checking each against
 * optionSpecs for its name and value, and after the loop for the command it goes with; it then
 * dispatches to list, show, frames or intervals. The commands find their file through locate, send
 * output through write, and send messages through say to the error stream. write latches the first
 * failure in outputFailed, so every later write does nothing. Each command returns an ExitCode,
 * which run replaces with OutputFailed when any output failed.
 */
#include "review/recordingtool.h"

#include "common/textfilewriter.h"
#include "drops/droprecount.h"
#include "drops/durationformat.h"
#include "drops/intervalreport.h"
#include "rawview/framecsv.h"
#include "review/intervaltable.h"
#include "review/recordingexport.h"

#include <QDateTime>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>

#include <optional>

struct RecordingTool::Options
{
    // Used by list and by locate for names and numbers; --folder replaces it.
    QString folder = SessionFolder::defaultPath();
    QString command;
    QStringList operands;
    // Options given, by name, for the check that they go with the command.
    QStringList given;
    // Left empty until given, so each command picks its own default; for example, intervals uses 0
    // for the table and 1 for the report.
    std::optional<int> sensor;
    std::optional<qint64> fromMs;
    std::optional<qint64> toMs;
    qint32 sensitivity = DropDetector::defaultSensitivity;
    bool table = false;
    // Empty means standard output; --output - is stored empty too.
    QString output;
    bool help = false;
    bool version = false;
};

namespace {

const QString programName = QStringLiteral("tavlin-recordings");

// Options that take a value, and the commands each goes with (empty: all).
struct OptionSpec
{
    QString name;
    bool takesValue;
    QStringList commands;
};

const std::vector<OptionSpec> &optionSpecs()
{
    // Lists every option run accepts, matched by name without the leading dashes and without any
    // =value.
    static const std::vector<OptionSpec> specs{
        {QStringLiteral("folder"), true, {}},
        {QStringLiteral("language"), true, {}},
        {QStringLiteral("help"), false, {}},
        {QStringLiteral("version"), false, {}},
        {QStringLiteral("sensor"), true, {QStringLiteral("frames"), QStringLiteral("intervals")}},
        {QStringLiteral("output"), true, {QStringLiteral("frames"), QStringLiteral("intervals")}},
        {QStringLiteral("from"), true, {QStringLiteral("frames")}},
        {QStringLiteral("to"), true, {QStringLiteral("frames")}},
        {QStringLiteral("sensitivity"), true, {QStringLiteral("intervals")}},
        {QStringLiteral("format"), true, {QStringLiteral("intervals")}},
    };
    return specs;
}

const OptionSpec *specOf(const QString &name)
{
    for (const OptionSpec &spec : optionSpecs()) {
        if (spec.name == name)
            return &spec;
    }
    return nullptr;
}

// A whole number of digits only, within [low, high].
std::optional<qint64> wholeNumber(const QString &text, qint64 low, qint64 high)
{
    // Eighteen digits at most keep toLongLong within qint64, whose largest value has 19 digits. An
    // empty text, a sign, a space or any other character is refused.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const qint64 value = text.toLongLong();
    // For example, with the range 1 to 2, "007" gives 7 and is refused, while "2" gives 2.
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

QString timeText(const QDateTime &time)
{
    // The C locale keeps the date digits the same whatever language is chosen, and an invalid time
    // shows as a dash.
    return time.isValid() ? QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("-");
}

} // namespace

RecordingTool::RecordingTool(QIODevice *output, QIODevice *errors, const QString &programVersion)
    : out(output)
    , err(errors)
    , version(programVersion)
{
}

QStringList RecordingTool::languages()
{
    return {QStringLiteral("en"), QStringLiteral("pl")};
}

QString RecordingTool::languageOption(const QStringList &arguments)
{
    // The last --language wins, and scanning stops at --. mid(11) skips the eleven characters of
    // "--language=". A --language at the very end is ignored here; run reports it as missing its
    // value.
    QString value;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--language") && i + 1 < arguments.size())
            value = arguments[++i];
        else if (argument.startsWith(QLatin1String("--language=")))
            value = argument.mid(11);
    }
    return value;
}

void RecordingTool::say(const QString &message)
{
    err->write((programName + QStringLiteral(": ") + message + u'\n').toUtf8());
}

bool RecordingTool::write(QStringView text)
{
    // After the first short or failed write, every later write is refused, so one failure ends an
    // export early and run reports OutputFailed once.
    if (outputFailed)
        return false;
    const QByteArray bytes = text.toUtf8();
    outputFailed = out->write(bytes) != bytes.size();
    return !outputFailed;
}

int RecordingTool::usageError(const QString &message)
{
    say(message);
    say(tr("Try \"%1 --help\".").arg(programName));
    return Usage;
}

int RecordingTool::unreadable(SessionReader::Status status, const QString &problem)
{
    say(problem);
    // Ok arrives here for a file that opened but holds damage, so it maps to Damaged like the
    // header faults. The return after the switch covers a value outside the listed cases.
    switch (status) {
    case SessionReader::Status::Ok:
        return Damaged;
    case SessionReader::Status::CannotOpen:
        return NotFound;
    case SessionReader::Status::NotASession:
    case SessionReader::Status::OtherVersion:
        return Foreign;
    case SessionReader::Status::Empty:
    case SessionReader::Status::TornHeader:
    case SessionReader::Status::CorruptHeader:
        return Damaged;
    }
    return Damaged;
}

QString RecordingTool::help() const
{
    return tr("Usage: %1 [--folder DIR] [--language en|pl] COMMAND [OPTIONS]\n"
              "\n"
              "Lists the recorded measurements of Tavlin and exports them.\n"
              "\n"
              "Commands:\n"
              "  list                     the recordings, newest first, one per line, fields\n"
              "                           separated by tabs\n"
              "  show RECORDING           a recording's summary, every block checked for damage\n"
              "  frames RECORDING         the frames of a sensor, as \"Save data\" writes them\n"
              "      --sensor 1|2           the sensor (1)\n"
              "      --from MS, --to MS     only frames that arrived from MS (included) to MS\n"
              "                             (excluded) milliseconds after the start\n"
              "  intervals RECORDING      the drops counted again, and the intervals between them\n"
              "      --sensitivity MM       the least drop in millimetres, 1 to 100 (50)\n"
              "      --format report|table  \"Save Intervals\" report of one sensor (report), or\n"
              "                             the plain table for analysis\n"
              "      --sensor 1|2           the sensor (report: 1; table: both)\n"
              "  --output FILE            writes to FILE (replaced only when whole) instead of\n"
              "                           standard output\n"
              "\n"
              "RECORDING is a session file, its name in the folder or its number in \"list\"\n"
              "(1 is the newest). The folder: %2\n"
              "\n"
              "Exit status: 0 done; 1 the output could not be written; 2 wrong command line;\n"
              "3 no such recording, or it cannot be opened; 4 the file is damaged (what could\n"
              "be read was written); 5 not a session file, or of a version this program\n"
              "cannot read.\n")
        .arg(programName, QDir::toNativeSeparators(SessionFolder::defaultPath()));
}

int RecordingTool::run(const QStringList &arguments)
{
    Options options;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Read in one pass: anything not starting with '-', a lone '-', or anything after '--'
        // becomes the command and then its operands. Options may therefore come before or after
        // them.
        if (optionsEnded || !argument.startsWith(u'-') || argument == QLatin1String("-")) {
            if (options.command.isEmpty())
                options.command = argument;
            else
                options.operands << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument == QLatin1String("-h")) {
            options.help = true;
            continue;
        }
        // Only -h has a short form; any other single-dash word is unknown.
        if (!argument.startsWith(QLatin1String("--")))
            return usageError(tr("Unknown option: %1").arg(argument));
        QString name = argument.mid(2);
        std::optional<QString> value;
        // Splits at the first '=', so the value itself may contain '='.
        if (const qsizetype equals = name.indexOf(u'='); equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        const OptionSpec *spec = specOf(name);
        if (!spec)
            return usageError(tr("Unknown option: %1").arg(argument));
        // The next argument is taken even if it starts with '-'. For example, --output -x writes
        // to a file named -x.
        if (spec->takesValue && !value) {
            if (i + 1 >= arguments.size())
                return usageError(tr("The option --%1 needs a value.").arg(name));
            value = arguments[++i];
        }
        // For example, --help=yes is refused.
        if (!spec->takesValue && value)
            return usageError(tr("The option --%1 takes no value.").arg(name));
        // Which command the option goes with can only be checked after the loop, once the command
        // is known.
        options.given << name;

        if (name == QLatin1String("help")) {
            options.help = true;
        } else if (name == QLatin1String("version")) {
            options.version = true;
        } else if (name == QLatin1String("folder")) {
            options.folder = *value;
        } else if (name == QLatin1String("language")) {
            // Only checked here; the language is chosen before run, through languageOption.
            if (!languages().contains(*value))
                return usageError(tr("Unknown language: %1 (en or pl)").arg(*value));
        } else if (name == QLatin1String("sensor")) {
            const std::optional<qint64> sensor = wholeNumber(*value, 1, 2);
            if (!sensor)
                return usageError(tr("The sensor is 1 or 2, not %1.").arg(*value));
            options.sensor = int(*sensor);
        } else if (name == QLatin1String("from") || name == QLatin1String("to")) {
            const std::optional<qint64> ms = wholeNumber(*value, 0, qint64(1) << 50);
            if (!ms)
                return usageError(tr("--%1 takes milliseconds from the start, a whole number, not %2.").arg(name, *value));
            (name == QLatin1String("from") ? options.fromMs : options.toMs) = ms;
        } else if (name == QLatin1String("sensitivity")) {
            const std::optional<qint64> mm = wholeNumber(*value, 1, 100);
            if (!mm)
                return usageError(tr("The sensitivity is a whole number of millimetres from 1 to 100, not %1.").arg(*value));
            options.sensitivity = qint32(*mm);
        } else if (name == QLatin1String("format")) {
            if (*value != QLatin1String("report") && *value != QLatin1String("table"))
                return usageError(tr("The format is report or table, not %1.").arg(*value));
            options.table = *value == QLatin1String("table");
        } else if (name == QLatin1String("output")) {
            if (value->isEmpty())
                return usageError(tr("The option --%1 needs a value.").arg(name));
            // '-' means standard output, kept as the empty string the commands take for it.
            options.output = *value == QLatin1String("-") ? QString() : *value;
        }
    }

    // Answered before the command is checked, so --help and --version work with no command or a
    // wrong one; --help wins when both are given.
    if (options.help) {
        write(help());
        return outputFailed ? OutputFailed : Success;
    }
    if (options.version) {
        write(programName + u' ' + version + u'\n');
        return outputFailed ? OutputFailed : Success;
    }
    const QStringList commands{QStringLiteral("list"), QStringLiteral("show"), QStringLiteral("frames"),
                               QStringLiteral("intervals")};
    if (options.command.isEmpty())
        return usageError(tr("No command given."));
    if (!commands.contains(options.command))
        return usageError(tr("Unknown command: %1").arg(options.command));
    for (const QString &name : std::as_const(options.given)) {
        const OptionSpec *spec = specOf(name);
        // given holds only names specOf found in the loop, so spec is not null here.
        if (!spec->commands.isEmpty() && !spec->commands.contains(options.command))
            return usageError(tr("The option --%1 does not go with %2.").arg(name, options.command));
    }
    // list takes no recording; every other command takes exactly one.
    const qsizetype operands = options.command == QLatin1String("list") ? 0 : 1;
    if (options.operands.size() < operands)
        return usageError(tr("%1 needs a recording.").arg(options.command));
    if (options.operands.size() > operands)
        return usageError(tr("Too many arguments: %1").arg(options.operands.mid(operands).join(u' ')));
    // An empty or reversed stretch is refused; a lone --from or --to leaves the other end open.
    if (options.fromMs && options.toMs && *options.fromMs >= *options.toMs)
        return usageError(tr("--from must come before --to."));

    int status = Success;
    if (options.command == QLatin1String("list"))
        status = list(options);
    else if (options.command == QLatin1String("show"))
        status = show(options);
    else if (options.command == QLatin1String("frames"))
        status = frames(options);
    else
        status = intervals(options);
    // What is still buffered must reach its place too.
    if (auto *file = qobject_cast<QFileDevice *>(out); file && !outputFailed)
        outputFailed = !file->flush();
    // Any failed write, the final flush included, overrides the command's own status.
    if (outputFailed && status != Usage) {
        say(tr("Cannot write to the standard output."));
        return OutputFailed;
    }
    return status;
}

QString RecordingTool::locate(const Options &options)
{
    // An existing non-directory path is taken as is, even one named like a number. Otherwise a
    // number from 1 to 1,000,000 counts into the catalog's list, so 3 gives all[2]. Any other text
    // is looked up in the folder. An existing directory falls through to the final message.
    const QString &given = options.operands.constFirst();
    const QFileInfo direct(given);
    if (direct.exists() && !direct.isDir())
        return given;
    if (!direct.exists()) {
        if (const std::optional<qint64> number = wholeNumber(given, 1, 1'000'000)) {
            const std::vector<RecordingSummary> all = RecordingCatalog(options.folder).list();
            if (std::size_t(*number) <= all.size())
                return all[std::size_t(*number - 1)].path;
            say(tr("There is no recording number %1 in %2.").arg(given, QDir::toNativeSeparators(options.folder)));
            return QString();
        }
        const QString inFolder = QDir(options.folder).filePath(given);
        if (QFileInfo(inFolder).isFile())
            return inFolder;
    }
    say(tr("No such recording: %1").arg(QDir::toNativeSeparators(given)));
    return QString();
}

int RecordingTool::list(const Options &options)
{
    // The header row is written even when the folder holds no recordings.
    write(tr("#\tStarted\tDuration\tFrames 1\tFrames 2\tState\tSize (bytes)\tName\tFile") + u'\n');
    int number = 0;
    for (const RecordingSummary &summary : RecordingCatalog(options.folder).list()) {
        QString state;
        // Checked in this order, so an unreadable file shows only as unreadable and a running one
        // never as recovered. Damage is then appended to whichever state was chosen, as in "ended
        // cleanly, damaged".
        if (!summary.readable())
            state = tr("unreadable");
        else if (summary.running)
            state = tr("recording");
        else if (summary.recovered)
            state = tr("recovered");
        else if (summary.endedCleanly)
            state = tr("ended cleanly");
        else
            state = tr("unfinished");
        if (!summary.damage.empty())
            state = tr("%1, damaged").arg(state);
        const QStringList fields{QString::number(++number),
                                 timeText(summary.startedAt),
                                 formatDuration(summary.spanMs),
                                 QString::number(summary.frames[0]),
                                 QString::number(summary.frames[1]),
                                 state,
                                 QString::number(summary.sizeBytes),
                                 summary.name,
                                 QDir::toNativeSeparators(summary.path)};
        // A failed write stops the listing, and run turns it into OutputFailed.
        if (!write(fields.join(u'\t') + u'\n'))
            break;
    }
    return Success;
}

int RecordingTool::show(const Options &options)
{
    const QString path = locate(options);
    if (path.isEmpty())
        return NotFound;
    RecordingSummary summary = RecordingCatalog::summarize(path);
    // Only a readable file's blocks are checked, which adds any damaged blocks to summary.damage.
    if (summary.readable())
        RecordingCatalog::checkBlocks(summary);
    if (!summary.readable())
        return unreadable(summary.status, summary.problem);

    QString ended;
    if (summary.running)
        ended = tr("not yet: being recorded");
    else if (summary.recovered)
        ended = tr("by recovery after the program stopped unexpectedly");
    else if (summary.endedCleanly)
        ended = tr("cleanly");
    else
        ended = tr("no: the recording was cut off");
    QString text;
    text += tr("File: %1").arg(QDir::toNativeSeparators(summary.path)) + u'\n';
    text += tr("Name: %1").arg(summary.name) + u'\n';
    text += tr("Started: %1").arg(timeText(summary.startedAt)) + u'\n';
    text += tr("Duration: %1").arg(formatDuration(summary.spanMs)) + u'\n';
    text += tr("Frames, sensor 1: %1").arg(summary.frames[0]) + u'\n';
    text += tr("Frames, sensor 2: %1").arg(summary.frames[1]) + u'\n';
    text += tr("Ended: %1").arg(ended) + u'\n';
    text += tr("Size: %1 bytes").arg(summary.sizeBytes) + u'\n';
    if (summary.damage.empty())
        text += tr("Damage: none") + u'\n';
    for (const SessionReader::Damage &stretch : summary.damage) {
        const QString kind = stretch.kind == SessionReader::Damage::Kind::CorruptBlock ? tr("damaged blocks")
                                                                                       : tr("unfinished block at the end");
        // The ranges are inclusive: a stretch at offset 100 of 50 bytes shows as bytes 100 to 149.
        text += tr("Damage: bytes %1 to %2 (%3 bytes), %4")
                    .arg(stretch.offset)
                    .arg(stretch.offset + stretch.size - 1)
                    .arg(stretch.size)
                    .arg(kind)
                + u'\n';
    }
    write(text);
    // The summary is written even for a damaged file; the problem then goes to the error stream
    // and the status is Damaged.
    if (!summary.damage.empty()) {
        say(summary.problem);
        return Damaged;
    }
    return Success;
}

int RecordingTool::frames(const Options &options)
{
    const QString path = locate(options);
    if (path.isEmpty())
        return NotFound;
    // Milliseconds become nanoseconds for Span, and a missing end keeps Span's open default.
    const int port = options.sensor.value_or(1);
    std::optional<RecordingExport::Span> span;
    if (options.fromMs || options.toMs) {
        span = RecordingExport::Span();
        if (options.fromMs)
            span->fromNs = *options.fromMs * 1'000'000;
        if (options.toMs)
            span->toNs = *options.toMs * 1'000'000;
    }

    RecordingExport::Result result;
    if (!options.output.isEmpty()) {
        result = RecordingExport::writeFile(path, port, options.output, span);
        // A write failure is reported only for a readable recording; an unreadable one goes on to
        // unreadable below for its own status.
        if (result.readable() && !result.written) {
            say(tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(options.output), result.writeError));
            return OutputFailed;
        }
    } else {
        // Nothing goes out for a file that cannot be read at all.
        SessionReader probe(path);
        if (probe.open() == SessionReader::Status::Ok) {
            write(FrameCsv::header());
            // Rows go through write, so a failed stream makes writeRows stop at its next piece.
            result = RecordingExport::writeRows(
                path, port, [this](QStringView piece) { return write(piece); }, span);
        } else {
            result.status = probe.status();
            result.readError = probe.errorString();
            result.version = probe.version();
        }
    }
    // An output failure takes precedence over damage in the exit status.
    if (outputFailed)
        return OutputFailed;
    // A readable but damaged recording reaches unreadable with status Ok, which maps to Damaged.
    if (!result.readable() || !result.damage.empty())
        return unreadable(result.status, result.problem(path));
    return Success;
}

int RecordingTool::intervals(const Options &options)
{
    const QString path = locate(options);
    if (path.isEmpty())
        return NotFound;
    const DropRecount::Result result = DropRecount(options.sensitivity).run(path);
    if (!result.readable())
        return unreadable(result.status, result.problem());

    QString text;
    if (options.table) {
        // Without --sensor the table gets 0, which the help describes as both sensors.
        text = IntervalTable::format(result.events, options.sensor.value_or(0));
    } else {
        const int sensor = options.sensor.value_or(1);
        // The report is dated now and uses the system locale, unlike the C-locale times of list
        // and show.
        text = IntervalReport::format(result.reportHeader(sensor, QDateTime::currentDateTime()), result.events,
                                      QLocale());
    }
    // The whole text is built before anything is written; an empty string from
    // TextFileWriter::write means success.
    if (!options.output.isEmpty()) {
        const QString error = TextFileWriter::write(options.output, text);
        if (!error.isEmpty()) {
            say(tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(options.output), error));
            return OutputFailed;
        }
    } else if (!write(text)) {
        return OutputFailed;
    }
    // Damage is reported after the output, so the text is still delivered, and the status is then
    // Damaged.
    if (!result.damage.empty()) {
        say(result.problem());
        return Damaged;
    }
    return Success;
}
