#include "config/options.h"

#include "config/text.h"

namespace {
constexpr const char* kLaunch = "Launch";
constexpr const char* kAutoRefresh = "Auto Refresh";
constexpr const char* kShowWelcome = "Show welcome";
constexpr const char* kConfirmExitNormal = "Confirm exit (normal)";
constexpr const char* kConfirmExitService = "Confirm exit (service)";

int ReadFlag(const std::string& value) {
    return value == "1" ? 1 : 0;
}

int ReadLaunch(const std::string& value) {
    int launch = AtoI(value);
    return (launch >= LaunchAtLogon && launch <= LaunchManually) ? launch : LaunchManually;
}
} // namespace

std::string OptionsFilePath() {
    return GetDataFolder() + "/options.dat";
}

void COptions::FromSettings(const CSettingsFile& file) {
    for (int i = 0; i < file.GetCount(); ++i) {
        const auto& [key, value] = file.GetAt(i);
        if (EqualsNoCase(key, kLaunch))
            m_launch = ReadLaunch(value);
        else if (EqualsNoCase(key, kAutoRefresh))
            m_autoRefresh = ReadFlag(value);
        else if (EqualsNoCase(key, kShowWelcome))
            m_showWelcome = ReadFlag(value);
        else if (EqualsNoCase(key, kConfirmExitNormal))
            m_confirmExitNormal = ReadFlag(value);
        else if (EqualsNoCase(key, kConfirmExitService))
            m_confirmExitService = ReadFlag(value);
    }
}

CSettingsFile COptions::ToSettings() const {
    CSettingsFile file;
    file.Add(kLaunch, m_launch);
    file.Add(kAutoRefresh, m_autoRefresh);
    file.Add(kShowWelcome, m_showWelcome);
    file.Add(kConfirmExitNormal, m_confirmExitNormal);
    file.Add(kConfirmExitService, m_confirmExitService);
    return file;
}

void COptions::Load() {
    CSettingsFile file;
    m_loaded = file.Load(OptionsFilePath());
    FromSettings(file);
}

bool COptions::Save() const {
    if (m_loaded == LoadOutcome::Unreadable) {
        ReportSaveFailure(OptionsFilePath());
        return false;
    }
    return ToSettings().Save(OptionsFilePath());
}
