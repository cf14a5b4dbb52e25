// Acting as another user in a test: a user and a group of its own, created
// for the test and removed afterwards, and child processes that run as that
// user. Only root can do this; tests that need it skip otherwise.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

class COtherUser {
public:
    COtherUser() = default;
    ~COtherUser(); // removes the user and the group
    COtherUser(const COtherUser&) = delete;
    COtherUser& operator=(const COtherUser&) = delete;

    // Why this process cannot create one ("" when it can).
    static std::string WhyNot();

    // Creates the group and a system user (no home, no log-in shell) whose
    // group it is. False when either could not be created.
    bool Create();

    // Creates the user for a test that is skipped without one: "" when it
    // was created, else why not ("<purpose>: <WhyNot()>", or that creating
    // it failed), the reason to skip with.
    std::string CreateOrSayWhy(const std::string& purpose);

    // Why the user cannot run the program ("" when it can): a checkout in a
    // folder other users cannot enter (a home folder of mode 0700, one made
    // by mktemp -d) keeps them from the build.
    std::string WhyCannotRun(const std::string& program) const;

    uid_t Uid() const { return m_uid; }
    gid_t Gid() const { return m_gid; }
    const std::string& Name() const { return m_name; }

    enum class Membership {
        Member,   // in the group (a member of the data folder's group)
        Outsider, // in no group of ours (gid 65534)
    };
    // Runs the action in a child process as the user; the child's exit code
    // is the action's result (0 for success). -1 when the child could not be
    // run or was killed.
    int RunAs(const std::function<int()>& action, Membership membership = Membership::Member) const;

private:
    std::string m_name;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_userCreated = false;
    bool m_groupCreated = false;
};

// Runs the action in a child process and waits for it at most the time
// given; the child's exit code, or nothing when it had not ended by then (it
// is killed). For operations that might block for ever.
std::optional<int> FinishesWithin(const std::function<int()>& action,
                                  std::chrono::milliseconds timeout);

// Runs a program with arguments and waits for it; its exit code, or -1.
int RunProgram(const std::vector<std::string>& argv);
