#include "client/logger.h"

#include "client/journal_echo.h"
#include "config/settings_file.h"
#include "platform/kept_append_file.h"
#include "platform/trusted_open.h"
#include "text/text.h"
#include "resources/string_table.h"

#include <memory>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// A log line meets a busy file only while another thread or the other
// program writes or reads the log for a moment: wait that out rather than
// lose the line, but never for long.
constexpr auto kLogRetryBudget = 200ms;
constexpr auto kReadRetryBudget = 300ms;

// The status log kept open by the live CStatusLogSession objects.
struct KeptStatusLog {
    std::mutex mutex;
    int sessions = 0;
    std::unique_ptr<platform::CKeptAppendFile> file; // opened at its first line
};

// A data file too large to save is told of in the program log, in every
// program that writes one.
const bool kReportsRefusedSaves = (SetSaveRefusalReporter(&CLogger::LogProgramEvent), true);

KeptStatusLog& TheKeptStatusLog() {
    static KeptStatusLog kept;
    return kept;
}

platform::FileResult AppendOnce(LogFile which, const std::string& path, const std::string& bytes) {
    if (which == LogFile::Program)
        return platform::AppendToFileExclusive(path, bytes);
    KeptStatusLog& kept = TheKeptStatusLog();
    std::lock_guard lock(kept.mutex); // one descriptor: its flock() cannot part our threads
    if (kept.sessions == 0)
        return platform::AppendToFileExclusive(path, bytes);
    // The data folder may have moved ($TESSARY_COMMON_APPDATA): follow it.
    if (!kept.file || kept.file->Path() != path)
        kept.file = std::make_unique<platform::CKeptAppendFile>(path);
    return kept.file->Append(bytes);
}

// Text mode: every LF of the line, and the one that ends it, is stored as CR LF.
// A log that is not a regular file (a link, a pipe) gets no line.
void AppendLine(LogFile which, const std::string& path, const std::string& line) {
    std::string bytes;
    bytes.reserve(line.size() + 2);
    for (std::string::size_type start = 0;;) {
        const auto lineFeed = line.find('\n', start);
        if (lineFeed == std::string::npos) {
            bytes.append(line, start);
            break;
        }
        bytes.append(line, start, lineFeed - start);
        bytes += "\r\n";
        start = lineFeed + 1;
    }
    bytes += "\r\n";
    auto append = [&] {
        return platform::RetryWhileBusy([&] { return AppendOnce(which, path, bytes); },
                                        kLogRetryBudget);
    };
    if (append() == platform::FileResult::Missing) {
        // The data folder was removed while the program runs: make it again
        // rather than lose every later line until a restart.
        CreateDataFolder();
        append();
    }
}

} // namespace

CStatusLogSession::CStatusLogSession() {
    KeptStatusLog& kept = TheKeptStatusLog();
    std::lock_guard lock(kept.mutex);
    ++kept.sessions;
}

CStatusLogSession::~CStatusLogSession() {
    KeptStatusLog& kept = TheKeptStatusLog();
    std::lock_guard lock(kept.mutex);
    if (--kept.sessions == 0)
        kept.file.reset();
}

std::string CLogger::StatusLogPath() {
    return GetDataFolder() + "/status.log";
}
std::string CLogger::ProgramLogPath() {
    return GetDataFolder() + "/tessary.log";
}

std::string FormatStatusTimeStamp(const std::tm& localTime) {
    char buffer[64];
    size_t length = std::strftime(buffer, sizeof buffer, "%m/%d/%Y %H:%M:%S\t", &localTime);
    return std::string(buffer, length);
}

std::string StatusMessageText(unsigned statusId, const std::string& detail) {
    std::string text = LoadResString(statusId);
    if (!detail.empty())
        text += " (" + detail + ")";
    return text;
}

namespace {

// The lines of one second share their time stamp: formatting it anew was a
// good part of what a line costs in a run of many hosts.
std::string StatusTimeStampNow() {
    thread_local std::time_t stampedSecond = -1;
    thread_local std::string stamp;
    const std::time_t now = std::time(nullptr);
    if (now != stampedSecond) {
        std::tm local{};
        localtime_r(&now, &local);
        stamp = FormatStatusTimeStamp(local);
        stampedSecond = now;
    }
    return stamp;
}

} // namespace

namespace {

std::mutex g_observerMutex;
std::function<void(const std::string&)> g_statusLineObserver;

} // namespace

void CLogger::SetStatusLineObserver(std::function<void(const std::string&)> observer) {
    std::lock_guard lock(g_observerMutex);
    g_statusLineObserver = std::move(observer);
}

void CLogger::Log(const std::string& text) {
    AppendLine(LogFile::Status, StatusLogPath(), StatusTimeStampNow() + text);
    EchoToJournal(LogFile::Status, text);
    std::lock_guard lock(g_observerMutex);
    if (g_statusLineObserver)
        g_statusLineObserver(text);
}

void CLogger::LogStatus(unsigned statusId, const std::string& detail) {
    Log(StatusMessageText(statusId, detail));
}

void CLogger::ClearStatusLog() {
    platform::RetryWhileBusy([] { return platform::DeleteFileExclusive(StatusLogPath()); },
                             kReadRetryBudget);
}

std::string CLogger::ReadStatusLog() {
    std::string contents;
    if (platform::RetryWhileBusy(
            [&] { return platform::ReadFileLocked(StatusLogPath(), contents); },
            kReadRetryBudget) != platform::FileResult::Ok)
        return std::string();
    std::string text;
    ForEachTextLine(contents, [&](std::string_view line) {
        text.append(line);
        text += "\r\n";
    });
    return text;
}

void CLogger::LogProgramEvent(const std::string& text) {
    AppendLine(LogFile::Program, ProgramLogPath(), text);
    EchoToJournal(LogFile::Program, text);
}
