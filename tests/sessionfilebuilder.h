#pragma once

// Session files put together block by block, as a writer would have left them at any moment.

#include "recording/blockcodec.h"
#include "recording/blockheader.h"
#include "frames/framebatch.h"
#include "recording/sessionheader.h"
#include "recording/sessionindex.h"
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
    // What each frames block holds, for an index.
    std::vector<SessionIndex::Block> summaries;
    quint16 version;

    explicit SessionFileBuilder(qint64 startedMsUtc = 1'700'000'000'000, quint16 fileVersion = SessionHeader::currentVersion)
        : version(fileVersion)
    {
        SessionHeader header;
        header.startedMsUtc = startedMsUtc;
        header.startedSteadyNs = 123'456'789;
        // An earlier or later format: another number, its own checksum over the same layout.
        // Version 2 keeps its arrival steps in microseconds where it can and its index before
        // its end.
        header.version = version;
        bytes = header.encode();
    }

    // One frames block of the batches, all of one port.
    void addBlock(const std::vector<FrameBatch> &block)
    {
        BlockCodec codec(version);
        for (const FrameBatch &batch : block) {
            codec.addText(batch.text, batch.arrivals);
            batches.push_back(batch);
        }
        ZstdCompressor compressor(BlockCodec::compressionLevel);
        const BlockCodec::Payload payload = codec.take(compressor);
        frames += payload.lines;
        SessionIndex::Block summary = payload.summary;
        summary.offset = bytes.size();
        summary.port = block.front().port;
        summaries.push_back(summary);
        blockStarts << bytes.size();
        bytes += payload.block(block.front().port, quint32(blockStarts.size() - 1));
    }

    // The end block alone, as version 1 and a version 2 writer whose index could not be made
    // end a file.
    void addEnd()
    {
        blockStarts << bytes.size();
        bytes += BlockHeader::end(quint32(blockStarts.size() - 1), frames).encode();
    }

    // The index of the frames blocks, then the end block, as a version 2 writer ends a file.
    void addIndexAndEnd()
    {
        SessionIndex index;
        for (const SessionIndex::Block &summary : summaries) {
            if (summary.port == 1 || summary.port == 2)
                index.add(summary);
        }
        ZstdCompressor compressor(BlockCodec::compressionLevel);
        blockStarts << bytes.size();
        bytes += index.endOfFile(123'456'789, quint32(blockStarts.size() - 1), frames, compressor);
    }

    qsizetype blockSize(qsizetype block) const
    {
        return (block + 1 < blockStarts.size() ? blockStarts[block + 1] : bytes.size()) - blockStarts[block];
    }
};
