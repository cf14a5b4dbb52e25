// The journal's copy of the logs. Run by systemd, a program's standard error
// is a stream into the journal, and systemd names that stream in
// JOURNAL_STREAM; then every line written to status.log or tessary.log is
// also written there, with the syslog priority prefix journald reads
// (sd-daemon(3)): "<3>" for a failure, "<6>" for everything else. So
// `journalctl -u Tessary` shows what the service did. The log files stay
// exactly as they are; without the journal nothing is echoed.
#pragma once

#include <string>

enum class LogFile { Status, Program };

// Echoes one line of the log (its text, without time stamp or line end).
void EchoToJournal(LogFile file, const std::string& text);

// Whether the descriptor is the stream that a JOURNAL_STREAM value
// ("<device>:<inode>", both decimal) names. False for a missing or malformed
// value.
bool IsJournalStream(const char* journalStream, int fd);

// Whether the status id stands for a step that did not do its work (a
// failed connection, login or update, an answer that was not understood).
bool IsFailedStatus(unsigned statusId);

// Whether the line reports a failure: a status of a failed step, a
// communication error, a failed service call or service installation.
bool IsFailureLine(LogFile file, const std::string& text);

// The text as journal records: each of its lines (ended by LF or NUL) with the
// priority prefix and a LF, a line longer than 4096 bytes cut there (at a
// character's start) and marked " [...]". Empty lines make no record.
std::string JournalRecords(bool failure, const std::string& text);
