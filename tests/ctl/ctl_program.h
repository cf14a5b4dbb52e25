// tessaryctl run as a child process, as a shell runs it: standard input fed
// from the test, standard output and error collected.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct CtlResult {
    int exitStatus = -1; // -1 when it did not end normally
    std::string out;
    std::string err;
};

// Runs tessaryctl with the arguments, stdin holding the input, in a session
// of its own (so without a controlling terminal).
CtlResult RunCtl(const std::vector<std::string>& arguments, const std::string& input = "");

// A tessaryctl still running: its standard input stays open until Finish.
class CtlChild {
public:
    explicit CtlChild(const std::vector<std::string>& arguments);
    ~CtlChild();
    CtlChild(const CtlChild&) = delete;
    CtlChild& operator=(const CtlChild&) = delete;

    pid_t Pid() const { return m_pid; }
    // Writes the input, closes standard input and waits for the end.
    CtlResult Finish(const std::string& input);

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1, m_err = -1;
};

// The program's command line as the process list shows it (NULs as blanks).
std::string CommandLineOf(pid_t pid);
