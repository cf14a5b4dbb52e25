// The window a run reports to, in place of a window handle.
//
// A run (on a worker thread, or the service loop) sends private messages to
// it synchronously: SendMessage returns only once the window's own thread has
// handled the message. The service passes no window (a null HWND).
#pragma once

#include <cstdint>

namespace platform {

constexpr unsigned WM_USER = 0x0400;

class IMessageWindow {
public:
    virtual ~IMessageWindow() = default;
    // Delivers the message and waits until it has been handled.
    virtual void SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

} // namespace platform

using HWND = platform::IMessageWindow*;
