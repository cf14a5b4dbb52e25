/*
 * Holds the key TAB value CR LF format on disk and the data folder it lives in. Parse splits text
 * into pairs, keeping each pair's line number and each skipped line with a key; Serialize writes
 * the pairs back in order. Load clears away save leftovers, reads under a lock with a short retry,
 * and reports Loaded, Missing (creating the folders) or Unreadable. Save refuses text larger than
 * a load reads, replaces the file atomically, makes the folder again once if it has gone, and
 * reports a failure to the listener. The Note helpers turn skipped lines and odd keys into load
 * notes.
 */
#include "config/settings_file.h"

#include "text/text.h"
#include "platform/common_folders.h"
#include "platform/atomic_save.h"
#include "platform/leftover_sweep.h"
#include "platform/trusted_open.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
// How long a file held by another opener is tried again before the load counts it Unreadable, or
// before the save fails.
constexpr auto kLoadRetryBudget = 300ms;
constexpr auto kSaveRetryBudget = 1000ms;

// The vendor level is readable by all; the data level only by its owner and
// group, and set-group-id so that every file in it gets the folder's group.
constexpr unsigned kVendorFolderMode = 0755;
constexpr unsigned kDataFolderMode = 02770;

std::string VendorFolder(const std::string& appData) {
    return appData + "/Olvanse";
}

// Set from one thread and read on whichever thread saves, hence atomic.
std::atomic<SaveRefusalReporter> g_saveRefusalReporter{nullptr};

// A file the programs would refuse to load is never written: the stored one,
// which they can load, is worth more than the changes.
void ReportRefusedSave(const std::string& path, std::string::size_type size) {
    // Only the file name is named: rfind gives npos for a path without '/', and npos + 1 wraps to
    // 0, so the whole path is kept.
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
    // The vendor level is made before the data level inside it.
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
        // CR LF ends every line, the last one too.
        text += "\r\n";
    }
    return text;
}

void CSettingsFile::Parse(const std::string& text) {
    Clear();
    CStringList pieces;
    int lineNumber = 0;
    ForEachTextLine(text, [&](std::string_view line) {
        ++lineNumber;
        // The line is C text: a NUL byte ends it.
        line = line.substr(0, line.find('\0'));
        // Exactly two pieces make a pair; a lone key or more than two pieces is skipped, tagged
        // with the count of pairs so far so that ForEachNumberedLine puts it back in file order.
        SplitTokens(line, "\t", pieces);
        if (pieces.size() == 2) {
            m_pairs.push_back({pieces[0], pieces[1]});
            m_lines.push_back(lineNumber);
        } else if (!pieces.empty()) {
            m_skipped.push_back({GetCount(), pieces[0], lineNumber, pieces.size() > 2});
        }
    });
}

int CSettingsFile::LineOf(int index) const {
    // An index past the read pairs, such as one of a pair added by Add, gives 0.
    return index >= 0 && index < static_cast<int>(m_lines.size())
               ? m_lines[static_cast<size_t>(index)]
               : 0;
}

namespace {

std::string WhyUnreadable(platform::FileResult result, const std::string& path) {
    switch (result) {
    case platform::FileResult::Busy:
        return "held by another program the whole time; try again";
    case platform::FileResult::Refused:
        return "refused: " + platform::LastRefusalReason();
    default:
        // The access check only chooses the wording of the note; the failure itself is already
        // decided.
        return ::access(path.c_str(), R_OK) != 0 && errno == EACCES
                   ? "cannot be read: permission denied"
                   : "cannot be read";
    }
}

void NoteSkippedLines(const std::vector<CSkippedLine>& skipped, CLoadNotes& notes) {
    for (const CSkippedLine& line : skipped)
        if (line.manyValues)
            notes.push_back({line.line, "\"" + line.key +
                                            "\" has more than one value (more TABs): the line is "
                                            "skipped"});
}

} // namespace

LoadOutcome CSettingsFile::Load(const std::string& path, CLoadNotes* notes) {
    Clear();
    // Each program loads its files when it starts: the moment to clear away
    // what a save cut short by a stop or a crash left behind.
    platform::RemoveSaveLeftovers(path);
    std::string text;
    platform::FileResult result = platform::RetryWhileBusy(
        [&] { return platform::ReadFileLocked(path, text); }, kLoadRetryBudget);
    switch (result) {
    case platform::FileResult::Ok:
        Parse(text);
        if (notes != nullptr)
            NoteSkippedLines(m_skipped, *notes);
        return LoadOutcome::Loaded;
    case platform::FileResult::Missing:
        // The folders are made now so that the first save has somewhere to write.
        CreateDataFolder();
        return LoadOutcome::Missing;
    default:
        if (notes != nullptr)
            notes->push_back({0, WhyUnreadable(result, path)});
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
    // The refusal comes before any write, so the stored file stays whole and no save failure is
    // reported.
    if (text.size() > platform::kMaxDataFileSize) {
        ReportRefusedSave(path, text.size());
        return false;
    }
    auto save = [&] {
        return platform::RetryWhileBusy([&] { return platform::ReplaceFileAtomically(path, text); },
                                        kSaveRetryBudget);
    };
    platform::FileResult result = save();
    // Only one second try, and only for Missing.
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

void NoteLine(CLoadNotes* notes, int line, std::string text) {
    if (notes != nullptr)
        notes->push_back({line, std::move(text)});
}

void NoteUnknownKey(CLoadNotes* notes, int line, const std::string& key) {
    NoteLine(notes, line, "unknown key \"" + key + "\": ignored, and left out at the next save");
}

void NoteMissingValue(CLoadNotes* notes, const CSkippedLine& line, const std::string& effect) {
    // A line with many values was already noted by Load, so it gets no second note here.
    if (!line.manyValues)
        NoteLine(notes, line.line, "\"" + line.key + "\" has no value: " + effect);
}

void NoteMalformedLine(CLoadNotes* notes, const CSkippedLine& line) {
    if (!line.manyValues)
        NoteLine(notes, line.line,
                 "\"" + line.key + "\" is no key, TAB and value: the line is skipped");
}

void NoteOutsideRecord(CLoadNotes* notes, int line, const std::string& key, const char* recordKey) {
    NoteLine(notes, line,
             "\"" + key + "\" belongs to no record (no valid \"" + recordKey +
                 "\" line above it): ignored");
}

bool IsStorableValue(const std::string& value) {
    // An empty value counts as storable; it is written as a key without a value.
    return value.find_first_of("\t\r\n") == std::string::npos;
}
