#pragma once

#include <QStringView>

// Which viewport the graph's chart is drawn through. An OpenGL viewport pays where a graphics
// card draws; where OpenGL is drawn in software (Mesa's llvmpipe and its kin, as on virtual
// machines, remote desktops and PCs without a vendor driver) the same repaints cost the GUI
// thread about twice what the raster viewport costs, and a great deal more memory.
class ViewportChoice
{
public:
    enum class Viewport { Raster, OpenGL };
    enum class Reason {
        NoContext,        // no OpenGL context can be made here
        Hardware,         // the renderer is a graphics card's
        SoftwareRenderer, // the renderer draws on the CPU
        UnknownRenderer,  // a context, but it does not name its renderer
        Asked,            // the environment variable below said which
    };
    struct Choice
    {
        Viewport viewport = Viewport::Raster;
        Reason reason = Reason::NoContext;
    };

    // The environment variable that overrides the choice: "opengl" (where a context can be
    // made) or "raster"; anything else leaves it to the renderer.
    static constexpr const char *variable = "TAVLIN_GRAPH_VIEWPORT";

    // Whether `renderer`, an OpenGL context's GL_RENDERER text, names an implementation that
    // draws on the CPU.
    static bool isSoftwareRenderer(QStringView renderer);

    // The viewport for a context that could (`contextMade`) or could not be made, whose
    // renderer is `renderer`, with `asked` the value of the variable above.
    static Choice choose(bool contextMade, QStringView renderer, QStringView asked);
};
