// Closes a window by its title the way a window manager does (a WM_DELETE_WINDOW client message), or
// resizes it.
//   close_window TITLE
//   close_window --resize TITLE WIDTH HEIGHT
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
Window findByName(Display* display, Window window, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) return window;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) found = findByName(display, children[i], title);
        if (children) XFree(children);
    }
    return found;
}
} // namespace

int main(int argc, char** argv) {
    const bool resize = argc == 5 && std::strcmp(argv[1], "--resize") == 0;
    if (argc != 2 && !resize) {
        std::fprintf(stderr, "usage: close_window TITLE | close_window --resize TITLE WIDTH HEIGHT\n");
        return 2;
    }
    const char* title = resize ? argv[2] : argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const Window window = findByName(display, DefaultRootWindow(display), title);
    if (!window) {
        std::fprintf(stderr, "no window named %s\n", title);
        XCloseDisplay(display);
        return 1;
    }
    if (resize) {
        XResizeWindow(display, window, static_cast<unsigned>(std::atoi(argv[3])), static_cast<unsigned>(std::atoi(argv[4])));
        XFlush(display);
        XCloseDisplay(display);
        return 0;
    }
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
