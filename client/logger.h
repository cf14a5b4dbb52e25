// The status log of the latest run (status.log) and the program log
// (tessary.log), both in the data folder.
#pragma once

#include <ctime>
#include <functional>
#include <string>

class CLogger {
public:
    // Appends a time-stamped line to status.log.
    static void Log(const std::string& text);
    // Logs the status text of the id, with " (detail)" when there is a detail.
    static void LogStatus(unsigned statusId, const std::string& detail = std::string());
    // Deletes status.log.
    static void ClearStatusLog();
    // The whole status log, every line ending in CR LF; "" when there is none.
    static std::string ReadStatusLog();
    // Appends a plain line to tessary.log.
    static void LogProgramEvent(const std::string& text);

    // Sees the text of every status line this process writes (without its
    // time stamp), right after it is written, on the writing thread; an
    // empty function stops it. tessaryctl prints a run as it goes with it.
    static void SetStatusLineObserver(std::function<void(const std::string&)> observer);

    static std::string StatusLogPath();
    static std::string ProgramLogPath();
};

// While one lives, status lines of this process go through one descriptor of
// status.log kept open, rather than an open and close per line: a run of many
// hosts writes a line per host. Each line is still written, under the same
// lock, before Log returns; a log deleted or replaced meanwhile is opened
// anew. Sessions may nest or overlap (two runs); the log is closed when the
// last one ends.
class CStatusLogSession {
public:
    CStatusLogSession();
    ~CStatusLogSession();
    CStatusLogSession(const CStatusLogSession&) = delete;
    CStatusLogSession& operator=(const CStatusLogSession&) = delete;
};

// "%m/%d/%Y %H:%M:%S" and a TAB.
std::string FormatStatusTimeStamp(const std::tm& localTime);

// The text of a status: its string, then " (detail)" for a non-empty detail.
std::string StatusMessageText(unsigned statusId, const std::string& detail);
