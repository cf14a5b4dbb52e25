// A network of the test program's own, so that discovery tests never send a
// packet to a real network: a new network namespace whose only interface is
// loopback, up and carrying multicast.
#pragma once

#include <string>

// Moves the whole process into the new namespace. Call it first thing in
// main(), before any thread starts: threads started earlier would stay in
// the old one. False, with the reason, when the namespace cannot be made
// (it needs root or CAP_SYS_ADMIN) or is not what the tests need.
bool EnterPrivateNetwork(std::string& reason);
