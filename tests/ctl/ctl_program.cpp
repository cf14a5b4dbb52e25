/*
 * Starts the tessaryctl program as a child process with three pipes and collects what it prints.
 * The constructor forks and execs it in a session of its own, with the pipes as its standard
 * streams. Finish then feeds standard input, closes it, reads both output pipes to their end and
 * reaps the child. RunCtl does both steps at once, and CommandLineOf reads a process's argument
 * list from /proc.
 */
#include "tests/ctl/ctl_program.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

CtlChild::CtlChild(const std::vector<std::string>& arguments) {
    int in[2], out[2], err[2];
    // When a pipe cannot be made, m_pid stays -1, so Finish returns the default result with exit
    // status -1.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argv = {TESSARY_CTL_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    m_pid = ::fork();
    // The dup2 copies lose O_CLOEXEC while the original pipe ends close at exec; an execve that
    // fails ends the child with 127, which Finish reports as its exit status.
    if (m_pid == 0) {
        ::setsid();
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::execve(args[0], args.data(), environ);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    m_in = in[1];
    m_out = out[0];
    m_err = err[0];
}

CtlChild::~CtlChild() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    for (int fd : {m_in, m_out, m_err})
        if (fd >= 0)
            ::close(fd);
}

CtlResult CtlChild::Finish(const std::string& input) {
    CtlResult result;
    if (m_pid <= 0)
        return result;
    // With SIGPIPE ignored, writing to a child that already exited fails with an error instead of
    // ending the test process.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty() && ::write(m_in, input.data(), input.size()) < 0) {
    }
    ::close(m_in);
    m_in = -1;
    // Both streams until both end, so that a full pipe never stalls it.
    pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    int open = 2;
    // The loop stops when both pipes reach end of file, after 30 seconds without any data, or on a
    // poll error.
    while (open > 0 && ::poll(fds, 2, 30000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    // A child ended by a signal gives -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CtlResult RunCtl(const std::vector<std::string>& arguments, const std::string& input) {
    CtlChild child(arguments);
    return child.Finish(input);
}

std::string CommandLineOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string line = text.str();
    // Each NUL, including the one after the last argument, becomes a blank, so the text ends with
    // a space.
    for (char& c : line)
        if (c == '\0')
            c = ' ';
    return line;
}
