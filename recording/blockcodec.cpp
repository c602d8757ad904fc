#include "recording/blockcodec.h"

#include "recording/blockheader.h"
#include "recording/crc32c.h"
#include "recording/varint.h"

#include <QtEndian>

#include <zstd.h>

#include <array>
#include <chrono>
#include <limits>

namespace {

constexpr std::uint64_t nsPerMs = 1'000'000;

struct FrameNumbers
{
    std::uint64_t distanceZeros = 0;
    std::uint64_t distance = 0;
    std::uint64_t timeZeros = 0;
    std::uint64_t time = 0;
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A run of digits as leading zeros and value; false when it is empty, has too many zeros or
// does not fit 64 bits. The last digit never counts as a leading zero ("00" is one zero, 0).
bool readRun(QStringView digits, std::uint64_t &leadingZeros, std::uint64_t &value)
{
    if (digits.isEmpty())
        return false;
    qsizetype zeros = 0;
    while (zeros + 1 < digits.size() && digits[zeros] == u'0')
        ++zeros;
    if (zeros > BlockCodec::maxLeadingZeros)
        return false;
    value = 0;
    for (qsizetype i = zeros; i < digits.size(); ++i) {
        if (!isDigit(digits[i]))
            return false;
        const auto digit = std::uint64_t(digits[i].unicode() - u'0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    leadingZeros = std::uint64_t(zeros);
    return true;
}

bool readFrame(QStringView line, FrameNumbers &frame)
{
    if (line.size() < 6 || !line.startsWith(u"YY") || !line.endsWith(u'E'))
        return false;
    const qsizetype t = line.indexOf(u'T', 2);
    return t > 2 && readRun(line.sliced(2, t - 2), frame.distanceZeros, frame.distance)
           && readRun(line.sliced(t + 1, line.size() - t - 2), frame.timeZeros, frame.time);
}

std::uint64_t nanoseconds(RecordedBatch::Stamp stamp)
{
    using std::chrono::duration_cast;
    return std::uint64_t(duration_cast<std::chrono::nanoseconds>(stamp.time_since_epoch()).count());
}

RecordedBatch::Stamp stampOf(std::uint64_t ns)
{
    const std::chrono::nanoseconds since(static_cast<std::chrono::nanoseconds::rep>(ns));
    return RecordedBatch::Stamp(std::chrono::duration_cast<RecordedBatch::Stamp::duration>(since));
}

void appendSection(QByteArray &out, const QByteArray &section)
{
    Varint::append(out, std::uint64_t(section.size()));
    out.append(section);
}

} // namespace

void BlockCodec::add(QStringView text, const std::vector<Stamp> &arrivals)
{
    const qsizetype lineCount = RecordedBatch::lineCount(text);
    if (lineCount == 0)
        return;
    ++batchCount;
    textTotal += text.size();
    Varint::append(batches, std::uint64_t(lineCount) * 2 + (text.endsWith(u'\n') ? 0 : 1));
    Stamp arrival{};
    qsizetype start = 0;
    for (qsizetype i = 0; i < lineCount; ++i) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        if (std::size_t(i) < arrivals.size())
            arrival = arrivals[std::size_t(i)];
        addLine(text.sliced(start, end - start), arrival);
        start = end + 1;
    }
}

void BlockCodec::addLine(QStringView line, Stamp arrival)
{
    ++lineTotal;
    FrameNumbers frame;
    const bool isFrame = readFrame(line, frame);
    std::uint64_t expectedStep = 0;
    if (isFrame) {
        shapes.append('\0');
        Varint::append(zeros, frame.distanceZeros);
        Varint::append(zeros, frame.timeZeros);
        Varint::append(distances, Varint::zigzag(frame.distance - lastDistance));
        Varint::append(times, Varint::zigzag(frame.time - lastTime));
        if (lastWasFrame)
            expectedStep = (frame.time - lastTime) * nsPerMs;
        lastDistance = frame.distance;
        lastTime = frame.time;
    } else {
        shapes.append('\1');
        Varint::append(literals, std::uint64_t(line.size()));
        for (const QChar c : line) {
            std::array<char, 2> unit{};
            qToLittleEndian<quint16>(c.unicode(), unit.data());
            literals.append(unit.data(), 2);
        }
    }
    const std::uint64_t ns = nanoseconds(arrival);
    Varint::append(arrivalSteps, Varint::zigzag(ns - lastArrival - expectedStep));
    lastArrival = ns;
    lastWasFrame = isFrame;
}

qsizetype BlockCodec::rawSize() const
{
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
    header.payloadCrc = Crc32c::compute(stored.constData(), std::size_t(stored.size()));
    return header.encode() + stored;
}

BlockCodec::Payload BlockCodec::take()
{
    QByteArray raw;
    raw.reserve(rawSize() + 10);
    Varint::append(raw, batchCount);
    for (const QByteArray *section : {&batches, &shapes, &zeros, &distances, &times, &arrivalSteps, &literals})
        appendSection(raw, *section);

    Payload payload;
    payload.rawSize = quint32(raw.size());
    payload.lines = lineTotal;
    payload.stored.resize(qsizetype(ZSTD_compressBound(std::size_t(raw.size()))));
    const std::size_t stored = ZSTD_compress(payload.stored.data(), std::size_t(payload.stored.size()),
                                             raw.constData(), std::size_t(raw.size()), compressionLevel);
    if (ZSTD_isError(stored))
        payload.stored.clear();
    else
        payload.stored.truncate(qsizetype(stored));
    *this = BlockCodec();
    return payload;
}

std::optional<std::vector<RecordedBatch>> BlockCodec::decode(const QByteArray &stored, quint32 rawSize,
                                                            quint32 lines, int port)
{
    // The size is checked before anything that large is allocated.
    if (ZSTD_getFrameContentSize(stored.constData(), std::size_t(stored.size())) != rawSize)
        return std::nullopt;
    QByteArray raw(qsizetype(rawSize), '\0');
    const std::size_t size = ZSTD_decompress(raw.data(), std::size_t(raw.size()), stored.constData(),
                                             std::size_t(stored.size()));
    if (ZSTD_isError(size) || size != rawSize)
        return std::nullopt;

    Varint::Cursor whole(raw.constData(), raw.size());
    const std::uint64_t batchTotal = whole.next();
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

    std::vector<RecordedBatch> batches;
    batches.reserve(std::size_t(batchTotal));
    std::uint64_t linesSeen = 0;
    qsizetype textSize = 0;
    std::uint64_t lastDistance = 0;
    std::uint64_t lastTime = 0;
    std::uint64_t lastArrival = 0;
    bool lastWasFrame = false;
    for (std::uint64_t b = 0; b < batchTotal; ++b) {
        const std::uint64_t code = batchSection.next();
        const std::uint64_t lineCount = code >> 1;
        if (!batchSection.ok() || lineCount == 0 || lineCount > lines - linesSeen)
            return std::nullopt;
        linesSeen += lineCount;
        RecordedBatch batch;
        batch.port = port;
        batch.arrivals.reserve(std::size_t(lineCount));
        batch.sensorTimesMs.reserve(std::size_t(lineCount));
        for (std::uint64_t i = 0; i < lineCount; ++i) {
            const char *shape = shapes.take(1);
            if (!shape || (*shape != '\0' && *shape != '\1'))
                return std::nullopt;
            const bool isFrame = *shape == '\0';
            std::uint64_t expectedStep = 0;
            if (isFrame) {
                const std::uint64_t distanceZeros = zeros.next();
                const std::uint64_t timeZeros = zeros.next();
                const std::uint64_t distance = lastDistance + Varint::unzigzag(distances.next());
                const std::uint64_t time = lastTime + Varint::unzigzag(times.next());
                if (distanceZeros > std::uint64_t(maxLeadingZeros) || timeZeros > std::uint64_t(maxLeadingZeros))
                    return std::nullopt;
                batch.text += QLatin1String("YY");
                batch.text += QString(qsizetype(distanceZeros), u'0');
                batch.text += QString::number(distance);
                batch.text += u'T';
                batch.text += QString(qsizetype(timeZeros), u'0');
                batch.text += QString::number(time);
                batch.text += u'E';
                if (lastWasFrame)
                    expectedStep = (time - lastTime) * nsPerMs;
                batch.sensorTimesMs.push_back(time <= std::uint64_t(std::numeric_limits<qint64>::max())
                                                  ? qint64(time)
                                                  : -1);
                lastDistance = distance;
                lastTime = time;
            } else {
                const std::uint64_t units = literals.next();
                const char *bytes = literals.take(units > rawSize ? std::uint64_t(rawSize) + 1 : units * 2);
                if (!bytes)
                    return std::nullopt;
                for (std::uint64_t u = 0; u < units; ++u) {
                    const QChar c(qFromLittleEndian<quint16>(bytes + 2 * u));
                    // A line feed inside a line would split it on the way back.
                    if (c == u'\n')
                        return std::nullopt;
                    batch.text += c;
                }
                batch.sensorTimesMs.push_back(-1);
            }
            lastArrival += Varint::unzigzag(arrivalSteps.next()) + expectedStep;
            batch.arrivals.push_back(stampOf(lastArrival));
            lastWasFrame = isFrame;
            if (i + 1 < lineCount || (code & 1u) == 0)
                batch.text += u'\n';
            if (textSize + batch.text.size() > maxTextSize)
                return std::nullopt;
        }
        textSize += batch.text.size();
        batches.push_back(std::move(batch));
    }
    for (const Varint::Cursor &section : sections) {
        if (!section.ok() || !section.atEnd())
            return std::nullopt;
    }
    if (linesSeen != lines)
        return std::nullopt;
    return batches;
}
