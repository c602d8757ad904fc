/*
 * Picks the chart's viewport by fixed precedence: a missing context always means raster, then the
 * environment override, then an unnamed renderer, then the software list, and otherwise OpenGL.
 */
#include "curves/viewportchoice.h"

#include <QString>

bool ViewportChoice::isSoftwareRenderer(QStringView renderer)
{
    // Mesa's drivers that draw on the CPU (llvmpipe, softpipe, the classic swrast, OSMesa, and
    // lavapipe under zink), Google's SwiftShader, Windows' own OpenGL 1.1 and WARP, and macOS's
    // fallback.
    static constexpr QLatin1String software[] = {
        QLatin1String("llvmpipe"),
        QLatin1String("softpipe"),
        QLatin1String("swrast"),
        QLatin1String("software rasterizer"),
        QLatin1String("mesa offscreen"),
        QLatin1String("lavapipe"),
        QLatin1String("swiftshader"),
        QLatin1String("gdi generic"),
        QLatin1String("microsoft basic render"),
        QLatin1String("apple software renderer"),
    };
    // A name matches anywhere in the renderer text, in any case, so longer renderer strings that
    // contain one still count.
    for (const QLatin1String name : software) {
        if (renderer.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

ViewportChoice::Choice ViewportChoice::choose(bool contextMade, QStringView renderer,
                                              QStringView asked)
{
    // Checked before the override, so asking for "opengl" cannot force it without a context.
    if (!contextMade)
        return {Viewport::Raster, Reason::NoContext};
    // Surrounding spaces and letter case are ignored, so " OpenGL " counts as asking.
    const QStringView request = asked.trimmed();
    if (request.compare(QLatin1String("opengl"), Qt::CaseInsensitive) == 0)
        return {Viewport::OpenGL, Reason::Asked};
    if (request.compare(QLatin1String("raster"), Qt::CaseInsensitive) == 0)
        return {Viewport::Raster, Reason::Asked};
    // A renderer text of only whitespace counts as unnamed.
    if (renderer.trimmed().isEmpty())
        return {Viewport::Raster, Reason::UnknownRenderer};
    if (isSoftwareRenderer(renderer))
        return {Viewport::Raster, Reason::SoftwareRenderer};
    return {Viewport::OpenGL, Reason::Hardware};
}
