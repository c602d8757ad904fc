/*
 * Drives another program's windows from a test through one Xlib connection, which the constructor
 * opens and the destructor closes. The connection is kept as an untyped pointer in the header and
 * cast back by dpy before each call. Lookups walk the root window's viewable children and read
 * each one's title from its properties. Actions set focus or send synthetic events, then call
 * XSync, so the server has handled them before the method returns. Failed requests are passed over
 * through a process-wide error handler that is installed when the display opens.
 */
#include "xclient.h"

#include <QList>
#include <QPair>

#include <cstring>

// After every Qt header: Xlib defines macros such as None, KeyPress and Status. Its macros
// that hide casts (DefaultRootWindow, XA_*, AllPlanes) are avoided for their function forms.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Display *dpy(void *display)
{
    return static_cast<Display *>(display);
}

QString windowTitle(Display *display, Window window)
{
    // _NET_WM_NAME is read first; the older WM_NAME is read only when the first is missing or
    // gives an empty title.
    for (const char *name : {"_NET_WM_NAME", "WM_NAME"}) {
        const Atom property = XInternAtom(display, name, False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char *data = nullptr;
        // The length is counted in 32-bit units, so at most 4096 bytes of a title are read. The
        // data is taken as text only when the property has 8-bit items.
        if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type,
                               &format, &count, &remaining, &data) != Success)
            continue;
        QString title;
        if (data && format == 8)
            title = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(count));
        // Xlib may hand back data even for a property whose format is not used, so it is freed
        // whether or not it was read.
        if (data)
            XFree(data);
        if (!title.isEmpty())
            return title;
    }
    return QString();
}

// Viewable children of the root window, with their titles. Without a window manager these
// are the programs' top-level windows themselves.
QList<QPair<Window, QString>> topLevels(Display *display)
{
    QList<QPair<Window, QString>> found;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    // A failed query leaves the list empty, so findWindow answers 0 and titles gives an empty
    // list.
    if (!XQueryTree(display, XDefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A window that went away between the query and this call fails here and is skipped;
        // ignoreErrors keeps that failure from ending the process.
        if (XGetWindowAttributes(display, children[i], &attributes)
            && attributes.map_state == IsViewable)
            found.append({children[i], windowTitle(display, children[i])});
    }
    if (children)
        XFree(children);
    return found;
}

// Failed requests on windows that went away meanwhile are expected, not fatal.
int ignoreErrors(Display *, XErrorEvent *)
{
    // Returning, where the default handler would exit, lets the calling function carry on with its
    // failure result.
    return 0;
}

} // namespace

XClient::XClient(const QString &displayName)
    : display(XOpenDisplay(displayName.toLocal8Bit().constData()))
{
    // The handler is set for the whole process, not for this connection, and stays set after the
    // destructor.
    if (display)
        XSetErrorHandler(ignoreErrors);
}

XClient::~XClient()
{
    if (display)
        XCloseDisplay(dpy(display));
}

XClient::WindowId XClient::findWindow(const QString &title) const
{
    // Each lookup asks the server again, so a window mapped since the last call is found.
    // XQueryTree lists children bottom to top, so with two equal titles the lower window wins.
    for (const auto &window : topLevels(dpy(display))) {
        if (window.second == title)
            return window.first;
    }
    return 0;
}

QStringList XClient::titles() const
{
    QStringList list;
    for (const auto &window : topLevels(dpy(display)))
        list.append(window.second);
    return list;
}

void XClient::focus(WindowId window)
{
    // With RevertToParent, focus passes to the window's parent if the window is later unmapped.
    XSetInputFocus(dpy(display), window, RevertToParent, CurrentTime);
    // XSync waits until the server has handled the request, so a following pressKey reaches the
    // focused window.
    XSync(dpy(display), False);
}

unsigned long XClient::pressKey(WindowId window, const char *keyName)
{
    Display *d = dpy(display);
    const KeySym symbol = XStringToKeysym(keyName);
    // Each call gets a new, larger stamp: the first is 1001, the next 1002. lastKeyTime can then
    // tell which press the program has handled.
    const unsigned long time = ++keyTime;
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = d;
        event.xkey.window = window;
        event.xkey.root = XDefaultRootWindow(d);
        event.xkey.subwindow = 0;
        event.xkey.time = time;
        event.xkey.x = event.xkey.y = event.xkey.x_root = event.xkey.y_root = 1;
        event.xkey.state = 0;
        // The keycode is looked up in the server's current keymap for the symbol that the name
        // gives.
        event.xkey.keycode = XKeysymToKeycode(d, symbol);
        event.xkey.same_screen = True;
        // The event goes to the clients that selected this kind of key event on the window; with
        // propagate set, it moves up to ancestors when none did.
        XSendEvent(d, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XSync(d, False);
    return time;
}

unsigned long XClient::lastKeyTime(WindowId window) const
{
    Display *d = dpy(display);
    const Atom userTime = XInternAtom(d, "_NET_WM_USER_TIME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    unsigned long time = 0;
    // Only one 32-bit item is asked for and used; a missing property or any other format leaves
    // the answer at 0.
    if (XGetWindowProperty(d, window, userTime, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &remaining, &data) == Success
        && data && format == 32 && count == 1)
        std::memcpy(&time, data, sizeof time); // 32-bit items come as longs
    if (data)
        XFree(data);
    return time;
}

void XClient::requestClose(WindowId window)
{
    Display *d = dpy(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // The message carries the WM_DELETE_WINDOW atom and a time in its long data, as a window
    // manager sends it; the client decides whether to close.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask and no propagation, the message goes only to the client that created the
    // window.
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}

QImage XClient::grab(WindowId window) const
{
    Display *d = dpy(display);
    XWindowAttributes attributes;
    // XGetImage needs a viewable window, so an unmapped or missing one gives a null image at once.
    if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsViewable)
        return QImage();
    // AllPlanes with ZPixmap gives one packed value per pixel, which the masks below split into
    // channels.
    XImage *pixels = XGetImage(d, window, 0, 0, static_cast<unsigned int>(attributes.width),
                               static_cast<unsigned int>(attributes.height), XAllPlanes(), ZPixmap);
    if (!pixels)
        return QImage();
    QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
    // Scales a masked field to 0..255. For mask 0xF800 the shift is 11 and top is 31, so a field
    // of 16 gives 16*255/31 = 131. With 8-bit fields top is 255 and the value passes through
    // unchanged.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const unsigned long value = (pixel & mask) >> shift;
        const unsigned long top = mask >> shift;
        return static_cast<int>(value * 255 / top);
    };
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            // XGetPixel reads the value whatever the depth and byte order of the server's image.
            const unsigned long pixel = XGetPixel(pixels, x, y);
            image.setPixel(x, y, qRgb(channel(pixel, pixels->red_mask),
                                      channel(pixel, pixels->green_mask),
                                      channel(pixel, pixels->blue_mask)));
        }
    }
    XDestroyImage(pixels);
    return image;
}
