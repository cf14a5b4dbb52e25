// The older X11 system tray (XEmbed), which some panels and window
// managers' bars offer instead of a status-notifier host.
#pragma once

// Whether such a tray runs on the display now: the owner of the display's
// _NET_SYSTEM_TRAY_S<screen> selection. False on any other platform than X11.
bool XEmbedTrayPresent();
