#pragma once

// Session files put together block by block, as a writer would have left them at any moment.

#include "recording/blockcodec.h"
#include "recording/blockheader.h"
#include "frames/framebatch.h"
#include "recording/sessionheader.h"
#include "recording/zstdcontext.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <vector>

struct SessionFileBuilder
{
    QByteArray bytes;
    // Where each block begins, and where the file ends after it.
    QList<qsizetype> blockStarts;
    std::vector<FrameBatch> batches;
    quint32 frames = 0;

    explicit SessionFileBuilder(qint64 startedMsUtc = 1'700'000'000'000, quint16 version = SessionHeader::currentVersion)
    {
        SessionHeader header;
        header.startedMsUtc = startedMsUtc;
        header.startedSteadyNs = 123'456'789;
        bytes = header.encode();
        if (version != SessionHeader::currentVersion) {
            // A later format: another number, its own checksum over the same layout.
            qToLittleEndian<quint16>(version, bytes.data() + 8);
        }
    }

    // One frames block of the batches, all of one port.
    void addBlock(const std::vector<FrameBatch> &block)
    {
        BlockCodec codec;
        for (const FrameBatch &batch : block) {
            codec.addText(batch.text, batch.arrivals);
            batches.push_back(batch);
        }
        ZstdCompressor compressor(BlockCodec::compressionLevel);
        const BlockCodec::Payload payload = codec.take(compressor);
        frames += payload.lines;
        blockStarts << bytes.size();
        bytes += payload.block(block.front().port, quint32(blockStarts.size() - 1));
    }

    void addEnd()
    {
        blockStarts << bytes.size();
        bytes += BlockHeader::end(quint32(blockStarts.size() - 1), frames).encode();
    }

    qsizetype blockSize(qsizetype block) const
    {
        return (block + 1 < blockStarts.size() ? blockStarts[block + 1] : bytes.size()) - blockStarts[block];
    }
};
