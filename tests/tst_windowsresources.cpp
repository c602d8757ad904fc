#include <QFile>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

// The executable's Windows resources. Windows ignores a manifest it cannot read, and a wrong
// namespace or ID silently drops the part it carries, so the manifest's content is checked
// here; the resource script is compiled by the MinGW resource compiler (a fixture of this
// test) and its output read back, so that a broken script fails here and not first on Windows.
class TestWindowsResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manifestExecutionLevel();
    void manifestSupportedOs_data();
    void manifestSupportedOs();
    void compiledIcon();
    void compiledManifest();
};

namespace {

const QString manifestPath = QStringLiteral(TAVLIN_SOURCE_DIR "/resources/tavlin.manifest");
const QString icoPath = QStringLiteral(TAVLIN_SOURCE_DIR "/resources/icons/VORA.ico");

const QString asmV1 = QStringLiteral("urn:schemas-microsoft-com:asm.v1");
const QString asmV3 = QStringLiteral("urn:schemas-microsoft-com:asm.v3");
const QString compatibilityV1 = QStringLiteral("urn:schemas-microsoft-com:compatibility.v1");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

struct Manifest
{
    QString error;           // empty when the document is well-formed
    QString rootNamespace;
    QString executionLevel;  // of requestedExecutionLevel inside trustInfo (asm.v3)
    QString uiAccess;
    QStringList supportedOs; // Id attributes of supportedOS inside compatibility.v1
};

Manifest readManifest()
{
    Manifest manifest;
    QFile file(manifestPath);
    if (!file.open(QIODevice::ReadOnly)) {
        manifest.error = file.errorString();
        return manifest;
    }
    QXmlStreamReader xml(&file);
    QStringList path; // element names with their namespace, root first
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString element = xml.namespaceUri().toString() + QLatin1Char('|') + xml.name().toString();
            path.append(element);
            if (path.size() == 1)
                manifest.rootNamespace = xml.namespaceUri().toString();
            const QStringList trust{asmV1 + QStringLiteral("|assembly"), asmV3 + QStringLiteral("|trustInfo"),
                                    asmV3 + QStringLiteral("|security"),
                                    asmV3 + QStringLiteral("|requestedPrivileges"),
                                    asmV3 + QStringLiteral("|requestedExecutionLevel")};
            if (path == trust) {
                manifest.executionLevel = xml.attributes().value(QStringLiteral("level")).toString();
                manifest.uiAccess = xml.attributes().value(QStringLiteral("uiAccess")).toString();
            }
            const QStringList os{asmV1 + QStringLiteral("|assembly"),
                                 compatibilityV1 + QStringLiteral("|compatibility"),
                                 compatibilityV1 + QStringLiteral("|application"),
                                 compatibilityV1 + QStringLiteral("|supportedOS")};
            if (path == os)
                manifest.supportedOs.append(xml.attributes().value(QStringLiteral("Id")).toString());
        } else if (xml.isEndElement()) {
            path.removeLast();
        }
    }
    if (xml.hasError())
        manifest.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return manifest;
}

// One entry of a compiled .res file. Types and names are either numbers or strings.
struct Resource
{
    QString type;
    QString name;
    QByteArray data;
};

// Reads a name or type field that must end before `end`: 0xFFFF followed by a number, or a
// NUL-terminated UTF-16 string.
QString readId(const QByteArray &res, qsizetype &at, qsizetype end)
{
    if (at + 4 <= end && qFromLittleEndian<quint16>(res.constData() + at) == 0xFFFF) {
        const quint16 number = qFromLittleEndian<quint16>(res.constData() + at + 2);
        at += 4;
        return QString::number(number);
    }
    QString text;
    for (; at + 2 <= end; at += 2) {
        const quint16 unit = qFromLittleEndian<quint16>(res.constData() + at);
        if (unit == 0) {
            at += 2;
            return text;
        }
        text.append(QChar(unit));
    }
    return QStringLiteral("<unterminated>");
}

// Parses the 32-bit .res format: a sequence of headers (data size, header size, type, name,
// then fixed fields) each followed by its data, both padded to four bytes.
bool readResources(const QByteArray &res, QList<Resource> &out)
{
    qsizetype at = 0;
    while (at + 8 <= res.size()) {
        const quint32 dataSize = qFromLittleEndian<quint32>(res.constData() + at);
        const quint32 headerSize = qFromLittleEndian<quint32>(res.constData() + at + 4);
        if (headerSize < 16 || at + qsizetype(headerSize) + qsizetype(dataSize) > res.size())
            return false;
        qsizetype field = at + 8;
        const qsizetype headerEnd = at + qsizetype(headerSize);
        Resource resource;
        resource.type = readId(res, field, headerEnd);
        resource.name = readId(res, field, headerEnd);
        resource.data = res.mid(at + headerSize, dataSize);
        // The first entry of every .res file is an empty marker of type 0.
        if (resource.type != QStringLiteral("0"))
            out.append(resource);
        at += qsizetype(headerSize) + qsizetype((dataSize + 3) & ~quint32(3));
    }
    return at == res.size();
}

QList<Resource> compiledResources()
{
    QList<Resource> resources;
    const QByteArray res = readAll(QStringLiteral(TAVLIN_WINDRES_OUTPUT));
    if (res.isEmpty() || !readResources(res, resources))
        return {};
    return resources;
}

const QString rtIcon = QStringLiteral("3");
const QString rtGroupIcon = QStringLiteral("14");
const QString rtManifest = QStringLiteral("24");

} // namespace

void TestWindowsResources::manifestExecutionLevel()
{
    const Manifest manifest = readManifest();
    QVERIFY2(manifest.error.isEmpty(), qPrintable(manifest.error));
    QCOMPARE(manifest.rootNamespace, asmV1);
    QCOMPARE(manifest.executionLevel, QStringLiteral("asInvoker"));
    QCOMPARE(manifest.uiAccess, QStringLiteral("false"));
}

void TestWindowsResources::manifestSupportedOs_data()
{
    QTest::addColumn<QString>("id");

    QTest::newRow("Vista") << QStringLiteral("{e2011457-1546-43c5-a5fe-008deee3d3f0}");
    QTest::newRow("7") << QStringLiteral("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}");
    QTest::newRow("8") << QStringLiteral("{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}");
    QTest::newRow("8.1") << QStringLiteral("{1f676c76-80e1-4239-95bb-83d0f6d0da78}");
    QTest::newRow("10") << QStringLiteral("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}");
}

void TestWindowsResources::manifestSupportedOs()
{
    QFETCH(QString, id);

    const Manifest manifest = readManifest();
    QVERIFY2(manifest.error.isEmpty(), qPrintable(manifest.error));
    QCOMPARE(manifest.supportedOs.count(id), 1);
    // Exactly the five systems, no stray or misspelt entries beside them.
    QCOMPARE(manifest.supportedOs.size(), 5);
}

void TestWindowsResources::compiledIcon()
{
    if (QByteArray(TAVLIN_WINDRES_OUTPUT).isEmpty())
        QSKIP("No MinGW resource compiler was found when the build was configured");
    const QList<Resource> resources = compiledResources();
    QVERIFY(!resources.isEmpty());

    // The icon group the shell shows for the program file, by the name the script gives it.
    const Resource *group = nullptr;
    for (const Resource &resource : resources) {
        if (resource.type == rtGroupIcon)
            group = &resource;
    }
    QVERIFY(group);
    QCOMPARE(group->name, QStringLiteral("IDI_ICON1"));
    const QByteArray &dir = group->data;
    QCOMPARE(dir.size(), 6 + 14);
    QCOMPARE(qFromLittleEndian<quint16>(dir.constData() + 2), quint16(1)); // icon
    QCOMPARE(qFromLittleEndian<quint16>(dir.constData() + 4), quint16(1)); // one image
    QCOMPARE(int(quint8(dir.at(6))), 0);                                  // 256 wide
    QCOMPARE(int(quint8(dir.at(7))), 0);                                  // 256 high
    QCOMPARE(qFromLittleEndian<quint16>(dir.constData() + 12), quint16(32));
    const QString imageId = QString::number(qFromLittleEndian<quint16>(dir.constData() + 18));

    // The image it points at is the embedded icon file's image, byte for byte.
    const QByteArray ico = readAll(icoPath);
    QVERIFY(ico.size() > 22);
    const QByteArray icoImage =
        ico.mid(qFromLittleEndian<quint32>(ico.constData() + 18), qFromLittleEndian<quint32>(ico.constData() + 14));
    int images = 0;
    for (const Resource &resource : resources) {
        if (resource.type != rtIcon)
            continue;
        ++images;
        QCOMPARE(resource.name, imageId);
        QVERIFY(resource.data == icoImage);
    }
    QCOMPARE(images, 1);
}

void TestWindowsResources::compiledManifest()
{
    if (QByteArray(TAVLIN_WINDRES_OUTPUT).isEmpty())
        QSKIP("No MinGW resource compiler was found when the build was configured");
    const QList<Resource> resources = compiledResources();
    QVERIFY(!resources.isEmpty());

    // Windows looks for the process manifest under ID 1 of the manifest type.
    int manifests = 0;
    for (const Resource &resource : resources) {
        if (resource.type != rtManifest)
            continue;
        ++manifests;
        QCOMPARE(resource.name, QStringLiteral("1"));
        QVERIFY(resource.data == readAll(manifestPath));
    }
    QCOMPARE(manifests, 1);
}

QTEST_GUILESS_MAIN(TestWindowsResources)
#include "tst_windowsresources.moc"
