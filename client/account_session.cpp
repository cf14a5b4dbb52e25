/*
 * Runs one account's session: Open connects, reads the greeting and logs in, keeping the serial
 * token. The caller then ends it with Close, which logs out, or with Abandon, which does not.
 */
#include "client/account_session.h"

#include "client/connection.h"
#include "client/login.h"
#include "client/status.h"

CAccountSession::CAccountSession(HWND window, const CAccount& account)
    : m_window(window), m_account(account) {}

CAccountSession::~CAccountSession() {
    // After Close or Abandon the socket is already -1, so nothing is closed twice.
    Abandon();
}

bool CAccountSession::Open() {
    ReportStatus(m_window, IDS_CONNECTING, 0,
                 m_account.m_updateServer + ":" + FormatInt(m_account.m_updatePort));
    m_socket = ConnectToServer(m_account.m_updateServer, m_account.m_updatePort, m_window);
    if (IsNoConnection(m_socket)) {
        // Either value that means no connection, 0 included, is stored as -1.
        m_socket = INVALID_SOCKET;
        return false;
    }
    std::string salt;
    if (!ReadGreeting(m_socket, m_window, salt) ||
        !LogIn(m_socket, m_account, salt, m_serialToken, m_window)) {
        Abandon();
        return false;
    }
    return true;
}

void CAccountSession::Abandon() {
    CloseConnection(m_socket);
    m_socket = INVALID_SOCKET;
}

void CAccountSession::Close() {
    LogOut(m_socket, m_window);
    m_socket = INVALID_SOCKET;
}
