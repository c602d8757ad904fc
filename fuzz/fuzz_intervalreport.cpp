// The interval export's text for arbitrary drop histories under many locales. Checked
// properties: the fixed line layout; every row splits into exactly four CSV fields however
// the locale writes its decimals; integers are plain ASCII decimals; the locale's decimals
// read back under the same locale to the value they stand for; the summary agrees with
// the rows.
#include "drops/intervalreport.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

// On failure prints the check's name and, below it, the text that failed it (a line, a field or a
// locale name), then aborts at once so that libFuzzer keeps the input.
void require(bool condition, const char *what, const QString &detail = QString())
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

// Decimal separators, group separators, digits and minus signs of many kinds.
const char *const localeNames[] = {
    "C",     "en_US", "pl_PL", "de_DE", "de_CH", "fr_FR", "fr_CH", "it_CH", "es_ES", "pt_BR",
    "sv_SE", "nb_NO", "fi_FI", "ru_RU", "uk_UA", "cs_CZ", "hu_HU", "lt_LT", "et_EE", "tr_TR",
    "ar_EG", "ar_SA", "fa_IR", "ps_AF", "ur_PK", "he_IL", "hi_IN", "en_IN", "mr_IN", "bn_BD",
    "my_MM", "th_TH", "ja_JP", "zh_CN", "ko_KR", "gsw_CH", "eo",  "ne_NP", "dz_BT", "sq_AL",
};

// RFC 4180 fields of one line, or nothing when its quoting is broken.
std::optional<QStringList> csvFields(const QString &line)
{
    // A quoted field runs to a lone quote, and a doubled quote inside it stands for one; an
    // unquoted field may hold no quote at all. For example `"1,5",2` gives `1,5` and `2`.
    QStringList fields;
    QString field;
    qsizetype at = 0;
    while (true) {
        field.clear();
        if (at < line.size() && line.at(at) == u'"') {
            ++at;
            while (true) {
                if (at >= line.size())
                    return std::nullopt;
                if (line.at(at) == u'"') {
                    if (at + 1 < line.size() && line.at(at + 1) == u'"') {
                        field += u'"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += line.at(at++);
            }
            // After a closing quote only a comma or the line's end may follow, so `"a"b` is
            // broken.
            if (at < line.size() && line.at(at) != u',')
                return std::nullopt;
        } else {
            while (at < line.size() && line.at(at) != u',') {
                if (line.at(at) == u'"')
                    return std::nullopt;
                field += line.at(at++);
            }
        }
        fields << field;
        // A trailing comma yields a further empty field, so `a,` gives two fields and an empty
        // line gives one.
        if (at >= line.size())
            return fields;
        ++at; // the comma
    }
}

// A plain decimal integer in ASCII digits, as written whatever the locale.
std::optional<qint64> plainInteger(const QString &text)
{
    // Only ASCII digits with an optional leading minus pass: no plus sign, spaces, group
    // separators or locale digits. toLongLong then fails only when the value does not fit 64 bits.
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// `text` is "<prefix><value><suffix>" with a plain integer value.
qint64 integerLine(const QString &text, const QString &prefix, const QString &suffix = QString())
{
    require(text.startsWith(prefix) && text.endsWith(suffix), "line layout", text);
    const auto value = plainInteger(text.mid(prefix.size(), text.size() - prefix.size() - suffix.size()));
    require(value.has_value(), "integer not written as plain decimal digits", text);
    return *value;
}

// Drops the direction marks that some locales put around a minus sign; a reader of the
// file ignores them as well.
QString withoutDirectionMarks(QString text)
{
    text.remove(QChar(0x200E)).remove(QChar(0x200F)).remove(QChar(0x061C));
    return text;
}

// Reads a decimal written with the locale's own symbols: its minus sign, digits, group
// separator and decimal point, nothing else. (QLocale::toDouble of Qt 6.4 cannot read the
// negative numbers of locales whose minus sign carries a direction mark.)
std::optional<double> readDecimal(const QString &text, const QLocale &locale)
{
    // Digits are taken as ten consecutive code units starting at the locale's zero, which requires
    // that zero to be a single UTF-16 unit.
    const QString zero = locale.zeroDigit();
    require(zero.size() == 1, "locale's digits outside the BMP", locale.name());
    const QString minus = withoutDirectionMarks(locale.negativeSign());
    const QString group = withoutDirectionMarks(locale.groupSeparator());
    const QString point = withoutDirectionMarks(locale.decimalPoint());
    QString rest = withoutDirectionMarks(text);
    QByteArray plain;
    if (!minus.isEmpty() && rest.startsWith(minus)) {
        plain += '-';
        rest.remove(0, minus.size());
    }
    bool afterPoint = false;
    for (qsizetype at = 0; at < rest.size();) {
        // A code unit below the zero gives a negative difference and so is no digit; under a
        // locale whose zero is U+0660, U+0663 gives 3.
        const int digit = rest.at(at).unicode() - zero.at(0).unicode();
        if (digit >= 0 && digit <= 9) {
            plain += char('0' + digit);
            ++at;
        } else if (!afterPoint && !point.isEmpty() && QStringView(rest).sliced(at).startsWith(point)) {
            plain += '.';
            afterPoint = true;
            at += point.size();
        } else if (!afterPoint && !group.isEmpty() && !plain.isEmpty() && plain != "-"
                   && QStringView(rest).sliced(at).startsWith(group)) {
            // A group separator is skipped wherever it falls after the first digit and before the
            // point; its spacing is not checked, so `1,2` reads as 12 under en_US.
            at += group.size();
        } else {
            return std::nullopt;
        }
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// `text` read back under `locale` is within `tolerance` of `value`.
void requireDecimal(const QString &text, const QLocale &locale, double value, double tolerance)
{
    const std::optional<double> read = readDecimal(text, locale);
    require(read.has_value(), "decimal not written in the locale's symbols", text);
    // The tolerance gets a relative slack of 1e-9 and a further 1e-12 of the value. With 0.0005,
    // an interval of 1234 ms passes as 1.234 or 1.2335 but fails as 1.23.
    require(std::fabs(*read - value) <= tolerance * (1 + 1e-9) + std::fabs(value) * 1e-12,
            "decimal reads back as another value", text);
}

double decimalLine(const QString &text, const QLocale &locale, const QString &prefix,
                   const QString &suffix, double value, double tolerance)
{
    require(text.startsWith(prefix) && text.endsWith(suffix), "line layout", text);
    requireDecimal(text.mid(prefix.size(), text.size() - prefix.size() - suffix.size()), locale,
                   value, tolerance);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The first input bytes pick the locale and the next any mix of the seven lowest number-option
    // bits, so grouping, for example, is written under some inputs and omitted under others.
    QLocale locale(QString::fromLatin1(
        localeNames[input.ConsumeIntegralInRange<size_t>(0, std::size(localeNames) - 1)]));
    locale.setNumberOptions(QLocale::NumberOptions(input.ConsumeIntegralInRange<int>(0, 0x7f)));

    // A fixed UTC epoch keeps the generated stamp and the row times free of zone shifts; the
    // offset of up to 2,000,000,000 s below spans about 63 years either way.
    const QDateTime epoch(QDate(2024, 3, 5), QTime(14, 0), QTimeZone::utc());
    IntervalReport::Header header;
    header.sensor = input.ConsumeIntegralInRange<qint32>(1, 2);
    header.generated = epoch.addSecs(input.ConsumeIntegralInRange<qint64>(-2'000'000'000, 2'000'000'000));
    header.sensitivity = input.ConsumeIntegral<qint32>();
    header.totalDrops = input.ConsumeIntegral<qint32>();
    // Up to 2^45 ms, about 9.77 million hours, so the duration's hour field can need seven digits.
    header.sessionMs = input.ConsumeIntegralInRange<qint64>(0, qint64(1) << 45);

    // Drop times as milliseconds from `epoch`; mostly forward, sometimes the clock goes back.
    QList<DropEvent> events;
    QList<qint64> ownMs;
    qint64 ms = 0;
    while (input.remaining_bytes() > 0 && events.size() < 200) {
        // One step in sixteen goes back, and a step's bound is 2^k ms with k from 0 to 36 (up to
        // about 795 days), so intervals can be negative, zero or very long.
        const bool back = input.ConsumeIntegralInRange<int>(0, 15) == 0;
        const qint64 step = input.ConsumeIntegralInRange<qint64>(0, qint64(1) << input.ConsumeIntegralInRange<int>(0, 36));
        ms += back ? -step : step;
        DropEvent drop;
        drop.time = epoch.addMSecs(ms);
        drop.sensor = input.ConsumeIntegralInRange<qint32>(1, 2);
        drop.previousDistance = input.ConsumeIntegral<qint32>();
        drop.currentDistance = input.ConsumeIntegral<qint32>();
        drop.difference = input.ConsumeIntegral<qint32>();
        events << drop;
        // Only drops of the header's sensor enter ownMs; the other sensor's drops are in `events`
        // but must not produce rows.
        if (drop.sensor == header.sensor)
            ownMs << ms;
    }

    const QString text = IntervalReport::format(header, events, locale);
    require(text.endsWith(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')), "line ends");
    const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
    // Five header lines, a blank and the column header make 7; with intervals there follow one row
    // each, a blank, the heading and five statistics, so 3 own drops give 16 lines.
    const qsizetype intervals = std::max<qsizetype>(ownMs.size() - 1, 0);
    require(lines.size() == (intervals > 0 ? 7 + intervals + 7 : 7), "line count", text);

    require(integerLine(lines[0], QStringLiteral("Drop Measurement Data - Sensor ")) == header.sensor,
            "sensor");
    require(lines[1].startsWith(QStringLiteral("Generated: ")), "generated line", lines[1]);
    // mid(11) skips `Generated: `; only the date and time of day are compared, so the zone the
    // parsed value gets does not matter.
    const QDateTime generated = QDateTime::fromString(lines[1].mid(11), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    require(generated.date() == header.generated.date() && generated.time() == header.generated.time(),
            "generated time does not read back", lines[1]);
    require(integerLine(lines[2], QStringLiteral("Sensitivity: "), QStringLiteral(" mm")) == header.sensitivity,
            "sensitivity");
    require(integerLine(lines[3], QStringLiteral("Total drops: ")) == header.totalDrops, "total drops");
    // For example, 3723004 ms must read `01:02:03.004`; the hours have no upper digit count.
    static const QRegularExpression duration(QStringLiteral("^Session duration: ([0-9]{2,}):([0-5][0-9]):([0-5][0-9])\\.([0-9]{3})$"));
    const QRegularExpressionMatch session = duration.match(lines[4]);
    require(session.hasMatch(), "session duration layout", lines[4]);
    require(session.captured(1).toLongLong() * 3600000 + session.captured(2).toLongLong() * 60000
                    + session.captured(3).toLongLong() * 1000 + session.captured(4).toLongLong()
                == header.sessionMs,
            "session duration does not read back", lines[4]);
    require(lines[5].isEmpty(), "blank line after the header");
    require(lines[6] == QStringLiteral("Time [hh:mm:ss.zzz],Interval [ms],Interval [s],Drop Amount [mm]"),
            "column header");
    if (intervals == 0)
        return 0;

    QList<DropEvent> own;
    for (const DropEvent &drop : std::as_const(events)) {
        if (drop.sensor == header.sensor)
            own << drop;
    }
    qint64 sum = 0;
    qint64 smallest = std::numeric_limits<qint64>::max();
    qint64 largest = 0; // by definition never below 0
    for (qsizetype k = 1; k < own.size(); ++k) {
        const QString &line = lines[6 + k];
        const std::optional<QStringList> fields = csvFields(line);
        require(fields.has_value() && fields->size() == 4, "row does not split into four fields", line);
        const qint64 interval = ownMs[k] - ownMs[k - 1];
        require(QTime::fromString(fields->at(0), QStringLiteral("hh:mm:ss.zzz")) == own[k].time.time(),
                "row time does not read back", line);
        require(plainInteger(fields->at(1)) == interval, "interval in ms", line);
        // The seconds are in the locale's symbols; a decimal comma must come quoted for the row to
        // have split into four fields above.
        requireDecimal(fields->at(2), locale, double(interval) / 1000.0, 0.0005);
        require(plainInteger(fields->at(3)) == own[k].difference, "drop amount", line);
        sum += interval;
        smallest = std::min(smallest, interval);
        largest = std::max(largest, interval);
    }

    const qsizetype s = 7 + intervals;
    require(lines[s].isEmpty() && lines[s + 1] == QStringLiteral("Summary Statistics"), "summary heading");
    require(integerLine(lines[s + 2], QStringLiteral("Number of intervals: ")) == intervals, "count");
    // The average is accepted within 0.05 ms of sum / intervals, so intervals of 1000 and 1001 ms
    // must read as about 1000.5.
    decimalLine(lines[s + 3], locale, QStringLiteral("Average interval: "), QStringLiteral(" ms"),
                double(sum) / double(intervals), 0.05);
    require(integerLine(lines[s + 4], QStringLiteral("Minimum interval: "), QStringLiteral(" ms")) == smallest,
            "minimum");
    require(integerLine(lines[s + 5], QStringLiteral("Maximum interval: "), QStringLiteral(" ms")) == largest,
            "maximum");
    // When the clock goes back the sum can be zero or negative, and then no frequency is written;
    // otherwise 2 intervals summing to 1500 ms give 2 / 1.5, about 1.333 Hz.
    if (sum > 0) {
        decimalLine(lines[s + 6], locale, QStringLiteral("Drop frequency: "), QStringLiteral(" Hz"),
                    double(intervals) / (double(sum) / 1000.0), 0.0005);
    } else {
        require(lines[s + 6] == QStringLiteral("Drop frequency: n/a"), "frequency without a positive sum",
                lines[s + 6]);
    }
    return 0;
}
