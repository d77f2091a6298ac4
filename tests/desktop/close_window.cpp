// Closes a window by its title the way a window manager does (a WM_DELETE_WINDOW client message),
// resizes it, or clicks into it with the left mouse button (press and release at a window point).
//   close_window TITLE
//   close_window --resize TITLE WIDTH HEIGHT
//   close_window --click TITLE X Y
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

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
    const bool click = argc == 5 && std::strcmp(argv[1], "--click") == 0;
    if (argc != 2 && !resize && !click) {
        std::fprintf(stderr, "usage: close_window TITLE | --resize TITLE WIDTH HEIGHT | --click TITLE X Y\n");
        return 2;
    }
    const char* title = (resize || click) ? argv[2] : argv[1];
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
    if (click) {
        const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
        // The pointer really moves there (the window sees it enter and move), then the button goes
        // down and up.
        XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
        XSync(display, False);
        usleep(200000);
        for (int press = 1; press >= 0; --press) {
            XEvent e;
            std::memset(&e, 0, sizeof(e));
            e.xbutton.type = press ? ButtonPress : ButtonRelease;
            e.xbutton.window = window;
            e.xbutton.root = DefaultRootWindow(display);
            e.xbutton.x = x;
            e.xbutton.y = y;
            e.xbutton.button = Button1;
            e.xbutton.state = press ? 0 : Button1Mask;
            e.xbutton.same_screen = True;
            e.xbutton.time = CurrentTime;
            XSendEvent(display, window, True, press ? ButtonPressMask : ButtonReleaseMask, &e);
            XFlush(display);
            usleep(100000);
        }
        XCloseDisplay(display);
        return 0;
    }
    if (resize) {
        XResizeWindow(display, window, static_cast<unsigned>(std::atoi(argv[3])),
                      static_cast<unsigned>(std::atoi(argv[4])));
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
