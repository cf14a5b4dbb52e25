/*
 * Raise sets the atomic flag and adds to the eventfd counter, which makes the descriptor readable
 * for poll.
 */
#include "platform/upnp/cancel_signal.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

CCancelSignal::CCancelSignal() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CCancelSignal::~CCancelSignal() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void CCancelSignal::Raise() {
    m_raised = true;
    std::uint64_t one = 1;
    // Without a descriptor only the flag is raised.
    if (m_fd >= 0)
        (void)!::write(m_fd, &one, sizeof one);
}
