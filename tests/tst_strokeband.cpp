/*
 * Checks StrokeBand, which fills an antialiased straight stroke directly into an image, limited to
 * a range of rows and a clip region. The main test compares its result with what QPainter's raster
 * engine draws for the same flat-capped line, clipped to the same rows and region. bodyRows picks
 * rows clear of both caps, so the comparison covers only the body of the stroke. A patterned
 * background makes any pixel written in the wrong place or blended with the wrong share visible.
 * Two further tests check that writes stay within the rows, the clip and the image, and that
 * StrokeBand::target returns the painter's image only for some painter setups.
 */
#include "graph/strokeband.h"

#include "paintcheck.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QRegion>
#include <QTest>

#include <cmath>

namespace {

// A fully opaque pen colour (alpha ff), so blending depends only on coverage.
constexpr QRgb pen = 0xff00a05a;

// A background whose every pixel differs from its neighbours, so that a pixel blended with the
// wrong share, or written where it should not be, shows.
QImage background(QImage::Format format)
{
    QImage image(160, 120, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 7 + y * 53) % 256, (x + y) % 256));
    }
    return image;
}

// The rows strictly between the caps of a stroke of `width` along `line`.
QPair<int, int> bodyRows(const QLineF &line, double width)
{
    const double high = std::min(line.y1(), line.y2());
    const double low = std::max(line.y1(), line.y2());
    // endRow is exclusive. Example: a line from y 5.7 to 110.2 with width 3 gives ceil(5.7 + 1.5)
    // = 8 and floor(110.2 - 1.5) = 108, so rows 8 to 107.
    return {int(std::ceil(high + width / 2)), int(std::floor(low - width / 2))};
}

// The raster engine's antialiased stroke of the same band: a flat-capped line, whose ends lie in
// the cap rows, clipped to the rows and the region.
QImage drawnByTheEngine(const QImage &start, const QLineF &line, double width, int firstRow,
                        int endRow, const QRegion &clip)
{
    QImage image = start;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(pen), width, Qt::SolidLine, Qt::FlatCap));
    // The same row limits that fill gets, as the rectangle of rows firstRow up to but not
    // including endRow, intersected with the clip.
    painter.setClipRegion(clip & QRegion(0, firstRow, image.width(), endRow - firstRow));
    painter.drawLine(line);
    return image;
}

} // namespace

class TestStrokeBand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillsAsTheEngineStrokes_data();
    void fillsAsTheEngineStrokes();
    void staysInsideItsRowsAndImage_data();
    void staysInsideItsRowsAndImage();
    void targetOnlyWhereWritingIsDrawing_data();
    void targetOnlyWhereWritingIsDrawing();
};

void TestStrokeBand::fillsAsTheEngineStrokes_data()
{
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<double>("width");
    QTest::addColumn<QRegion>("clip");
    QTest::addColumn<int>("format");

    const QRegion all(0, 0, 160, 120);
    // Two pieces with a gap, cutting through the band's rows and columns.
    const QRegion pieces = QRegion(0, 0, 70, 50) + QRegion(73, 30, 87, 90);
    const int premultiplied = int(QImage::Format_ARGB32_Premultiplied);
    const int opaque = int(QImage::Format_RGB32);
    QTest::newRow("steep, leaning right") << QLineF(40.3, 5.7, 47.9, 110.2) << 3.0 << all << premultiplied;
    QTest::newRow("steep, leaning left") << QLineF(47.9, 5.7, 40.3, 110.2) << 3.0 << all << premultiplied;
    QTest::newRow("upwards") << QLineF(47.9, 110.2, 40.3, 5.7) << 3.0 << all << premultiplied;
    // At x = 50.0 a width of 3 spans 48.5 to 51.5, covering columns 49 and 50 fully and columns 48
    // and 51 by half.
    QTest::newRow("vertical on a column's edge") << QLineF(50.0, 4.0, 50.0, 100.0) << 3.0 << all << premultiplied;
    // At x = 50.5 a width of 2 spans 49.5 to 51.5, covering column 50 fully and columns 49 and 51
    // by half.
    QTest::newRow("vertical through a column") << QLineF(50.5, 4.0, 50.5, 100.0) << 2.0 << all << premultiplied;
    // A width just over one pixel, so most pixels are only partly covered.
    QTest::newRow("little over a pixel") << QLineF(30.2, 3.1, 31.9, 90.6) << 1.2 << all << premultiplied;
    QTest::newRow("thick") << QLineF(60.4, 2.2, 75.1, 117.3) << 10.0 << all << premultiplied;
    QTest::newRow("diagonal") << QLineF(10.3, 10.6, 110.8, 111.1) << 3.0 << all << premultiplied;
    QTest::newRow("shallow") << QLineF(4.6, 20.3, 155.2, 60.8) << 3.0 << all << premultiplied;
    QTest::newRow("clipped in pieces") << QLineF(68.7, 3.3, 76.2, 115.9) << 4.0 << pieces << premultiplied;
    // The same stroke on a format without alpha, to check blending into opaque pixels.
    QTest::newRow("without alpha") << QLineF(40.3, 5.7, 47.9, 110.2) << 3.0 << all << opaque;
}

void TestStrokeBand::fillsAsTheEngineStrokes()
{
    QFETCH(QLineF, line);
    QFETCH(double, width);
    QFETCH(QRegion, clip);
    QFETCH(int, format);
    const QImage start = background(QImage::Format(format));
    const auto [firstRow, endRow] = bodyRows(line, width);
    // The row range must hold more than 10 rows, so the band being compared is not nearly empty.
    QVERIFY(endRow - firstRow > 10);

    QImage image = start;
    StrokeBand::fill(image, line, width, firstRow, endRow, clip, pen);
    const QImage reference = drawnByTheEngine(start, line, width, firstRow, endRow, clip);

    // The engine covers some pixels: the band is there to compare.
    QVERIFY(PaintCheck::imageDifference(reference, start, 0).first > 0);
    // The engine works out coverage in fixed point, a few levels from the exact share; a pixel
    // covered where it should not be, or left out, would be tens of levels off.
    const QPair<int, int> difference = PaintCheck::imageDifference(image, reference, 0);
    QVERIFY2(difference.second <= 4, qPrintable(PaintCheck::describeDifference(difference)));
}

void TestStrokeBand::staysInsideItsRowsAndImage_data()
{
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("endRow");
    QTest::addColumn<QRegion>("clip");
    QTest::addColumn<bool>("drawn");

    const QRegion all(0, 0, 160, 120);
    QTest::newRow("rows in the middle") << QLineF(40.3, -20.0, 47.9, 150.0) << 30 << 60 << all << true;
    // Rows from -300 to 500 reach past both edges of the 120-row image; only rows inside the image
    // may change.
    QTest::newRow("rows beyond the image") << QLineF(40.3, -500.0, 47.9, 700.0) << -300 << 500 << all << true;
    QTest::newRow("leaving on the left") << QLineF(-30.0, 0.0, 20.0, 120.0) << 0 << 120 << all << true;
    QTest::newRow("leaving on the right") << QLineF(140.0, 0.0, 190.0, 120.0) << 0 << 120 << all << true;
    // A band far outside the image must write nothing at all.
    QTest::newRow("far away") << QLineF(1e12, -1e12, 1e12 + 5, 1e12) << 0 << 120 << all << false;
    QTest::newRow("clip beyond the image") << QLineF(150.0, 0.0, 170.0, 120.0) << 0 << 120
                                           << QRegion(-50, -50, 400, 400) << true;
    // An empty clip allows no pixel to be written.
    QTest::newRow("empty clip") << QLineF(40.3, -20.0, 47.9, 150.0) << 0 << 120 << QRegion() << false;
}

void TestStrokeBand::staysInsideItsRowsAndImage()
{
    QFETCH(QLineF, line);
    QFETCH(int, firstRow);
    QFETCH(int, endRow);
    QFETCH(QRegion, clip);
    QFETCH(bool, drawn);
    const QImage start = background(QImage::Format_ARGB32_Premultiplied);
    QImage image = start;
    StrokeBand::fill(image, line, 3.0, firstRow, endRow, clip, pen);

    // The image bounds are not part of this rectangle; the loop below visits only pixels inside
    // the image. The clip's bounding rectangle equals the clip here because every clip in the data
    // is a single rectangle.
    const QRect allowed = QRect(0, firstRow, image.width(), endRow - firstRow) & clip.boundingRect();
    bool changedInside = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == start.pixel(x, y))
                continue;
            QVERIFY2(allowed.contains(x, y), qPrintable(QStringLiteral("pixel %1, %2 written").arg(x).arg(y)));
            changedInside = true;
        }
    }
    // Rows marked as not drawn require that no pixel changed; the other rows require at least one
    // changed pixel.
    QCOMPARE(changedInside, drawn);
}

void TestStrokeBand::targetOnlyWhereWritingIsDrawing_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("written");

    const int over = int(QPainter::CompositionMode_SourceOver);
    // Only the first two rows expect the image back: a premultiplied or alpha-less 32-bit image
    // with antialiasing, full opacity and SourceOver. Each later row changes exactly one of these
    // conditions.
    QTest::newRow("premultiplied image") << QStringLiteral("premultiplied") << true << 1.0 << over << true;
    QTest::newRow("image without alpha") << QStringLiteral("opaque") << true << 1.0 << over << true;
    QTest::newRow("image with plain alpha") << QStringLiteral("plain") << true << 1.0 << over << false;
    QTest::newRow("8-bit image") << QStringLiteral("indexed") << true << 1.0 << over << false;
    QTest::newRow("picture") << QStringLiteral("picture") << true << 1.0 << over << false;
    QTest::newRow("not antialiased") << QStringLiteral("premultiplied") << false << 1.0 << over << false;
    QTest::newRow("half opaque") << QStringLiteral("premultiplied") << true << 0.5 << over << false;
    QTest::newRow("source mode") << QStringLiteral("premultiplied") << true << 1.0
                                 << int(QPainter::CompositionMode_Source) << false;
}

void TestStrokeBand::targetOnlyWhereWritingIsDrawing()
{
    QFETCH(QString, device);
    QFETCH(bool, antialiased);
    QFETCH(double, opacity);
    QFETCH(int, mode);
    QFETCH(bool, written);

    QImage image;
    QPicture picture;
    // The target defaults to the image; only the picture case points the painter elsewhere.
    QPaintDevice *target = &image;
    if (device == QLatin1String("premultiplied"))
        image = QImage(20, 20, QImage::Format_ARGB32_Premultiplied);
    else if (device == QLatin1String("opaque"))
        image = QImage(20, 20, QImage::Format_RGB32);
    else if (device == QLatin1String("plain"))
        image = QImage(20, 20, QImage::Format_ARGB32);
    else if (device == QLatin1String("indexed"))
        image = QImage(20, 20, QImage::Format_Grayscale8);
    else
        target = &picture;

    QPainter painter(target);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setOpacity(opacity);
    painter.setCompositionMode(QPainter::CompositionMode(mode));
    QImage *found = StrokeBand::target(painter);
    QCOMPARE(found != nullptr, written);
    // When a target is found, it must be the very image the painter draws on, compared by address.
    if (found)
        QCOMPARE(found, &image);
}

QTEST_MAIN(TestStrokeBand)
#include "tst_strokeband.moc"
