// The service side of the service manager, on systemd.
//
// The unit runs the program with Type=notify, so systemd hands it a datagram
// socket in NOTIFY_SOCKET; that is how the dispatcher knows it was started as
// a service. Control requests arrive as signals, which the dispatcher's thread
// turns into control codes for the registered handler:
//
//   SIGTERM, SIGINT  1  stop          SIGHUP        4  interrogate
//   SIGUSR1          2  pause         SIGRTMIN + n  128 + n  (user-defined)
//   SIGUSR2          3  continue
//
// A reported status becomes a notification on the socket: running gives
// READY=1, stopped STOPPING=1, each with a STATUS= text.
#pragma once

#include <string>

namespace platform {

constexpr unsigned long SERVICE_WIN32_OWN_PROCESS = 0x10;
constexpr unsigned long SERVICE_WIN32_SHARE_PROCESS = 0x20;

constexpr unsigned long SERVICE_STOPPED = 1;
constexpr unsigned long SERVICE_START_PENDING = 2;
constexpr unsigned long SERVICE_STOP_PENDING = 3;
constexpr unsigned long SERVICE_RUNNING = 4;
constexpr unsigned long SERVICE_CONTINUE_PENDING = 5;
constexpr unsigned long SERVICE_PAUSE_PENDING = 6;
constexpr unsigned long SERVICE_PAUSED = 7;

constexpr unsigned long SERVICE_ACCEPT_STOP = 1;
constexpr unsigned long SERVICE_ACCEPT_PAUSE_CONTINUE = 2;

constexpr unsigned long SERVICE_CONTROL_STOP = 1;
constexpr unsigned long SERVICE_CONTROL_PAUSE = 2;
constexpr unsigned long SERVICE_CONTROL_CONTINUE = 3;
constexpr unsigned long SERVICE_CONTROL_INTERROGATE = 4;

// Error numbers of the calls below, as GetLastError gives them.
constexpr unsigned long ERROR_INVALID_HANDLE = 6;
constexpr unsigned long ERROR_INVALID_PARAMETER = 87;
constexpr unsigned long ERROR_SERVICE_ALREADY_RUNNING = 1056;
constexpr unsigned long ERROR_SERVICE_DOES_NOT_EXIST = 1060;
constexpr unsigned long ERROR_FAILED_SERVICE_CONTROLLER_CONNECT = 1063;

struct SERVICE_STATUS {
    unsigned long dwServiceType = 0;
    unsigned long dwCurrentState = 0;
    unsigned long dwControlsAccepted = 0;
    unsigned long dwWin32ExitCode = 0;
    unsigned long dwServiceSpecificExitCode = 0;
    unsigned long dwCheckPoint = 0;
    unsigned long dwWaitHint = 0;
};

using LPSERVICE_MAIN_FUNCTIONA = void (*)(unsigned long argc, char** argv);
using LPHANDLER_FUNCTION = void (*)(unsigned long control);
// 0 means no handle.
using SERVICE_STATUS_HANDLE = unsigned long;

struct SERVICE_TABLE_ENTRYA {
    const char* lpServiceName;
    LPSERVICE_MAIN_FUNCTIONA lpServiceProc;
};

// The error number of this thread's last failing call below.
unsigned long GetLastError();
void SetLastError(unsigned long error);

// Runs the first service of the table (ended by an entry with a null name) on
// a service thread and hands control requests to its handler on the calling
// thread, from the service's first status report on (a request that came
// earlier waits until then, so that it is never answered before the service
// has said it runs). Takes NOTIFY_SOCKET out of the environment. Returns true once the
// service has reported SERVICE_STOPPED (or its routine has returned). When
// its thread is still busy a moment after the stop (an update run), the
// process ends here with exit code 0 instead, as a stopped service's process
// does; the run is not waited for.
// Fails with 1063 when there is no NOTIFY_SOCKET (not started by the service
// manager), 1056 when a dispatcher is already running in the process.
bool StartServiceCtrlDispatcherA(const SERVICE_TABLE_ENTRYA* table);

// Registers the handler of the dispatched service; 0 with 1060 when the name
// is not that service's, 87 without a handler, 1063 outside a dispatcher.
SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerA(const char* serviceName,
                                                  LPHANDLER_FUNCTION handler);

// Tells the service manager the status. False with 6 for a handle that is not
// the registered one, or with the errno of the failed send.
bool SetServiceStatus(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS* status);

// Blocks the control signals in the calling thread (and so in every thread it
// starts later). The service program calls it before anything else happens,
// so that a control request that comes while it starts up waits for the
// dispatcher instead of ending the process: every control signal's default
// action ends it. Async-signal-safe, and safe before main() runs.
void BlockControlSignals();

// The control code a signal stands for, or 0 for a signal that carries none.
unsigned long ControlCodeOfSignal(int signalNumber);

// The notification text of a status, e.g. "READY=1\nSTATUS=Running".
std::string NotificationOfStatus(const SERVICE_STATUS& status);

// Sends one notification datagram to the socket (a path, or "@name" in the
// abstract namespace). False with errno set when it cannot be sent.
bool SendNotification(const std::string& socketPath, const std::string& text);

} // namespace platform
