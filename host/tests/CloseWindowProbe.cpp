// close_window_probe TITLE: asks each top-level window of the display whose
// title is TITLE to close, as a window manager's close button does (a
// WM_DELETE_WINDOW message). Prints "closed: N"; exit status 0 when N > 0,
// 1 when no such window, 2 without a display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

int CloseNamed(Display* display, Window window, const char* title, Atom protocols, Atom deleteWindow, int depth)
{
    int closed = 0;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        if (!std::strcmp(name, title)) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            if (XSendEvent(display, window, False, NoEventMask, &event)) ++closed;
        }
        XFree(name);
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (depth < 3 && XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) closed += CloseNamed(display, children[i], title, protocols, deleteWindow, depth + 1);
        if (children) XFree(children);
    }
    return closed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: close_window_probe TITLE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "close_window_probe: no display\n");
        return 2;
    }
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    const int closed = CloseNamed(display, DefaultRootWindow(display), argv[1], protocols, deleteWindow, 0);
    XSync(display, False);
    XCloseDisplay(display);
    std::printf("closed: %d\n", closed);
    return closed > 0 ? 0 : 1;
}
