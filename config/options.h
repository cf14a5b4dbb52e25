// Program-wide settings, stored in options.dat.
#pragma once

#include "config/settings_file.h"

enum LaunchMode : int {
    LaunchAtLogon = 0,
    LaunchAsService = 1,
    LaunchManually = 2,
};

class COptions {
public:
    int m_launch = LaunchManually;
    int m_autoRefresh = 1;
    int m_showWelcome = 1;
    int m_confirmExitNormal = 1;
    int m_confirmExitService = 1;

    // notes, when given, get what the load left out or read otherwise.
    void Load(CLoadNotes* notes = nullptr);
    // Returns whether the file was written; a record whose file was there but
    // could not be read is not written, so the stored settings are not lost.
    bool Save() const;

    bool IsServiceMode() const { return m_launch == LaunchAsService; }

    void FromSettings(const CSettingsFile& file, CLoadNotes* notes = nullptr);
    CSettingsFile ToSettings() const;

private:
    LoadOutcome m_loaded = LoadOutcome::Missing;
};

std::string OptionsFilePath();
