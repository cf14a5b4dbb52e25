// Loopback ports for tests that connect: one nothing listens on, and a
// listening socket on a free one.
#pragma once

// A loopback port that nothing listens on, so a connection to it is refused
// at once (the port of a socket bound and closed again); 0 when none was had.
int ClosedLoopbackPort();

// A socket listening on a free loopback port with this backlog; the port goes
// to *port. -1 when it could not be made. The caller closes it.
int ListenOnLoopback(int backlog, int* port);
