/*
 * Holds the service thread's routine and the control handler, which share one CServiceState.
 * ServiceMain registers the handler, reports running, starts sockets and loads the shared data. It
 * then stays in RunServiceLoop until the handler requests a stop. The handler answers each control
 * code by editing the status record and reporting it.
 */
#include "service/service_main.h"

#include "client/logger.h"
#include "client/shared_data.h"
#include "config/text.h"
#include "platform/sockets.h"
#include "platform/test_knobs.h"
#include "service/service_loop.h"

#include <string>

using namespace platform;

namespace {

constexpr unsigned short kWinsockVersion = 0x0002;

// The flag only chooses whether the log line ends with a line feed.
void LogStatusError(bool withLineFeed) {
    CLogger::LogProgramEvent("[Service] SetServiceStatus error " + std::to_string(GetLastError()) +
                             (withLineFeed ? "\n" : ""));
}

// The check interval; tests shorten it with TESSARY_CHECK_INTERVAL_MS.
std::chrono::milliseconds CheckInterval() {
    // An unset knob reads as "0", and zero or less keeps the one-minute default; "250" gives a 250
    // ms interval.
    const int knobMs = AtoI(platform::TestKnob("TESSARY_CHECK_INTERVAL_MS").value_or("0"));
    return knobMs > 0 ? std::chrono::milliseconds(knobMs) : kCheckInterval;
}

// The handler's reports log their failure without a line feed.
void ReportFromHandler(const CServiceState& state) {
    if (!state.Report())
        LogStatusError(false);
}

// The loop sees the flag when it next wakes; the manager is told at once.
void PauseOrContinue(CServiceState& state, bool pause, const char* logLine) {
    // The flag is set before the new state is reported, so the manager never hears of a pause the
    // flag does not yet hold.
    state.SetPaused(pause);
    state.EditStatus([pause](SERVICE_STATUS& s) {
        s.dwCurrentState = pause ? SERVICE_PAUSED : SERVICE_RUNNING;
    });
    CLogger::LogProgramEvent(logLine);
    ReportFromHandler(state);
}

} // namespace

CServiceState& TheServiceState() {
    static CServiceState state;
    return state;
}

void ServiceMain(unsigned long, char**) {
    CServiceState& state = TheServiceState();
    CLogger::LogProgramEvent("[Service] Entering service");

    // Without a handle no status can be reported, so the routine leaves before starting sockets or
    // the loop.
    SERVICE_STATUS_HANDLE handle = RegisterServiceCtrlHandlerA(kServiceName, ServiceControlHandler);
    if (handle == 0) {
        CLogger::LogProgramEvent("[Service] RegisterServiceCtrlHandler failed " +
                                 std::to_string(GetLastError()) + "\n");
        return;
    }
    state.SetHandle(handle);

    WSADATA wsaData;
    WSAStartup(kWinsockVersion, &wsaData);

    // A running service carries no progress, so the checkpoint and wait hint go back to zero.
    state.EditStatus([](SERVICE_STATUS& s) {
        s.dwCurrentState = SERVICE_RUNNING;
        s.dwCheckPoint = 0;
        s.dwWaitHint = 0;
    });
    if (!state.Report())
        LogStatusError(true);

    // Reported running before the data is there: loading never fails.
    TheSharedData().Load();
    CLogger::LogProgramEvent("[Service] Starting service loop");
    RunServiceLoop(state, CheckInterval());

    WSACleanup();
    CLogger::LogProgramEvent("[Service] Leaving service");
}

void ServiceControlHandler(unsigned long control) {
    CServiceState& state = TheServiceState();
    switch (control) {
    case SERVICE_CONTROL_STOP:
        state.EditStatus([](SERVICE_STATUS& s) {
            s.dwWin32ExitCode = 0;
            s.dwCheckPoint = 0;
            s.dwWaitHint = 0;
        });
        // The flag is set before stopped is reported. The loop leaves when it next wakes, which
        // RequestStop brings at once unless an update is running. Only after that does ServiceMain
        // clean up sockets and log that it is leaving.
        state.RequestStop();
        state.EditStatus([](SERVICE_STATUS& s) { s.dwCurrentState = SERVICE_STOPPED; });
        if (!state.Report())
            LogStatusError(true);
        CLogger::LogProgramEvent("[Service] Received stop request");
        break;
    case SERVICE_CONTROL_PAUSE:
        PauseOrContinue(state, true, "[Service] Received pause request");
        break;
    case SERVICE_CONTROL_CONTINUE:
        PauseOrContinue(state, false, "[Service] Received continue request");
        break;
    case SERVICE_CONTROL_INTERROGATE:
        ReportFromHandler(state);
        break;
    // Unknown codes change nothing but still report the record as it stands.
    default:
        CLogger::LogProgramEvent("[Service] Unrecognized opcode " + std::to_string(control));
        ReportFromHandler(state);
        break;
    }
}
