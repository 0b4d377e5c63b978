// A window manager's two gestures for a scripted window session on a bare X server (Xvfb has no
// window manager to do them):
//
//   x-window close WINDOW     asks the window to close, as its close button would
//                             (a WM_DELETE_WINDOW message; the program decides what to do)
//   x-window unfocus          takes the keyboard focus away from every window
//
// WINDOW is the decimal id xdotool prints.

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x-window close WINDOW | x-window unfocus\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x-window: cannot open the display\n");
        return 1;
    }
    const std::string_view what = argv[1];
    int code = 0;
    if (what == "close" && argc == 3) {
        const Window window = std::strtoul(argv[2], nullptr, 10);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        if (!XSendEvent(display, window, False, NoEventMask, &e)) code = 1;
    } else if (what == "unfocus") {
        XSetInputFocus(display, None, RevertToNone, CurrentTime);
    } else {
        std::fprintf(stderr, "usage: x-window close WINDOW | x-window unfocus\n");
        code = 2;
    }
    XSync(display, False);
    XCloseDisplay(display);
    return code;
}
