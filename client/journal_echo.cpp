#include "client/journal_echo.h"

#include "text/text.h"
#include "resources/status_ids.h"
#include "resources/string_table.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kFailurePrefix = "<3>";
constexpr const char* kInfoPrefix = "<6>";

// journald ends a stream line at LF or NUL, and cuts one longer than its
// LineMax (48 KiB unless configured) and reads what follows the cut as a new
// record, priority prefix included. A record of ours stays far below that,
// so no text (a host name from a server, say) can start a record of its own.
constexpr std::string::size_type kMaxJournalLineBytes = 4096;

// Statuses of a step that did not do its work.
constexpr unsigned kFailedStatuses[] = {
    IDS_CONNECT_FAILED,   IDS_UPDATE_FAILED,   IDS_LOGIN_FAILED,    IDS_SERVER_REFUSED,
    IDS_INVALID_RESPONSE, IDS_ACCOUNT_EXPIRED, IDS_ACCOUNT_LOCKED,  IDS_INVALID_LOGIN,
    IDS_HOST_INVALID,     IDS_IP_INVALID,      IDS_IP_UNDETERMINED, IDS_TRY_AGAIN_LATER,
    IDS_LOGIN_REQUIRED,   IDS_INVALID_SYNTAX,
};

// The status log's other failure lines: the communication errors of the
// connection, each of which starts with one of these.
constexpr const char* kStatusErrorPrefixes[] = {
    "Communications ",
    "Could not find the update server",
};

constexpr const char* kProgramFailurePrefixes[] = {
    "[Service] StartServiceCtrlDispatcher error",
    "[Service] RegisterServiceCtrlHandler failed",
    "[Service] SetServiceStatus error",
    "Service install failed",
    "Service uninstall failed",
    "Service uninstallfailed",
};

bool ParseDecimal(std::string_view text, unsigned long long& value) {
    if (text.empty() || text.size() > 20)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned long long>(c - '0');
    }
    return true;
}

bool StartsWithAny(const std::string& text, const auto& prefixes) {
    for (std::string_view prefix : prefixes)
        if (text.starts_with(prefix))
            return true;
    return false;
}

} // namespace

bool IsFailedStatus(unsigned statusId) {
    for (unsigned id : kFailedStatuses)
        if (id == statusId)
            return true;
    return false;
}

namespace {

bool IsFailedStatusText(const std::string& text) {
    for (unsigned id : kFailedStatuses) {
        const std::string status = LoadResString(id);
        if (!status.empty() && text.starts_with(status))
            return true;
    }
    return false;
}

bool StandardErrorIsJournal() {
    static const bool connected = IsJournalStream(std::getenv("JOURNAL_STREAM"), STDERR_FILENO);
    return connected;
}

// One send per line batch, so that lines of two threads never mix; no
// SIGPIPE when the journal has gone away: the line is lost, as a log line
// that cannot be written is.
void SendToStandardError(const std::string& records) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::string::size_type done = 0;
    while (done < records.size()) {
        ssize_t n =
            ::send(STDERR_FILENO, records.data() + done, records.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        done += static_cast<std::string::size_type>(n);
    }
}

} // namespace

bool IsJournalStream(const char* journalStream, int fd) {
    if (journalStream == nullptr)
        return false;
    const std::string_view value = journalStream;
    const auto colon = value.find(':');
    unsigned long long device = 0, inode = 0;
    if (colon == std::string_view::npos || !ParseDecimal(value.substr(0, colon), device) ||
        !ParseDecimal(value.substr(colon + 1), inode))
        return false;
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

bool IsFailureLine(LogFile file, const std::string& text) {
    if (file == LogFile::Program)
        return StartsWithAny(text, kProgramFailurePrefixes);
    return IsFailedStatusText(text) || StartsWithAny(text, kStatusErrorPrefixes);
}

std::string JournalRecords(bool failure, const std::string& text) {
    const char* prefix = failure ? kFailurePrefix : kInfoPrefix;
    std::string records;
    std::string::size_type start = 0;
    while (start <= text.size()) {
        auto end = text.find_first_of(std::string_view("\n\0", 2), start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (!line.empty()) {
            records += prefix;
            const auto kept = Utf8PrefixLength(line, kMaxJournalLineBytes);
            records.append(line.substr(0, kept));
            if (kept < line.size()) {
                records += ' ';
                records += kCutMark;
            }
            records += '\n';
        }
        start = end + 1;
    }
    return records;
}

void EchoToJournal(LogFile file, const std::string& text) {
    if (!StandardErrorIsJournal())
        return;
    const std::string records = JournalRecords(IsFailureLine(file, text), text);
    if (!records.empty())
        SendToStandardError(records);
}
