// A stand-in for an X11 (XEmbed) system tray on the test's display: it owns
// the _NET_SYSTEM_TRAY_S0 selection, announces itself as a tray manager does,
// and counts the icons that ask to be docked. It docks nothing itself.
#pragma once

#include <QByteArray>
#include <QtTest>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

class FakeXEmbedTray {
public:
    ~FakeXEmbedTray() { Stop(); }

    bool Start() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection) != 0)
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_selection = Atom("_NET_SYSTEM_TRAY_S0");
        m_opcode = Atom("_NET_SYSTEM_TRAY_OPCODE");
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1,
                          0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_connection, m_window, m_selection, XCB_CURRENT_TIME);
        // Announced to the root window, as a tray manager does on its start.
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = screen->root;
        manager.type = Atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = m_selection;
        manager.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&manager));
        xcb_flush(m_connection);
        return true;
    }

    void Stop() {
        if (m_connection == nullptr)
            return;
        xcb_disconnect(m_connection); // the window and the selection go with it
        m_connection = nullptr;
    }

    // The dock requests received so far.
    int DockRequests() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == m_opcode && message->data.data32[1] == kRequestDock)
                    ++m_dockRequests;
            }
            std::free(event);
        }
        return m_dockRequests;
    }

private:
    static constexpr uint32_t kRequestDock = 0; // SYSTEM_TRAY_REQUEST_DOCK

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    int m_dockRequests = 0;
};
