/*
 * Turns the batches of one port into the column sections of a block and back. add() and addText()
 * send each line to addFrame() or addLiteral(), and both of those end in addArrival(). The running
 * distance, time, arrival and last-shape values are shared by every batch of a block, and take()
 * resets them along with the columns, so each block codes its deltas from zero. decodeRaw() reads
 * the sections in the same order, keeps the same running values, and checks each count against the
 * payload size before it trusts it. Any payload that does not decode to exactly the header's line
 * count is rejected.
 */
#include "recording/blockcodec.h"

#include "frames/framescanner.h"
#include "recording/blockheader.h"
#include "recording/crc32c.h"
#include "recording/varint.h"
#include "recording/zstdcontext.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>

namespace {

// Scales a sensor time step in milliseconds to the steady-clock nanoseconds of arrival stamps, so
// both can be subtracted in one unit.
constexpr std::uint64_t nsPerMs = 1'000'000;

std::uint64_t nanoseconds(FrameBatch::Stamp stamp)
{
    using std::chrono::duration_cast;
    return std::uint64_t(duration_cast<std::chrono::nanoseconds>(stamp.time_since_epoch()).count());
}

FrameBatch::Stamp stampOf(std::uint64_t ns)
{
    // Reverses nanoseconds(). When Stamp's duration is coarser than a nanosecond, duration_cast
    // truncates the value.
    const std::chrono::nanoseconds since(static_cast<std::chrono::nanoseconds::rep>(ns));
    return FrameBatch::Stamp(std::chrono::duration_cast<FrameBatch::Stamp::duration>(since));
}

void appendSection(QByteArray &out, const QByteArray &section)
{
    // The length prefix is what lets decodeRaw() cut the raw payload back into its seven cursors.
    Varint::append(out, std::uint64_t(section.size()));
    out.append(section);
}

// The reading of a line that is exactly one frame, if it is.
std::optional<FrameParser::Reading> wholeFrame(QStringView line)
{
    // The first frame the scanner completes decides the result. The line counts as one frame only
    // if that frame's length is the whole line; text before or after it, or a second frame, makes
    // the line a literal.
    FrameScanner scanner;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (const FrameScanner::Frame frame = scanner.step(line[at])) {
            if (frame.length == line.size())
                return FrameParser::read(line, frame);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

qint64 signed63(std::uint64_t value)
{
    // Values above qint64's maximum come back as -1 instead of wrapping negative.
    return value <= std::uint64_t(std::numeric_limits<qint64>::max()) ? qint64(value) : -1;
}

qint32 signed31(std::uint64_t value)
{
    // Values above qint32's maximum come back as 0.
    return value <= std::uint64_t(std::numeric_limits<qint32>::max()) ? qint32(value) : 0;
}

qsizetype digitCount(std::uint64_t value)
{
    // Zero still takes one digit, and 1234 gives 4.
    qsizetype digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// Characters of a frame kept as numbers.
qsizetype frameLength(std::uint64_t distanceZeros, std::uint64_t distance, std::uint64_t timeZeros,
                      std::uint64_t time)
{
    // The 4 is "YY", "T" and "E". For example, "YY007T12E" has distanceZeros 2, distance 7 and
    // time 12: 4 + 2 + 0 + 1 + 2 = 9 characters.
    return 4 + qsizetype(distanceZeros) + qsizetype(timeZeros) + digitCount(distance) + digitCount(time);
}

// Appends `count` zeros and then the decimal digits of `value`.
void appendNumber(QString &text, std::uint64_t zeroCount, std::uint64_t value)
{
    // Twenty slots hold the largest 64-bit value. The do-while writes a single '0' for zero, and
    // digits are filled from the back so no reversal is needed.
    std::array<char16_t, 20> digits{};
    std::size_t n = 0;
    do {
        digits[digits.size() - 1 - n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (zeroCount > 0)
        text.append(QString(qsizetype(zeroCount), u'0'));
    text.append(QStringView(digits.data() + digits.size() - n, qsizetype(n)));
}

} // namespace

void BlockCodec::noteReading(const FrameParser::Reading &reading, Stamp arrival)
{
    summary.note(reading, arrival);
}

void BlockCodec::add(const FrameBatch &batch)
{
    const qsizetype count = batch.readings.size();
    // A batch without readings writes nothing at all, not even a batch entry. This keeps
    // decodeRaw()'s rule that a batch has at least one line.
    if (count == 0)
        return;
    ++batchCount;
    ++summary.batches;
    textTotal += batch.text.size();
    summary.textLength += batch.text.size();
    // The low bit stays 0 because a reader's batch always ends in a line feed.
    Varint::append(batches, std::uint64_t(count) * 2);
    // Only a frame that the numbers cannot give back is looked for in the text.
    const QStringView text(batch.text);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const FrameParser::Reading &reading = batch.readings.at(i);
        // Missing arrivals repeat the batch's last stamp, or the steady clock's epoch when there
        // are none.
        const Stamp arrival = std::size_t(i) < batch.arrivals.size() ? batch.arrivals[std::size_t(i)]
                                                                     : batch.arrivals.empty() ? Stamp() : batch.arrivals.back();
        if (reading.exact()) {
            addFrame(reading, arrival);
            // Steps over an exact frame's line by its computed length without scanning the text.
            // This relies on that line being exactly what frameLength() counts.
            lineStart += frameLength(reading.distanceZeros, std::uint64_t(reading.distance), reading.timeZeros,
                                     std::uint64_t(reading.sensorTimeMs));
        } else {
            qsizetype end = text.indexOf(u'\n', lineStart);
            if (end < 0)
                end = text.size();
            addLiteral(text.sliced(lineStart, end - lineStart), arrival);
            lineStart = end;
        }
        // Steps over the line feed that ends each line.
        ++lineStart;
        noteReading(reading, arrival);
    }
}

void BlockCodec::addText(QStringView text, const std::vector<Stamp> &arrivals)
{
    const qsizetype lineCount = FrameBatch::lineCount(text);
    if (lineCount == 0)
        return;
    ++batchCount;
    ++summary.batches;
    textTotal += text.size();
    summary.textLength += text.size();
    // The low bit marks text without a final line feed, so the decoder leaves that line feed out.
    Varint::append(batches, std::uint64_t(lineCount) * 2 + (text.endsWith(u'\n') ? 0 : 1));
    // Declared outside the loop so lines past the end of `arrivals` keep the last stamp they were
    // given.
    Stamp arrival{};
    qsizetype start = 0;
    for (qsizetype i = 0; i < lineCount; ++i) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        if (std::size_t(i) < arrivals.size())
            arrival = arrivals[std::size_t(i)];
        const QStringView line = text.sliced(start, end - start);
        const std::optional<FrameParser::Reading> frame = wholeFrame(line);
        if (frame && frame->exact()) {
            addFrame(*frame, arrival);
            noteReading(*frame, arrival);
        } else {
            addLiteral(line, arrival);
            // A literal line may hold any number of readings, and each one is summarised with the
            // line's stamp. decodeRaw() parses literals the same way.
            for (const FrameParser::Reading &reading : FrameParser::parseAll(line))
                noteReading(reading, arrival);
        }
        // The +1 steps past the line feed. On the last line without one, the loop ends anyway.
        start = end + 1;
    }
}

void BlockCodec::addFrame(const FrameParser::Reading &reading, Stamp arrival)
{
    ++lineTotal;
    shapes.append('\0');
    Varint::append(zeros, reading.distanceZeros);
    Varint::append(zeros, reading.timeZeros);
    const auto distance = std::uint64_t(reading.distance);
    const auto time = std::uint64_t(reading.sensorTimeMs);
    // The subtraction wraps modulo 2^64 and zigzag keeps small steps small either way. From 998 to
    // 1000 the step is 2, zigzag 4; from 998 to 996 it is -2, zigzag 3. The decoder's wrapping
    // addition brings the value back.
    Varint::append(distances, Varint::zigzag(distance - lastDistance));
    Varint::append(times, Varint::zigzag(time - lastTime));
    // The sensor step only counts when the previous line was also a frame. It must be taken before
    // lastTime is overwritten below, and decodeRaw() keeps the same order.
    const std::uint64_t expectedStep = lastWasFrame ? (time - lastTime) * nsPerMs : 0;
    lastDistance = distance;
    lastTime = time;
    addArrival(arrival, expectedStep);
    lastWasFrame = true;
}

void BlockCodec::addLiteral(QStringView line, Stamp arrival)
{
    ++lineTotal;
    shapes.append('\1');
    // The length counts UTF-16 units, and each unit follows as two little-endian bytes.
    Varint::append(literals, std::uint64_t(line.size()));
    for (const QChar c : line) {
        std::array<char, 2> unit{};
        qToLittleEndian<quint16>(c.unicode(), unit.data());
        literals.append(unit.data(), 2);
    }
    addArrival(arrival, 0);
    // Stops the next frame from taking a sensor step out of its arrival step, because a literal
    // carries no sensor time.
    lastWasFrame = false;
}

void BlockCodec::addArrival(Stamp arrival, std::uint64_t expectedStep)
{
    // Kept so take() can give a block without frames first and last arrivals from its lines.
    if (lineTotal == 1)
        firstLineArrival = arrival;
    lastLineArrival = arrival;
    const std::uint64_t ns = nanoseconds(arrival);
    // Files before version 2 keep every step as a zig-zagged nanosecond count. decodeRaw()'s
    // nextStep makes the same choice.
    if (fileVersion < 2)
        Varint::append(arrivalSteps, Varint::zigzag(ns - lastArrival - expectedStep));
    else
        Varint::appendSpan(arrivalSteps, ns - lastArrival - expectedStep);
    lastArrival = ns;
}

qsizetype BlockCodec::rawSize() const
{
    // 7 * 5 allows five bytes for each of the seven section lengths. take() reserves a further 10
    // for the batch count.
    return batches.size() + shapes.size() + zeros.size() + distances.size() + times.size()
           + arrivalSteps.size() + literals.size() + 7 * 5;
}

QByteArray BlockCodec::Payload::block(int port, quint32 sequence) const
{
    BlockHeader header;
    header.port = quint8(port);
    header.sequence = sequence;
    header.frames = lines;
    header.rawSize = rawSize;
    header.storedSize = quint32(stored.size());
    // The CRC covers the stored bytes only, not the header.
    header.payloadCrc = Crc32c::compute(stored.constData(), std::size_t(stored.size()));
    return header.encode() + stored;
}

BlockCodec::Payload BlockCodec::take(ZstdCompressor &compressor)
{
    QByteArray raw;
    raw.reserve(rawSize() + 10);
    Varint::append(raw, batchCount);
    // This order must match the structured binding in decodeRaw().
    for (const QByteArray *section : {&batches, &shapes, &zeros, &distances, &times, &arrivalSteps, &literals})
        appendSection(raw, *section);

    Payload payload;
    payload.rawSize = quint32(raw.size());
    payload.lines = lineTotal;
    payload.summary = summary;
    payload.summary.lines = lineTotal;
    payload.summary.settle();
    // When the block holds no frames, the summary takes its first and last arrivals from the lines
    // instead.
    if (summary.frames == 0) {
        payload.summary.firstArrival = firstLineArrival;
        payload.summary.lastArrival = lastLineArrival;
    }
    payload.stored = compressor.compress(raw);
    *this = BlockCodec(fileVersion);
    return payload;
}

std::optional<std::vector<FrameBatch>> BlockCodec::decode(const QByteArray &stored, quint32 rawSize, quint32 lines,
                                                          int port, ZstdDecompressor &decompressor, Content content,
                                                          quint16 version)
{
    QByteArray raw;
    // The header's raw size is passed in, so a payload that inflates to anything else fails here.
    if (!decompressor.decompress(stored, rawSize, raw))
        return std::nullopt;
    return decodeRaw(raw, lines, port, content, nullptr, version);
}

std::optional<std::vector<FrameBatch>> BlockCodec::decodeRaw(const QByteArray &raw, quint32 lines, int port,
                                                             Content content, SessionIndex::Block *summary,
                                                             quint16 version)
{
    // The first version kept every arrival step in nanoseconds.
    const auto nextStep = [version](Varint::Cursor &steps) {
        return version < 2 ? Varint::unzigzag(steps.next()) : steps.nextSpan();
    };
    const auto rawSize = std::uint64_t(raw.size());
    Varint::Cursor whole(raw.constData(), raw.size());
    const std::uint64_t batchTotal = whole.next();
    // Each cursor starts empty and is replaced by its slice of the payload. A length past the end
    // leaves `whole` not ok, and the check below catches that.
    std::array<Varint::Cursor, 7> sections{Varint::Cursor(nullptr, 0), Varint::Cursor(nullptr, 0),
                                           Varint::Cursor(nullptr, 0), Varint::Cursor(nullptr, 0),
                                           Varint::Cursor(nullptr, 0), Varint::Cursor(nullptr, 0),
                                           Varint::Cursor(nullptr, 0)};
    for (Varint::Cursor &section : sections) {
        const std::uint64_t length = whole.next();
        const char *bytes = whole.take(length);
        section = Varint::Cursor(bytes, qsizetype(length));
    }
    // Every line takes a byte of its own in the shapes, so no count can be larger than that.
    if (!whole.ok() || !whole.atEnd() || batchTotal > rawSize || lines > rawSize)
        return std::nullopt;
    auto &[batchSection, shapes, zeros, distances, times, arrivalSteps, literals] = sections;

    const bool withText = content == Content::All;
    std::vector<FrameBatch> batches;
    batches.reserve(std::size_t(batchTotal));
    std::uint64_t linesSeen = 0;
    qsizetype textSize = 0;
    std::uint64_t lastDistance = 0;
    std::uint64_t lastTime = 0;
    std::uint64_t lastArrival = 0;
    bool lastWasFrame = false;
    FrameBatch::Stamp firstLine;
    QString literal;
    for (std::uint64_t b = 0; b < batchTotal; ++b) {
        const std::uint64_t code = batchSection.next();
        const std::uint64_t lineCount = code >> 1;
        // lineCount is held to at most lines - linesSeen, so linesSeen never passes `lines` and
        // the subtraction cannot wrap. Empty batches are rejected because add() and addText()
        // never write one.
        if (!batchSection.ok() || lineCount == 0 || lineCount > lines - linesSeen)
            return std::nullopt;
        linesSeen += lineCount;
        FrameBatch batch;
        batch.port = port;
        batch.arrivals.reserve(std::size_t(lineCount));
        batch.readings.reserve(qsizetype(lineCount));
        for (std::uint64_t i = 0; i < lineCount; ++i) {
            const char *shape = shapes.take(1);
            if (!shape || (*shape != '\0' && *shape != '\1'))
                return std::nullopt;
            const bool isFrame = *shape == '\0';
            std::uint64_t expectedStep = 0;
            qsizetype lineLength = 0;
            if (isFrame) {
                const std::uint64_t distanceZeros = zeros.next();
                const std::uint64_t timeZeros = zeros.next();
                const std::uint64_t distance = lastDistance + Varint::unzigzag(distances.next());
                const std::uint64_t time = lastTime + Varint::unzigzag(times.next());
                // The limit of 255 is what makes the quint8 casts below lossless.
                if (distanceZeros > std::uint64_t(maxLeadingZeros) || timeZeros > std::uint64_t(maxLeadingZeros))
                    return std::nullopt;
                if (lastWasFrame)
                    expectedStep = (time - lastTime) * nsPerMs;
                lastDistance = distance;
                lastTime = time;
                FrameParser::Reading reading;
                reading.distance = signed63(distance);
                reading.sensorTimeMs = signed63(time);
                reading.distanceMm = signed31(distance);
                reading.timeMs = signed31(time);
                reading.distanceZeros = quint8(distanceZeros);
                reading.timeZeros = quint8(timeZeros);
                if (withText) {
                    batch.text += QLatin1String("YY");
                    appendNumber(batch.text, distanceZeros, distance);
                    batch.text += u'T';
                    appendNumber(batch.text, timeZeros, time);
                    batch.text += u'E';
                }
                lineLength = frameLength(distanceZeros, distance, timeZeros, time);
                // Undoes addArrival(): the stored step was arrival minus the previous arrival
                // minus the expected step, so both are added back.
                lastArrival += nextStep(arrivalSteps) + expectedStep;
                batch.readings.append(reading);
                batch.arrivals.push_back(stampOf(lastArrival));
            } else {
                const std::uint64_t units = literals.next();
                // A unit count above the payload size cannot fit in it. Asking for rawSize + 1
                // bytes makes take() fail instead of letting units * 2 overflow.
                const char *bytes = literals.take(units > rawSize ? rawSize + 1 : units * 2);
                if (!bytes)
                    return std::nullopt;
                // One buffer is reused for every literal line of the block.
                literal.resize(qsizetype(units));
                for (std::uint64_t u = 0; u < units; ++u) {
                    const QChar c(qFromLittleEndian<quint16>(bytes + 2 * u));
                    // A line feed inside a line would split it on the way back.
                    if (c == u'\n')
                        return std::nullopt;
                    literal[qsizetype(u)] = c;
                }
                lastArrival += nextStep(arrivalSteps);
                // A line kept as it came may hold no frame or several; each takes the line's stamp.
                for (const FrameParser::Reading &reading : FrameParser::parseAll(literal)) {
                    batch.readings.append(reading);
                    batch.arrivals.push_back(stampOf(lastArrival));
                }
                if (withText)
                    batch.text += literal;
                lineLength = qsizetype(units);
            }
            lastWasFrame = isFrame;
            // linesSeen equals this batch's line count only in the first batch, because empty
            // batches were rejected. So this marks the block's first line.
            if (linesSeen == lineCount && i == 0)
                firstLine = stampOf(lastArrival);
            // Every line but the last ends in a line feed. The last one does only when the batch
            // code's low bit is clear.
            const bool lineFeed = i + 1 < lineCount || (code & 1u) == 0;
            if (withText && lineFeed)
                batch.text += u'\n';
            // The size is counted even when the text is not built, so the maxTextSize limit also
            // holds under Content::Readings.
            textSize += lineLength + (lineFeed ? 1 : 0);
            if (textSize > maxTextSize)
                return std::nullopt;
        }
        batches.push_back(std::move(batch));
    }
    // A section with bytes left over means the payload holds more than its counts describe, so it
    // is rejected.
    for (const Varint::Cursor &section : sections) {
        if (!section.ok() || !section.atEnd())
            return std::nullopt;
    }
    if (linesSeen != lines)
        return std::nullopt;
    if (summary) {
        SessionIndex::Block found;
        found.port = port;
        found.lines = lines;
        found.batches = quint32(batches.size());
        // Each batch's text, but for its last line feed where it has none.
        found.textLength = textSize;
        // The summary is rebuilt from the decoded readings and their stamps, so it matches what
        // the encoder's noteReading() calls recorded.
        for (const FrameBatch &batch : batches) {
            for (qsizetype r = 0; r < batch.readings.size(); ++r)
                found.note(batch.readings.at(r), batch.arrivals[std::size_t(r)]);
        }
        found.settle();
        // As in take(), a block without frames takes its arrivals from its first and last lines.
        if (found.frames == 0) {
            found.firstArrival = firstLine;
            found.lastArrival = stampOf(lastArrival);
        }
        *summary = found;
    }
    return batches;
}
