// tessaryctl update | status
#include "client/logger.h"
#include "ctl/commands.h"
#include "ctl/ctl_common.h"
#include "ctl/run_output.h"

#include <cstdio>

int UpdateCommand(const CArguments& arguments) {
    if (!arguments.empty())
        return UsageError("update takes no arguments");
    CSharedData& data = TheSharedData();
    if (!CheckDataFolderAccess(true) || !LoadData(data))
        return kExitFailed;
    // No accounts means nothing to update, which fails before any run starts.
    if (data.accounts.GetCount() == 0) {
        PrintError("there is no account to update: add one with tessaryctl accounts add");
        return kExitFailed;
    }
    // RunPrintingStatus prints each status line as it is written and returns false when any status
    // the run sent marks a failed step.
    if (!RunPrintingStatus(RunKind::Update, data)) {
        PrintError("not every host was updated: see the lines above");
        return kExitFailed;
    }
    return kExitDone;
}

int StatusCommand(const CArguments& arguments) {
    if (!arguments.empty())
        return UsageError("status takes no arguments");
    if (!CheckDataFolderAccess(false))
        return kExitFailed;
    // An empty result stands for an empty file and a missing one alike; both report no run yet
    // with exit status 0.
    const std::string log = CLogger::ReadStatusLog();
    if (log.empty()) {
        std::printf("No update run yet (%s is empty or missing).\n",
                    CLogger::StatusLogPath().c_str());
        return kExitDone;
    }
    // Each line ends in CR LF; the terminal wants LF.
    std::string text;
    // Every CR is dropped, not only those before a line feed.
    for (char c : log)
        if (c != '\r')
            text += c;
    std::fputs(text.c_str(), stdout);
    return kExitDone;
}
