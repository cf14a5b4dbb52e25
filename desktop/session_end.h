// The end of the session: SIGTERM (log-out, shutdown, `kill`), SIGINT and
// SIGHUP end the desktop client the way closing it without a question does,
// so that a run still working is let go of in an orderly way.
#pragma once

#include <functional>

// Installs the handlers; onEnd runs on the user-interface thread, from
// whichever event loop runs then (a modal dialog's too). Needs the
// application object. Returns false when the signals cannot be watched.
bool WatchSessionEnd(std::function<void()> onEnd);

// True from the moment one of the signals arrived. Steps that follow a modal
// dialog check it, so that nothing is stored on the way out that the user
// did not confirm (the dialogs end, as if cancelled, when the loops quit).
bool SessionEnding();
