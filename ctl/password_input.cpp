/*
 * Reads a new password either from the terminal, asked twice with echo off, or as one line from
 * standard input. ReadFromTerminal opens /dev/tty, saves its settings in g_savedTerminal and
 * installs SIGINT and SIGTERM handlers, so that an interrupt while echo is off restores the
 * terminal before the process dies; the previous handlers come back after both prompts. ReadLine
 * serves both sources.
 */
#include "ctl/password_input.h"

#include "ctl/ctl_common.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's settings while echo is off, for a Ctrl-C to restore.
int g_ttyFd = -1;
// Also the base AskWithoutEcho builds its quiet settings from and restores after each prompt.
termios g_savedTerminal{};

// After restoring, it resets the signal to its default and raises it again, so the process ends by
// that signal as it would have without the handler.
void RestoreTerminalAndDie(int signalNumber) {
    ::tcsetattr(g_ttyFd, TCSAFLUSH, &g_savedTerminal);
    (void)!::write(g_ttyFd, "\n", 1);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// Reads up to a line feed or the end; false when nothing at all came.
bool ReadLine(int fd, std::string& line) {
    line.clear();
    bool any = false;
    char c = 0;
    for (;;) {
        // One byte per read, so no input past the line feed is consumed.
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // At end of input or on an error, true only if some byte came: "abc" without a line feed
        // gives true, while nothing at all gives false.
        if (n <= 0)
            return any;
        any = true;
        if (c == '\n')
            break;
        line += c;
    }
    // A terminal or file line ending in CR LF loses the CR too: "abc\r\n" gives "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // A lone "\n" also lands here, with any set, giving true and an empty line.
    return true;
}

bool AskWithoutEcho(int tty, const char* prompt, std::string& answer) {
    (void)!::write(tty, prompt, std::char_traits<char>::length(prompt));
    termios quiet = g_savedTerminal;
    // With echo off but ECHONL on, the typed characters stay hidden while the line feed is still
    // echoed, so the next prompt starts on a new line.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(tty, TCSAFLUSH, &quiet);
    const bool read = ReadLine(tty, answer);
    ::tcsetattr(tty, TCSAFLUSH, &g_savedTerminal);
    return read;
}

bool ReadFromTerminal(std::string& password) {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0 || ::tcgetattr(tty, &g_savedTerminal) != 0) {
        if (tty >= 0)
            ::close(tty);
        PrintError("no terminal to ask for the password on: give it on standard input with "
                   "--password-stdin (printf '%s\\n' \"$password\" | tessaryctl ...)");
        return false;
    }
    // Set before the handlers are installed, so an interrupt restores this terminal.
    g_ttyFd = tty;
    auto previousInt = std::signal(SIGINT, RestoreTerminalAndDie);
    auto previousTerm = std::signal(SIGTERM, RestoreTerminalAndDie);
    std::string again;
    const bool read = AskWithoutEcho(tty, "Password: ", password) &&
                      AskWithoutEcho(tty, "Password again: ", again);
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    ::close(tty);
    g_ttyFd = -1;
    if (!read) {
        PrintError("no password was given; nothing was changed");
        return false;
    }
    // Compared only after both entries were read.
    if (password != again) {
        PrintError("the two passwords differ; nothing was changed");
        return false;
    }
    return true;
}

} // namespace

bool ReadNewPassword(PasswordSource source, std::string& password) {
    if (source == PasswordSource::Terminal)
        return ReadFromTerminal(password);
    // Standard input is read once, with no second entry to compare.
    if (!ReadLine(STDIN_FILENO, password)) {
        PrintError("--password-stdin: standard input held no password line; nothing was changed");
        return false;
    }
    return true;
}
