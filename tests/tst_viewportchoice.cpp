/*
 * Checks two decisions of ViewportChoice through Qt's data-driven tests: whether a GL_RENDERER
 * string names a software rasterizer, and which viewport choose() picks, with its reason, from
 * whether a context was made, the renderer and the requested viewport. Each _data slot fills a
 * table whose columns its partner slot fetches by the same names, so a column renamed in one must
 * be renamed in the other.
 */
#include "curves/viewportchoice.h"

#include <QTest>

using Viewport = ViewportChoice::Viewport;
using Reason = ViewportChoice::Reason;
// Registering both enums lets QTest store them in table columns and lets QFETCH read them back.
Q_DECLARE_METATYPE(Viewport)
Q_DECLARE_METATYPE(Reason)

class TestViewportChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void software_data();
    void software();
    void choice_data();
    void choice();
};

void TestViewportChoice::software_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("software");

    // GL_RENDERER as the drivers report it.
    QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
    QTest::newRow("softpipe") << "softpipe" << true;
    QTest::newRow("classic swrast") << "Software Rasterizer" << true;
    QTest::newRow("zink over lavapipe")
        << "zink Vulkan 1.3(llvmpipe (LLVM 15.0.7, 256 bits) (MESA_LLVMPIPE))" << true;
    QTest::newRow("SwiftShader") << "Google SwiftShader" << true;
    QTest::newRow("Windows' own") << "GDI Generic" << true;
    QTest::newRow("WARP") << "D3D12 (Microsoft Basic Render Driver)" << true;
    QTest::newRow("macOS fallback") << "Apple Software Renderer" << true;
    // This row differs from the first only in case and drops the rest, so matching is expected to
    // ignore case.
    QTest::newRow("upper case") << "LLVMPIPE" << true;
    // Graphics cards, some of whose names mention LLVM, the compiler their driver uses.
    QTest::newRow("Intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
    // A hardware driver's string can mention LLVM, so LLVM alone must not count as software.
    QTest::newRow("AMD") << "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)"
                         << false;
    QTest::newRow("NVIDIA") << "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2" << false;
    QTest::newRow("D3D12 on a card") << "D3D12 (NVIDIA GeForce RTX 3060)" << false;
    QTest::newRow("VMware host card") << "SVGA3D; build: RELEASE; LLVM;" << false;
    QTest::newRow("virtio host card") << "virgl (AMD Radeon RX 6600)" << false;
    QTest::newRow("Apple") << "Apple M1" << false;
    // An empty name is not treated as software.
    QTest::newRow("empty") << "" << false;
}

void TestViewportChoice::software()
{
    QFETCH(QString, renderer);
    QFETCH(bool, software);
    QCOMPARE(ViewportChoice::isSoftwareRenderer(renderer), software);
}

void TestViewportChoice::choice_data()
{
    QTest::addColumn<bool>("contextMade");
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<Viewport>("viewport");
    QTest::addColumn<Reason>("reason");

    const QString card = QStringLiteral("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2");
    const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
    QTest::newRow("graphics card") << true << card << "" << Viewport::OpenGL << Reason::Hardware;
    QTest::newRow("software renderer") << true << llvmpipe << "" << Viewport::Raster
                                       << Reason::SoftwareRenderer;
    // A renderer of only whitespace is expected to count as not named, falling back to raster with
    // its own reason.
    QTest::newRow("renderer not named") << true << " " << "" << Viewport::Raster
                                        << Reason::UnknownRenderer;
    QTest::newRow("no context") << false << card << "" << Viewport::Raster << Reason::NoContext;
    // Asking for OpenGL cannot make a context.
    QTest::newRow("no context, OpenGL asked") << false << "" << "opengl" << Viewport::Raster
                                              << Reason::NoContext;
    // The request is expected to match after trimming, regardless of case, and to override the
    // software-renderer fallback.
    QTest::newRow("OpenGL asked on a software renderer")
        << true << llvmpipe << " OpenGL " << Viewport::OpenGL << Reason::Asked;
    QTest::newRow("raster asked on a card") << true << card << "RASTER" << Viewport::Raster
                                            << Reason::Asked;
    // Unrecognised requests are ignored: the result is what an empty request gives, hardware here
    // and software in the next row.
    QTest::newRow("unknown request") << true << card << "vulkan" << Viewport::OpenGL
                                     << Reason::Hardware;
    QTest::newRow("unknown request, software") << true << llvmpipe << "gl" << Viewport::Raster
                                               << Reason::SoftwareRenderer;
}

void TestViewportChoice::choice()
{
    QFETCH(bool, contextMade);
    QFETCH(QString, renderer);
    QFETCH(QString, asked);
    QFETCH(Viewport, viewport);
    QFETCH(Reason, reason);
    // Both fields are compared, so a right viewport reported with the wrong reason still fails.
    const ViewportChoice::Choice choice = ViewportChoice::choose(contextMade, renderer, asked);
    QCOMPARE(choice.viewport, viewport);
    QCOMPARE(choice.reason, reason);
}

// No application object is built, so these tests need no display; choose() is handed the context
// result rather than making a context.
QTEST_APPLESS_MAIN(TestViewportChoice)
#include "tst_viewportchoice.moc"
