/*
 * Wraps zstd's one-shot calls around a context made once for each object. compress() writes into a
 * buffer sized by zstd's worst-case bound and cuts it to the frame's length. decompress() compares
 * the frame's declared content size with the size expected before it allocates anything. If the
 * context could not be made, every call fails.
 */
#include "recording/zstdcontext.h"

#include <zstd.h>

void ZstdCompressor::Free::operator()(ZSTD_CCtx_s *owned) const
{
    ZSTD_freeCCtx(owned);
}

ZstdCompressor::ZstdCompressor(int compressionLevel)
    : context(ZSTD_createCCtx())
    , level(compressionLevel)
{
}

ZstdCompressor::~ZstdCompressor() = default;

QByteArray ZstdCompressor::compress(const QByteArray &raw)
{
    if (!context)
        return {};
    // The bound is the most one frame of this input can take, so the single call never runs out of
    // room.
    QByteArray stored(qsizetype(ZSTD_compressBound(std::size_t(raw.size()))), Qt::Uninitialized);
    const std::size_t size = ZSTD_compressCCtx(context.get(), stored.data(), std::size_t(stored.size()),
                                               raw.constData(), std::size_t(raw.size()), level);
    if (ZSTD_isError(size))
        return {};
    stored.truncate(qsizetype(size));
    return stored;
}

void ZstdDecompressor::Free::operator()(ZSTD_DCtx_s *owned) const
{
    ZSTD_freeDCtx(owned);
}

ZstdDecompressor::ZstdDecompressor()
    : context(ZSTD_createDCtx())
{
}

ZstdDecompressor::~ZstdDecompressor() = default;

bool ZstdDecompressor::decompress(const QByteArray &stored, quint32 rawSize, QByteArray &raw)
{
    // When the size is unknown or the frame is bad, zstd answers with a 64-bit marker value that
    // no quint32 can equal, so such frames are refused before the resize.
    if (!context || ZSTD_getFrameContentSize(stored.constData(), std::size_t(stored.size())) != rawSize)
        return false;
    raw.resize(qsizetype(rawSize));
    const std::size_t size = ZSTD_decompressDCtx(context.get(), raw.data(), std::size_t(raw.size()),
                                                 stored.constData(), std::size_t(stored.size()));
    return !ZSTD_isError(size) && size == rawSize;
}
