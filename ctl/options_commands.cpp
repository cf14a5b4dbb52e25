// tessaryctl options show | set auto-refresh on|off
#include "text/text.h"
#include "ctl/commands.h"
#include "ctl/ctl_common.h"

#include <cstdio>

namespace {

// Only 1 counts as on; 0 and any other stored value print as off.
std::string OnOff(int flag) {
    return flag == 1 ? "on" : "off";
}

// The default covers every value other than the two named launch modes.
std::string LaunchText(int launch) {
    switch (launch) {
    case LaunchAtLogon:
        return "the desktop client starts at log-on";
    case LaunchAsService:
        return "the background service updates";
    default:
        return "nothing starts by itself";
    }
}

int Show() {
    CSharedData& data = TheSharedData();
    // The argument false asks for read access only, since Show writes nothing, unlike
    // SetAutoRefresh.
    if (!CheckDataFolderAccess(false) || !LoadData(data))
        return kExitFailed;
    const COptions& o = data.options;
    PrintColumns({
        {"Launch", FormatInt(o.m_launch) + " (" + LaunchText(o.m_launch) + ")"},
        {"Auto Refresh", OnOff(o.m_autoRefresh) + " (update when the addresses change)"},
        {"Show welcome", OnOff(o.m_showWelcome)},
        {"Confirm exit (normal)", OnOff(o.m_confirmExitNormal)},
        {"Confirm exit (service)", OnOff(o.m_confirmExitService)},
    });
    return kExitDone;
}

int SetAutoRefresh(const std::string& value) {
    // The value is checked before the data folder is touched, so a wrong value changes nothing.
    if (value != "on" && value != "off")
        return UsageError("auto-refresh takes on or off, not " + value);
    CSharedData& data = TheSharedData();
    if (!CheckDataFolderAccess(true) || !LoadData(data))
        return kExitFailed;
    // Only this field changes; the other options are saved back as they were loaded.
    data.options.m_autoRefresh = value == "on" ? 1 : 0;
    if (!data.options.Save())
        return SaveFailed(OptionsFilePath());
    std::printf("Auto Refresh is %s.\n", value.c_str());
    // The exit status is the restart's result, so that a running service reads the new option.
    return RestartServiceIfRunning();
}

} // namespace

// The argument counts must match exactly: "options show extra" is a usage error.
int OptionsCommand(const CArguments& arguments) {
    if (arguments.size() == 1 && arguments[0] == "show")
        return Show();
    if (arguments.size() == 3 && arguments[0] == "set" && arguments[1] == "auto-refresh")
        return SetAutoRefresh(arguments[2]);
    return UsageError("options takes show, or set auto-refresh on|off");
}
