#include "config/options.h"

#include "config/record_fields.h"

namespace {
// options.dat, one record. A value-less line of an option keeps its default,
// like a missing one.
constexpr CRecordField<COptions> kOptionFields[] = {
    {.key = "Launch",
     .kind = FieldKind::Choice,
     .number = &COptions::m_launch,
     .low = LaunchAtLogon,
     .high = LaunchManually,
     .fallback = LaunchManually},
    {.key = "Auto Refresh", .kind = FieldKind::Flag, .number = &COptions::m_autoRefresh},
    {.key = "Show welcome", .kind = FieldKind::Flag, .number = &COptions::m_showWelcome},
    {.key = "Confirm exit (normal)",
     .kind = FieldKind::Flag,
     .number = &COptions::m_confirmExitNormal},
    {.key = "Confirm exit (service)",
     .kind = FieldKind::Flag,
     .number = &COptions::m_confirmExitService},
};
} // namespace

std::string OptionsFilePath() {
    return GetDataFolder() + "/options.dat";
}

void COptions::FromSettings(const CSettingsFile& file, CLoadNotes* notes) {
    ReadSingleRecord<COptions>(file, kOptionFields, *this, notes);
}

CSettingsFile COptions::ToSettings() const {
    CSettingsFile file;
    WriteRecord<COptions>(file, kOptionFields, *this);
    return file;
}

void COptions::Load(CLoadNotes* notes) {
    m_loaded = LoadRecordFile(OptionsFilePath(), notes,
                              [&](const CSettingsFile& file) { FromSettings(file, notes); });
}

bool COptions::Save() const {
    return SaveRecordFile(OptionsFilePath(), m_loaded, ToSettings());
}
