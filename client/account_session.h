// One account's conversation with its update server: connect, greeting and
// login, then the caller's commands, then logout.
#pragma once

#include "client/shared_data.h"
#include "platform/message_window.h"
#include "platform/sockets.h"

#include <string>

class CAccountSession {
public:
    CAccountSession(HWND window, const CAccount& account);
    ~CAccountSession(); // a session still open is closed without logout
    CAccountSession(const CAccountSession&) = delete;
    CAccountSession& operator=(const CAccountSession&) = delete;

    // Reports "Connecting to server...", connects, reads the greeting and
    // logs in. False when any step failed; the connection is then closed.
    bool Open();

    SOCKET Socket() const { return m_socket; }
    const std::string& SerialToken() const { return m_serialToken; }

    // Drops the connection without logging out.
    void Abandon();
    // Logs out, which closes the connection.
    void Close();

private:
    HWND m_window;
    const CAccount& m_account;
    SOCKET m_socket = INVALID_SOCKET;
    std::string m_serialToken;
};
