#include "config/settings_file.h"

#include "config/text.h"
#include "platform/common_folders.h"
#include "platform/exclusive_file.h"

#include <atomic>

namespace {

using namespace std::chrono_literals;
constexpr auto kLoadRetryBudget = 300ms;
constexpr auto kSaveRetryBudget = 1000ms;

// The vendor level is readable by all; the data level only by its owner and
// group, and set-group-id so that every file in it gets the folder's group.
constexpr unsigned kVendorFolderMode = 0755;
constexpr unsigned kDataFolderMode = 02770;

std::string VendorFolder(const std::string& appData) {
    return appData + "/Olvanse";
}

std::atomic<SaveRefusalReporter> g_saveRefusalReporter{nullptr};

// A file the programs would refuse to load is never written: the stored one,
// which they can load, is worth more than the changes.
void ReportRefusedSave(const std::string& path, std::string::size_type size) {
    const std::string line = "Not saving " + path.substr(path.rfind('/') + 1) + ": at " +
                             std::to_string(size) + " bytes it would be larger than the " +
                             std::to_string(platform::kMaxDataFileSize) +
                             " bytes a load reads; the stored file is kept";
    if (const SaveRefusalReporter reporter = g_saveRefusalReporter.load())
        reporter(line);
    else
        platform::ReportOnce("Tessary: " + line);
}

} // namespace

std::string GetDataFolder() {
    return VendorFolder(platform::GetCommonAppDataFolder()) + "/Tessary";
}

void CreateDataFolder() {
    const std::string vendor = VendorFolder(platform::EnsureCommonAppDataFolder());
    platform::CreateFolder(vendor, kVendorFolderMode);
    platform::CreateFolder(vendor + "/Tessary", kDataFolderMode);
}

void CSettingsFile::Add(const std::string& key, const std::string& value) {
    m_pairs.push_back({key, value});
}

void CSettingsFile::Add(const std::string& key, int value) {
    Add(key, FormatInt(value));
}

std::string CSettingsFile::Serialize() const {
    std::string text;
    for (const auto& pair : m_pairs) {
        text += pair.key;
        text += '\t';
        text += pair.value;
        text += "\r\n";
    }
    return text;
}

void CSettingsFile::Parse(const std::string& text) {
    m_pairs.clear();
    m_skipped.clear();
    CStringList pieces;
    ForEachTextLine(text, [&](std::string_view line) {
        // The line is C text: a NUL byte ends it.
        line = line.substr(0, line.find('\0'));
        SplitTokens(line, "\t", pieces);
        if (pieces.size() == 2)
            m_pairs.push_back({pieces[0], pieces[1]});
        else if (!pieces.empty())
            m_skipped.push_back({GetCount(), pieces[0]});
    });
}

LoadOutcome CSettingsFile::Load(const std::string& path) {
    m_pairs.clear();
    m_skipped.clear();
    // Each program loads its files when it starts: the moment to clear away
    // what a save cut short by a stop or a crash left behind.
    platform::RemoveSaveLeftovers(path);
    std::string text;
    platform::FileResult result = platform::RetryWhileBusy(
        [&] { return platform::ReadFileExclusive(path, text); }, kLoadRetryBudget);
    switch (result) {
    case platform::FileResult::Ok:
        Parse(text);
        return LoadOutcome::Loaded;
    case platform::FileResult::Missing:
        CreateDataFolder();
        return LoadOutcome::Missing;
    default:
        return LoadOutcome::Unreadable;
    }
}

namespace {
std::atomic<SaveFailureListener> g_saveFailureListener{nullptr};
} // namespace

void SetSaveFailureListener(SaveFailureListener listener) {
    g_saveFailureListener = listener;
}

void ReportSaveFailure(const std::string& path) {
    if (SaveFailureListener listener = g_saveFailureListener)
        listener(path);
}

void SetSaveRefusalReporter(SaveRefusalReporter reporter) {
    g_saveRefusalReporter = reporter;
}

bool CSettingsFile::Save(const std::string& path) const {
    const std::string text = Serialize();
    if (text.size() > platform::kMaxDataFileSize) {
        ReportRefusedSave(path, text.size());
        return false;
    }
    auto save = [&] {
        return platform::RetryWhileBusy([&] { return platform::ReplaceFileAtomically(path, text); },
                                        kSaveRetryBudget);
    };
    platform::FileResult result = save();
    if (result == platform::FileResult::Missing) {
        // The data folder was removed while the program runs: make it again.
        CreateDataFolder();
        result = save();
    }
    if (result != platform::FileResult::Ok) {
        ReportSaveFailure(path);
        return false;
    }
    return true;
}

bool IsStorableValue(const std::string& value) {
    return value.find_first_of("\t\r\n") == std::string::npos;
}
