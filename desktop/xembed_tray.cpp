/*
 * Tells whether an XEmbed system tray is running: DisplayScreen picks the screen out of DISPLAY,
 * and the tray is present when some window owns that screen's tray selection on Qt's own X
 * connection.
 */
#include "desktop/xembed_tray.h"

#include <QGuiApplication>
#include <QString>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {
// The screen DISPLAY names (":0.1" is screen 1), the one Qt's windows are on.
int DisplayScreen() {
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    // The dot is searched from the colon, so a dot in the host name is skipped. For example,
    // "host.example:0.1" has its colon at 12 and its dot at 14, which gives "1".
    const qsizetype dot = display.indexOf(QLatin1Char('.'), colon < 0 ? 0 : colon);
    if (colon < 0 || dot < 0)
        return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    // A suffix that is not a number, or is negative, falls back to screen 0.
    return ok && screen >= 0 ? screen : 0;
}
} // namespace

bool XEmbedTrayPresent() {
    // qGuiApp is null before a QGuiApplication exists, and nativeInterface gives null off X11.
    // Either case ends in false.
    auto* x11 = qGuiApp != nullptr
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return false;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DisplayScreen());
    // only_if_exists is 1, so asking never creates the atom. The reply is allocated by xcb and
    // freed with free, and a null reply (an error) means false.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()),
                                              name.constData()),
                              nullptr),
        &std::free);
    if (atom == nullptr || atom->atom == XCB_ATOM_NONE)
        return false; // never interned: no tray has ever claimed it
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    // Even after the atom exists, a tray counts only while some window owns the selection.
    return owner != nullptr && owner->owner != XCB_WINDOW_NONE;
}
