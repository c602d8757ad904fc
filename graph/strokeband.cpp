#include "graph/strokeband.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

#include <algorithm>
#include <cmath>

namespace {

// The integral of min(max(u, 0), 1).
double rampIntegral(double u)
{
    if (u <= 0.0)
        return 0.0;
    if (u >= 1.0)
        return u - 0.5;
    return u * u / 2.0;
}

// The mean of min(max(a + slope * t, 0), 1) over t from 0 to 1: how much of a pixel row lies
// left of an edge that runs from x = a at its top to a + slope at its bottom, for a pixel
// whose left side is at x = 0.
double meanRamp(double a, double slope)
{
    if (std::abs(slope) < 1e-9)
        return std::clamp(a + slope / 2.0, 0.0, 1.0);
    return (rampIntegral(a + slope) - rampIntegral(a)) / slope;
}

// colour × alpha + pixel × (255 − alpha), per channel, divided by 255 and rounded.
QRgb blend(QRgb colour, QRgb pixel, uint alpha)
{
    const uint rest = 255 - alpha;
    uint low = (colour & 0xff00ff) * alpha + (pixel & 0xff00ff) * rest;
    low = (low + ((low >> 8) & 0xff00ff) + 0x800080) >> 8;
    uint high = ((colour >> 8) & 0xff00ff) * alpha + ((pixel >> 8) & 0xff00ff) * rest;
    high = high + ((high >> 8) & 0xff00ff) + 0x800080;
    return (high & 0xff00ff00) | (low & 0xff00ff);
}

// Asks for the cache line at `address` ahead of its use. The image is written by other threads
// too (the raster engine spreads large fills over a pool), so a band's next rows are seldom in
// this core's cache, and waiting for each in turn is most of what a row costs.
void prefetch(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 1);
#elif defined(_MSC_VER)
    _mm_prefetch(static_cast<const char *>(address), _MM_HINT_T0);
#else
    Q_UNUSED(address);
#endif
}

// Rows asked for ahead of the one being filled.
constexpr int prefetchRows = 8;

void cover(QRgb &pixel, double coverage, QRgb colour)
{
    const int alpha = int(coverage * 255.0 + 0.5);
    if (alpha >= 255)
        pixel = colour;
    else if (alpha > 0)
        pixel = blend(colour, pixel, uint(alpha));
}

} // namespace

QImage *StrokeBand::target(const QPainter &painter)
{
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    if (!painter.testRenderHint(QPainter::Antialiasing) || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    auto *image = static_cast<QImage *>(engine->paintDevice());
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    return image;
}

void StrokeBand::fill(QImage &image, const QLineF &line, double width, int firstRow, int endRow,
                      const QRegion &clip, QRgb colour)
{
    if (line.dy() == 0.0 || width <= 0.0)
        return;
    // Along a row both edges move by `slope` pixels; the band is `across` pixels wide in it.
    const double slope = line.dx() / line.dy();
    const double across = width * line.length() / std::abs(line.dy());
    // The left edge where it crosses the top of row 0.
    const double leftAtZero = line.x1() - line.y1() * slope - across / 2.0;
    const QRegion inside = clip & QRegion(image.rect()) & QRegion(0, firstRow, image.width(), std::max(0, endRow - firstRow));
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const double lower = std::min(0.0, slope);
    const double upper = std::max(0.0, slope);
    for (const QRect &rect : inside) {
        // Column numbers are kept within a column of the rectangle's, so that a point far
        // outside it converts safely and no address leaves the image.
        const auto columnOf = [&](double x) {
            return int(std::clamp(std::floor(x), double(rect.left() - 1), double(rect.right() + 1)));
        };
        const auto put = [&](QRgb *pixels, int column, double coverage) {
            if (column >= rect.left() && column <= rect.right())
                cover(pixels[column], coverage, colour);
        };
        for (int row = rect.top(); row <= rect.bottom(); ++row) {
            const int ahead = std::min(row + prefetchRows, rect.bottom());
            const int aheadColumn = std::clamp(columnOf(leftAtZero + ahead * slope), rect.left(), rect.right());
            prefetch(bits + ahead * stride + qsizetype(sizeof(QRgb)) * aheadColumn);
            auto *pixels = reinterpret_cast<QRgb *>(bits + row * stride);
            const double left = leftAtZero + row * slope; // at the top of the row
            const int leftColumn = columnOf(left + lower);
            const int rightColumn = columnOf(left + across + lower);
            if (left + upper <= leftColumn + 1 && left + across + upper <= rightColumn + 1) {
                // Each edge stays within one column in this row, as it does in most rows of a
                // steep stroke: the share of a column left of an edge is its mean position.
                const double middle = left + slope / 2.0;
                if (leftColumn == rightColumn) {
                    put(pixels, leftColumn, across);
                    continue;
                }
                put(pixels, leftColumn, leftColumn + 1 - middle);
                const int wholeEnd = std::min(rightColumn, rect.right() + 1);
                for (int column = std::max(leftColumn + 1, rect.left()); column < wholeEnd; ++column)
                    pixels[column] = colour;
                put(pixels, rightColumn, middle + across - rightColumn);
                continue;
            }
            // Columns the left edge passes through, those wholly inside, those the right edge
            // passes through.
            const int wholeFrom = columnOf(std::ceil(left + upper));
            const int wholeTo = rightColumn;
            const int end = std::min(rect.right() + 1, columnOf(std::ceil(left + across + upper)));
            for (int column = std::max(rect.left(), leftColumn); column < end; ++column) {
                if (column >= wholeFrom && column < wholeTo)
                    pixels[column] = colour;
                else
                    cover(pixels[column],
                          meanRamp(left + across - column, slope) - meanRamp(left - column, slope),
                          colour);
            }
        }
    }
}
