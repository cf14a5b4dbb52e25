#include "client/logger.h"

#include "client/journal_echo.h"
#include "config/settings_file.h"
#include "config/text.h"
#include "platform/exclusive_file.h"
#include "resources/string_table.h"

namespace {

using namespace std::chrono_literals;

// A log line meets a busy file only while another thread or the other
// program writes or reads the log for a moment: wait that out rather than
// lose the line, but never for long.
constexpr auto kLogRetryBudget = 200ms;
constexpr auto kReadRetryBudget = 300ms;

// Text mode: every LF of the line, and the one that ends it, is stored as CR LF.
// A log that is not a regular file (a link, a pipe) gets no line.
void AppendLine(const std::string& path, const std::string& line) {
    std::string bytes;
    for (char c : line + "\n") {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    auto append = [&] {
        return platform::RetryWhileBusy(
            [&] { return platform::AppendToFileExclusive(path, bytes); }, kLogRetryBudget);
    };
    if (append() == platform::FileResult::Missing) {
        // The data folder was removed while the program runs: make it again
        // rather than lose every later line until a restart.
        CreateDataFolder();
        append();
    }
}

} // namespace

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

void CLogger::Log(const std::string& text) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    AppendLine(StatusLogPath(), FormatStatusTimeStamp(local) + text);
    EchoToJournal(LogFile::Status, text);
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
            [&] { return platform::ReadFileExclusive(StatusLogPath(), contents); },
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
    AppendLine(ProgramLogPath(), text);
    EchoToJournal(LogFile::Program, text);
}
