// The session-file reader on whatever a disk may hand it. Three kinds of input, chosen by the
// first byte:
//  - a file as it is: the reader must not crash, and what it reports must hang together
//    (a stamp per reading, the frame count is the lines handed on, damage is in order, within
//    the file, and only its last stretch can be a torn tail, an index found by reading the
//    blocks names their readings);
//  - a block payload before compression, wrapped into a block whose checksums hold: the
//    decoder alone on arbitrary columns; whatever it accepts must come back the same through
//    the encoder;
//  - a sound file of generated batches, then cut and overwritten: every batch read back must
//    be one that was written, whole and in order; a damaged block gives nothing.
#include "fuzz/fuzzcheck.h"
#include "recording/blockcodec.h"
#include "recording/blockheader.h"
#include "recording/crc32c.h"
#include "recording/sessionindex.h"
#include "recording/sessionreader.h"
#include "recording/zstdcontext.h"
#include "tests/sessionfilebuilder.h"
#include "tests/sessionreadback.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>
#include <zstd.h>

#include <array>
#include <cstdint>

namespace {

// One stamp per line of a batch read back: that of the line's first reading, or of the line
// before for a line without one. Encoded with them, the batch reads back the same.
std::vector<FrameBatch::Stamp> lineStamps(const FrameBatch &batch)
{
    std::vector<FrameBatch::Stamp> stamps;
    std::size_t reading = 0;
    FrameBatch::Stamp last{};
    const QString body = batch.text.endsWith(u'\n') ? batch.text.chopped(1) : batch.text;
    for (const QString &line : body.split(u'\n')) {
        const auto found = std::size_t(FrameParser::parseAll(line).size());
        if (found > 0)
            last = batch.arrivals[reading];
        reading += found;
        stamps.push_back(last);
    }
    return stamps;
}

SessionReadBack readAll(const QByteArray &bytes)
{
    const SessionReadBack outcome(bytes);

    qint64 lines = 0;
    std::array<qint64, 2> readings{};
    for (const FrameBatch &batch : outcome.batches) {
        const auto count = std::size_t(FrameBatch::lineCount(batch.text));
        require(count > 0, "a batch without lines");
        require(batch.arrivals.size() == std::size_t(batch.readings.size()), "one stamp per reading");
        require(batch.port >= 1 && batch.port <= 255, "a port");
        lines += qint64(count);
        if (batch.port == 1 || batch.port == 2)
            readings[std::size_t(batch.port - 1)] += batch.readings.size();
    }
    require(lines == outcome.frames, "the frame count is the lines handed on");
    qint64 after = SessionHeader::size;
    const std::vector<SessionReader::Damage> &damage = outcome.damage;
    for (std::size_t i = 0; i < damage.size(); ++i) {
        require(damage[i].offset >= after && damage[i].size > 0, "damage in order");
        after = damage[i].offset + damage[i].size;
        require(after <= bytes.size(), "damage within the file");
        require(damage[i].kind == SessionReader::Damage::Kind::CorruptBlock || i + 1 == damage.size(),
                "only the last stretch is a torn tail");
    }
    require(outcome.soundEnd <= bytes.size(), "sound end within the file");

    // Counting by checksums alone skips decompression, so it may count a block that does not
    // decode, never miss one that does.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    SessionReader counter(&buffer);
    require(counter.read() == outcome.status, "the same status when counting");
    require(counter.frames() >= outcome.frames, "counting finds every sound block");

    // Without an end, the index is found by reading the blocks: it names what they hold.
    SessionReader indexer(&buffer);
    const std::optional<SessionIndex> index = indexer.index();
    require(index.has_value() == (outcome.status == SessionReader::Status::Ok), "an index of a readable file");
    if (index && !outcome.ended) {
        require(index->frames(1) == readings[0] && index->frames(2) == readings[1], "the index names the readings");
        for (const SessionIndex::Block &block : index->all())
            require(block.offset >= SessionHeader::size && block.offset < bytes.size(), "blocks within the file");
    }
    return outcome;
}

void wholeFile(FuzzedDataProvider &input)
{
    const std::string rest = input.ConsumeRemainingBytesAsString();
    readAll(QByteArray(rest.data(), qsizetype(rest.size())));
}

void payload(FuzzedDataProvider &input)
{
    const auto lines = input.ConsumeIntegralInRange<quint32>(0, 4096);
    const auto port = input.ConsumeIntegralInRange<int>(1, 2);
    const std::string raw = input.ConsumeRemainingBytesAsString();
    BlockCodec::Payload block;
    block.lines = lines;
    block.rawSize = quint32(raw.size());
    block.stored.resize(qsizetype(ZSTD_compressBound(raw.size())));
    const std::size_t stored = ZSTD_compress(block.stored.data(), std::size_t(block.stored.size()), raw.data(),
                                             raw.size(), 1);
    require(!ZSTD_isError(stored), "zstd compresses");
    block.stored.truncate(qsizetype(stored));

    SessionFileBuilder file;
    file.bytes += block.block(port, 0);
    const SessionReadBack outcome = readAll(file.bytes);
    if (outcome.batches.empty())
        return;
    require(outcome.frames == qint64(lines), "a decoded block has its lines");
    BlockCodec again;
    for (const FrameBatch &batch : outcome.batches)
        again.addText(batch.text, lineStamps(batch));
    ZstdCompressor compressor(1);
    ZstdDecompressor decompressor;
    const BlockCodec::Payload encoded = again.take(compressor);
    const std::optional<std::vector<FrameBatch>> decoded =
        BlockCodec::decode(encoded.stored, encoded.rawSize, encoded.lines, port, decompressor);
    require(decoded && decoded->size() == outcome.batches.size(), "what was read encodes again");
    for (std::size_t i = 0; i < decoded->size(); ++i)
        require(sameBatch((*decoded)[i], outcome.batches[i]), "and comes back the same, readings and stamps");
}

void damagedFile(FuzzedDataProvider &input)
{
    static const char alphabet[] = "YYT0123456789E\n\nxE";
    SessionFileBuilder file;
    const int blocks = input.ConsumeIntegralInRange<int>(1, 4);
    for (int b = 0; b < blocks; ++b) {
        std::vector<FrameBatch> batches;
        const int port = input.ConsumeIntegralInRange<int>(1, 2);
        const int count = input.ConsumeIntegralInRange<int>(1, 4);
        for (int i = 0; i < count; ++i) {
            FrameBatch batch;
            batch.port = port;
            const int length = input.ConsumeIntegralInRange<int>(1, 40);
            for (int c = 0; c < length; ++c)
                batch.text += QLatin1Char(alphabet[input.ConsumeIntegralInRange<std::size_t>(0, sizeof alphabet - 2)]);
            for (qsizetype line = 0; line < FrameBatch::lineCount(batch.text); ++line)
                batch.arrivals.emplace_back(std::chrono::nanoseconds(input.ConsumeIntegral<qint64>()));
            batches.push_back(batch);
        }
        file.addBlock(batches);
    }
    if (input.ConsumeBool())
        file.addEnd();
    QByteArray bytes = file.bytes;
    const int changes = input.ConsumeIntegralInRange<int>(0, 4);
    for (int i = 0; i < changes && !bytes.isEmpty(); ++i) {
        const auto at = input.ConsumeIntegralInRange<qsizetype>(0, bytes.size() - 1);
        if (input.ConsumeBool())
            bytes.truncate(at);
        else
            bytes[at] = char(input.ConsumeIntegral<quint8>());
    }

    const SessionReadBack outcome = readAll(bytes);
    std::size_t next = 0;
    for (const FrameBatch &batch : outcome.batches) {
        while (next < file.batches.size() && !sameBatch(asReadBack(file.batches[next]), batch))
            ++next;
        require(next < file.batches.size(), "every batch read was written, in order");
        ++next;
    }
    if (bytes == file.bytes)
        require(outcome.batches.size() == file.batches.size(), "an untouched file reads whole");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        wholeFile(input);
        break;
    case 1:
        payload(input);
        break;
    default:
        damagedFile(input);
        break;
    }
    return 0;
}
