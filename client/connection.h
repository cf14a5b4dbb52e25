// The transport of the update protocol: one TCP connection per account and
// run, replies read as lines, commands sent as single lines.
#pragma once

#include "text/text.h"
#include "platform/message_window.h"
#include "platform/sockets.h"

#include <string>

// Connects to the account's update server; the socket, or -1 after reporting
// the failure. A port outside 1..65535 fails without a connection attempt.
SOCKET ConnectToServer(const std::string& server, int port, HWND window);

// The lines of one server reply: one receive of at most 8192 bytes, split at
// LF (a CR before the LF goes with it), empty lines dropped. Empty when no
// reply came.
void ReceiveLines(SOCKET s, CStringList& lines);

// For the host-list reply only, which is read with repeated receives: the
// complete lines (those that end in LF) of the fragment that the previous
// read ended with followed by one receive. The text after the last LF is
// kept in fragment for the next read; it is not a line yet. Returns whether
// the receive brought any bytes (a fragment alone gives no line but is not
// the silence of a server that sent nothing).
bool ReceiveCompleteLines(SOCKET s, std::string& fragment, CStringList& lines);

// Shuts the connection down and closes it; nothing for 0 or -1.
void CloseConnection(SOCKET s);

// Says goodbye with "q", closes, reports; false only for 0 or -1.
bool LogOut(SOCKET s, HWND window);

// The text of a socket error code, or "".
std::string WinsockErrorText(int code);

// How a command went out.
enum class SendOutcome {
    Sent,        // all of it
    Failed,      // an error before any of it went out: the caller reads the
                 // reply as if it had gone out
    MustAbandon, // the time-out passed, or only part went out: the server may
                 // hold part of a line that the next command would continue,
                 // so the caller abandons the account's session
};

// Sends the whole command within the socket time-out (send() may take only
// part of it); when it does not go out whole, logs the prefix with the error
// text ("Connection timed out" for the time-out).
SendOutcome SendCommand(SOCKET s, const std::string& command, const char* errorPrefix);

// True for the values that stand for "no connection".
inline bool IsNoConnection(SOCKET s) {
    return s == 0 || s == INVALID_SOCKET;
}
