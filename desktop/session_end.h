// The end of the session: SIGTERM (log-out, shutdown, `kill`), SIGINT and
// SIGHUP end the desktop client the way closing it without a question does,
// so that a run still working is let go of in an orderly way.
#pragma once

#include <functional>

// Installs the handlers; onEnd runs on the user-interface thread. Needs the
// application object. Returns false when the signals cannot be watched.
bool WatchSessionEnd(std::function<void()> onEnd);
