// Tells whether the kernel changed any network interface or IPv4 address
// since the last look, so that the adapters are listed again only then: a
// listing asks the kernel for every interface and address (two netlink dumps
// and four sockets), the most costly part of an idle pass, and most passes
// find nothing changed.
#pragma once

#include "platform/file_descriptor.h"

namespace platform {

class CInterfaceChangeWatch {
public:
    // Starts listening for link and IPv4 address changes. Listen before the
    // first listing, so that nothing falls between it and the watch.
    CInterfaceChangeWatch();

    // True when something may have changed since the last call: the kernel
    // sent news, some news was lost (a full socket buffer), or the watch
    // could not be set up (then always true: the caller lists every time).
    // Reads all the news there is; never blocks.
    bool ChangedSinceLastLook();

private:
    CFileDescriptor m_socket;
};

} // namespace platform
