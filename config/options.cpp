/*
 * Reads and writes the program-wide options as the key/value pairs of options.dat. Load has
 * CSettingsFile read the file and keeps how that went, then FromSettings walks the pairs in file
 * order and matches keys in any letter case, so a later line of the same key overrides an earlier
 * one. ToSettings always writes the five keys in one fixed order. Save refuses to write over a
 * file the last load found but could not read. Notes are gathered only when the caller passes a
 * list.
 */
#include "config/options.h"

#include "text/text.h"

namespace {
constexpr const char* kLaunch = "Launch";
constexpr const char* kAutoRefresh = "Auto Refresh";
constexpr const char* kShowWelcome = "Show welcome";
constexpr const char* kConfirmExitNormal = "Confirm exit (normal)";
constexpr const char* kConfirmExitService = "Confirm exit (service)";

int ReadFlag(const std::string& value) {
    // Only the exact text "1" is on; "2", " 1" or "yes" all read as 0.
    return value == "1" ? 1 : 0;
}

// Used only to sort the skipped lines: a value-less line of a known key is no fault.
bool IsOptionKey(const std::string& key) {
    for (const char* known :
         {kLaunch, kAutoRefresh, kShowWelcome, kConfirmExitNormal, kConfirmExitService})
        if (EqualsNoCase(key, known))
            return true;
    return false;
}

int ReadLaunch(const std::string& value) {
    int launch = AtoI(value);
    // A number outside LaunchAtLogon..LaunchManually falls back to LaunchManually: "5" reads as 2.
    return (launch >= LaunchAtLogon && launch <= LaunchManually) ? launch : LaunchManually;
}
} // namespace

std::string OptionsFilePath() {
    return GetDataFolder() + "/options.dat";
}

void COptions::FromSettings(const CSettingsFile& file, CLoadNotes* notes) {
    for (int i = 0; i < file.GetCount(); ++i) {
        const auto& [key, value] = file.GetAt(i);
        const int line = file.LineOf(i);
        // A flag is 1 only as the text "1"; say so when the file meant otherwise.
        auto flag = [&](int& field) {
            field = ReadFlag(value);
            if (value != "0" && value != "1")
                NoteLine(notes, line,
                         "\"" + key + "\" " + value + " is neither 0 nor 1: read as 0");
        };
        if (EqualsNoCase(key, kLaunch)) {
            m_launch = ReadLaunch(value);
            // Comparing the text with the value read back catches a clamped value, and also any
            // spelling other than the plain digits of the value kept.
            if (value != FormatInt(m_launch))
                NoteLine(notes, line,
                         "\"" + key + "\" " + value + " is not 0, 1 or 2: read as " +
                             FormatInt(m_launch));
        } else if (EqualsNoCase(key, kAutoRefresh))
            flag(m_autoRefresh);
        else if (EqualsNoCase(key, kShowWelcome))
            flag(m_showWelcome);
        else if (EqualsNoCase(key, kConfirmExitNormal))
            flag(m_confirmExitNormal);
        else if (EqualsNoCase(key, kConfirmExitService))
            flag(m_confirmExitService);
        else
            NoteUnknownKey(notes, line, key);
    }
    // A value-less line of an option keeps its default, like a missing one;
    // any other is no pair at all.
    for (const CSkippedLine& skipped : file.GetSkipped())
        if (!IsOptionKey(skipped.key))
            NoteMalformedLine(notes, skipped);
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

void COptions::Load(CLoadNotes* notes) {
    CSettingsFile file;
    // m_loaded is what Save checks: after an Unreadable load, writing the defaults would replace
    // the stored settings.
    m_loaded = file.Load(OptionsFilePath(), notes);
    FromSettings(file, notes);
}

bool COptions::Save() const {
    if (m_loaded == LoadOutcome::Unreadable) {
        ReportSaveFailure(OptionsFilePath());
        return false;
    }
    return ToSettings().Save(OptionsFilePath());
}
