#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

struct ZSTD_CCtx_s;
struct ZSTD_DCtx_s;

// A zstd compression context, kept for the life of its owner: making one for each block
// would cost more than compressing a small block.
class ZstdCompressor
{
public:
    explicit ZstdCompressor(int level);
    ~ZstdCompressor();
    ZstdCompressor(const ZstdCompressor &) = delete;
    ZstdCompressor &operator=(const ZstdCompressor &) = delete;

    // `raw` as one zstd frame; empty when zstd fails.
    QByteArray compress(const QByteArray &raw);

private:
    struct Free
    {
        void operator()(ZSTD_CCtx_s *owned) const;
    };
    std::unique_ptr<ZSTD_CCtx_s, Free> context;
    int level;
};

// A zstd decompression context, kept for the life of its reader.
class ZstdDecompressor
{
public:
    ZstdDecompressor();
    ~ZstdDecompressor();
    ZstdDecompressor(const ZstdDecompressor &) = delete;
    ZstdDecompressor &operator=(const ZstdDecompressor &) = delete;

    // The content of the one zstd frame `stored`, if it decodes to exactly `rawSize` bytes. The
    // size is checked before anything that large is allocated.
    bool decompress(const QByteArray &stored, quint32 rawSize, QByteArray &raw);

private:
    struct Free
    {
        void operator()(ZSTD_DCtx_s *owned) const;
    };
    std::unique_ptr<ZSTD_DCtx_s, Free> context;
};
