#include "testfiles.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QTest>
#include <QtEndian>

#include <cstdlib>

// The files embedded in the program and the icons the Linux install ships: each must be of the
// kind and pixel size that the code, the Windows and macOS tool chains and the desktops expect,
// and all icons must show the same picture.
class TestResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void images_data();
    void images();
    void pngLayout_data();
    void pngLayout();
    void icoDirectory();
    void icnsElements_data();
    void icnsElements();
    void icnsCoversFile();
    void bannerShowsSomething();
    void font();
    void linuxIcons_data();
    void linuxIcons();

private:
    QImage reference; // :/icons/VORA.png, the picture every other icon must match
};

namespace {

using namespace TestFiles;

quint32 bigEndian32(const QByteArray &data, qsizetype offset)
{
    return qFromBigEndian<quint32>(data.constData() + offset);
}

// Mean absolute difference of two equally sized images over all four channels, as a fraction
// of full scale. Renderings of one picture at one size stay well under one per cent; a different
// picture does not.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    if (x.size() != y.size())
        return 1.0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar *p = x.constScanLine(row);
        const uchar *q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 4 * 255);
}

// What Qt's smooth scaling makes of the reference at the given size.
QImage scaledReference(const QImage &reference, int size)
{
    return reference.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void TestResources::initTestCase()
{
    QVERIFY(reference.load(QStringLiteral(":/icons/VORA.png")));
}

void TestResources::images_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");

    QTest::newRow("icon png") << QStringLiteral(":/icons/VORA.png") << QByteArray("png")
                              << QSize(1024, 1024) << true;
    QTest::newRow("icon ico") << QStringLiteral(":/icons/VORA.ico") << QByteArray("ico")
                              << QSize(256, 256) << true;
    QTest::newRow("banner") << QStringLiteral(":/images/GrantBanner.png") << QByteArray("png")
                            << QSize(768, 227) << false;
}

void TestResources::images()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);

    // Qt's ICO reader is a plugin; without it the check below would say nothing about the file.
    QVERIFY2(QImageReader::supportedImageFormats().contains(format), format.constData());
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    QCOMPARE(reader.imageCount(), 1);
    QCOMPARE(reader.size(), size);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    QCOMPARE(image.hasAlphaChannel(), alpha);
}

void TestResources::pngLayout_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("colourType"); // PNG IHDR: 2 truecolour, 6 truecolour with alpha

    QTest::newRow("icon") << QStringLiteral(":/icons/VORA.png") << 6;
    QTest::newRow("banner") << QStringLiteral(":/images/GrantBanner.png") << 2;
}

void TestResources::pngLayout()
{
    QFETCH(QString, path);
    QFETCH(int, colourType);

    // A palette or grey image decodes to the same QImage; only the header tells RGB(A) apart.
    const QByteArray data = readAll(path);
    QVERIFY(data.size() > 33);
    QVERIFY(data.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(data.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(int(quint8(data.at(24))), 8); // bit depth
    QCOMPARE(int(quint8(data.at(25))), colourType);
}

void TestResources::icoDirectory()
{
    // One directory entry, 256 x 256 (stored as 0), 32 bits per pixel: the Windows shell picks
    // the largest image, and a low colour depth would lose the icon's soft edges.
    const QByteArray data = readAll(QStringLiteral(":/icons/VORA.ico"));
    QVERIFY(data.size() > 6 + 16);
    QCOMPARE(qFromLittleEndian<quint16>(data.constData() + 0), quint16(0)); // reserved
    QCOMPARE(qFromLittleEndian<quint16>(data.constData() + 2), quint16(1)); // icon, not cursor
    QCOMPARE(qFromLittleEndian<quint16>(data.constData() + 4), quint16(1)); // image count
    QCOMPARE(int(quint8(data.at(6))), 0);                                  // width 256
    QCOMPARE(int(quint8(data.at(7))), 0);                                  // height 256
    QCOMPARE(qFromLittleEndian<quint16>(data.constData() + 12), quint16(32));
    const quint32 bytes = qFromLittleEndian<quint32>(data.constData() + 14);
    const quint32 offset = qFromLittleEndian<quint32>(data.constData() + 18);
    QCOMPARE(qint64(offset) + bytes, qint64(data.size()));

    QImage image;
    QVERIFY(image.load(QStringLiteral(":/icons/VORA.ico")));
    QVERIFY(meanDifference(image, scaledReference(reference, 256)) < 0.01);
}

void TestResources::icnsElements_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<int>("size");

    QTest::newRow("icp4") << QByteArray("icp4") << 16;
    QTest::newRow("icp5") << QByteArray("icp5") << 32;
    QTest::newRow("ic07") << QByteArray("ic07") << 128;
    QTest::newRow("ic08") << QByteArray("ic08") << 256;
    QTest::newRow("ic09") << QByteArray("ic09") << 512;
    QTest::newRow("ic10") << QByteArray("ic10") << 1024;
}

void TestResources::icnsElements()
{
    QFETCH(QByteArray, type);
    QFETCH(int, size);

    // macOS reads a PNG of the element's own size from each of these types.
    const QByteArray data = readAll(QStringLiteral(":/icons/VORA.icns"));
    QVERIFY(data.startsWith("icns"));
    QByteArray payload;
    for (qsizetype at = 8; at + 8 <= data.size();) {
        const quint32 length = bigEndian32(data, at + 4);
        if (length < 8)
            break;
        if (data.mid(at, 4) == type)
            payload = data.mid(at + 8, length - 8);
        at += length;
    }
    QVERIFY2(!payload.isEmpty(), type.constData());
    QVERIFY(payload.startsWith("\x89PNG\r\n\x1a\n"));
    const QImage image = QImage::fromData(payload, "png");
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    const double tolerance = size < 64 ? 0.02 : 0.01; // small renderings differ more in detail
    QVERIFY(meanDifference(image, scaledReference(reference, size)) < tolerance);
}

void TestResources::icnsCoversFile()
{
    // The header's length and the chain of element lengths must end exactly at the end of the
    // file, or macOS rejects the whole icon.
    const QByteArray data = readAll(QStringLiteral(":/icons/VORA.icns"));
    QVERIFY(data.size() >= 8);
    QCOMPARE(qint64(bigEndian32(data, 4)), qint64(data.size()));
    qsizetype at = 8;
    while (at + 8 <= data.size()) {
        const quint32 length = bigEndian32(data, at + 4);
        QVERIFY(length >= 8);
        at += length;
    }
    QCOMPARE(at, data.size());
}

void TestResources::bannerShowsSomething()
{
    // Shown scaled to 100 pixels wide, its lettering must still be there: dark ink on a light
    // ground, well inside the edges (a plain frame is no acknowledgement) and in both the upper
    // and the lower half, where the two lines of text sit.
    QImage banner;
    QVERIFY(banner.load(QStringLiteral(":/images/GrantBanner.png")));
    const QImage shown = banner.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(shown.size(), QSize(100, 29));
    const QRect inner = shown.rect().adjusted(8, 3, -8, -3);
    const auto inkShare = [&shown](const QRect &area) {
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
        }
        return double(dark) / (area.width() * area.height());
    };
    const QRect upper(inner.left(), inner.top(), inner.width(), inner.height() / 2);
    const QRect lower(inner.left(), upper.bottom() + 1, inner.width(), inner.bottom() - upper.bottom());
    QVERIFY2(inkShare(upper) > 0.1, qPrintable(QString::number(inkShare(upper))));
    QVERIFY2(inkShare(lower) > 0.1, qPrintable(QString::number(inkShare(lower))));
    QVERIFY2(inkShare(inner) < 0.5, qPrintable(QString::number(inkShare(inner))));
}

void TestResources::font()
{
    const QByteArray data = readAll(QStringLiteral(":/fonts/AdwaitaSans-Regular.ttf"));
    QVERIFY(data.startsWith(QByteArray("\x00\x01\x00\x00", 4))); // TrueType outlines
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/AdwaitaSans-Regular.ttf"));
    QVERIFY(id >= 0);
    QVERIFY(!QFontDatabase::applicationFontFamilies(id).isEmpty());
}

void TestResources::linuxIcons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("size");

    const QString dir = QStringLiteral(TAVLIN_SOURCE_DIR "/resources/linux/icons/");
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
        QTest::addRow("%d", size) << dir + QString::number(size) + QStringLiteral(".png")
                                  << QByteArray("png") << size;
    // The scalable icon is the SVG source itself; rendering it here shows that the embedded
    // icons really come from it.
    QTest::newRow("svg") << QStringLiteral(TAVLIN_SOURCE_DIR "/resources/art/tavlin-icon.svg")
                         << QByteArray("svg") << 1024;
}

void TestResources::linuxIcons()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(int, size);

    QVERIFY2(QImageReader::supportedImageFormats().contains(format), format.constData());
    QImageReader reader(path, format);
    if (format == "svg")
        reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    const double tolerance = size < 64 ? 0.02 : 0.01;
    const double difference = meanDifference(image, scaledReference(reference, size));
    QVERIFY2(difference < tolerance, qPrintable(QString::number(difference)));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
