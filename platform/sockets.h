// TCP client sockets with the shape the update protocol code expects:
// a socket value where -1 (and 0) mean "no connection", a per-thread last
// error in Winsock numbering, and start-up/clean-up calls for the programs.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

struct WSADATA {
    unsigned short wVersion = 0;
};

// Nothing to start on this system; kept so that the programs start and stop
// their socket layer where they always did. Also makes sure a peer that has
// gone away can never kill the process with SIGPIPE.
int WSAStartup(unsigned short requestedVersion, WSADATA* data);
int WSACleanup();

// The error code of the last failing call on this thread (10000 range, or
// 11001..11004 for name lookups).
int WSAGetLastError();
void WSASetLastError(int code);

// Maps errno values and getaddrinfo() results onto those codes.
int WinsockCodeOfErrno(int error);
int WinsockCodeOfLookup(int gaiResult);

namespace platform {

enum class SocketMode { Blocking, NonBlocking };
// A TCP/IPv4 stream socket, or INVALID_SOCKET (last error set).
SOCKET CreateTcpSocket(SocketMode mode = SocketMode::Blocking);
// Receive and send time-outs of the socket.
void SetSocketTimeouts(SOCKET s, std::chrono::milliseconds timeout);
// The first IPv4 address of the name, in network byte order; false with the
// last error set when the name does not resolve.
bool ResolveFirstIPv4(const std::string& name, std::uint32_t& address);
// Connects within the time-out; false with the last error set (the
// "invalid argument" code for a port outside 1..65535). The socket keeps
// its mode.
bool ConnectIPv4(SOCKET s, std::uint32_t address, int port, std::chrono::milliseconds timeout);
// Sends all the bytes within the time-out: send() may take only part of them,
// so the rest goes with further calls while time is left. Returns the count
// sent, which is length when all went out; less (possibly 0) after an error
// or when the time-out passed (the "timed out" code), with the last error
// set. Never raises SIGPIPE.
int SendAll(SOCKET s, const char* data, int length, std::chrono::milliseconds timeout);
// One recv(); the count, 0 when the peer closed, or SOCKET_ERROR (a time-out
// gives the "timed out" code).
int ReceiveBytes(SOCKET s, char* buffer, int capacity);
// shutdown() both ways, then close().
void ShutdownAndClose(SOCKET s);

} // namespace platform
