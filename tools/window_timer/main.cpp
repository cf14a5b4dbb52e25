// window-timer [--idle SECONDS] TITLE -- PROGRAM [ARG...]
// Starts the program and prints the milliseconds from its start to the first
// window titled TITLE mapped on $DISPLAY, then, after SECONDS more (default
// 0), the program's resident memory in KiB; then ends it with SIGTERM.
// Output: "ms kib". The display tells of every window mapped as it happens,
// so the time is not stretched by polling, and nothing else runs beside the
// program while it starts. Exit status 1 when the program ended first or the
// display could not be reached.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The window's title: _NET_WM_NAME when it has one, else WM_NAME.
std::string Title(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmName) {
    for (xcb_atom_t property : {netWmName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        std::string title;
        if (reply != nullptr && xcb_get_property_value_length(reply) > 0)
            title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        if (!title.empty())
            return title;
    }
    return {};
}

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long kib = -1;
    while (status >> key)
        if (key == "VmRSS:" && status >> kib)
            break;
    return kib;
}

} // namespace

int main(int argc, char** argv) {
    double idleSeconds = 0;
    int first = 1;
    if (first + 1 < argc && std::strcmp(argv[first], "--idle") == 0) {
        idleSeconds = std::atof(argv[first + 1]);
        first += 2;
    }
    if (first + 2 >= argc || std::strcmp(argv[first + 1], "--") != 0) {
        std::fprintf(stderr, "usage: window-timer [--idle SECONDS] TITLE -- PROGRAM [ARG...]\n");
        return 2;
    }
    const std::string wanted = argv[first];
    char** program = argv + first + 2;

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "window-timer: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t netWmName = Atom(c, "_NET_WM_NAME");
    xcb_flush(c);

    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(program[0], program);
        _exit(127);
    }
    if (child < 0)
        return 1;

    double shownMs = -1;
    pollfd display{xcb_get_file_descriptor(c), POLLIN, 0};
    while (shownMs < 0) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "window-timer: %s ended before its window showed\n", program[0]);
            return 1;
        }
        ::poll(&display, 1, 50); // bounded, so that the program's end is seen
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && shownMs < 0) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (Title(c, map->window, netWmName) == wanted)
                    shownMs =
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 1;
    }
    xcb_disconnect(c);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    const long kib = ResidentKiB(child);
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    std::printf("%.1f %ld\n", shownMs, kib);
    return 0;
}
