#pragma once

// Work of another local user ("nobody") when the tests run as root; of this user otherwise, which is all that
// can be tried then. The work runs in a child process forked from the test, after it gave up root's groups and
// ids, so that it needs neither a program it could reach nor a way through this user's private folders (hand
// it a directory already open instead). Killed and reaped when the object goes: no process is left behind.

#include <grp.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace pigmo::test {

class OtherUser {
public:
    static constexpr uid_t uid = 65534;
    static bool isAnotherUser() { return ::geteuid() == 0; }

    // `work` runs in the child as the other user and must use system calls only (the test may have threads);
    // it calls `ready()` once it is under way. The child ends when `work` returns.
    template <class Work>
    explicit OtherUser(Work work)
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipe[0]);
            readyPipe() = pipe[1];
            if (isAnotherUser() &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0))
                ::_exit(3);
            ::alarm(120); // never outlives a test run, whatever happens to the test
            work();
            ::_exit(0);
        }
        ::close(pipe[1]);
        readFrom_ = pipe[0];
    }
    ~OtherUser()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (readFrom_ >= 0)
            ::close(readFrom_);
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    // In the child: says the work is under way.
    static void ready()
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(readyPipe(), &byte, 1);
    }
    // Whether the child said it is under way within `timeoutMs`.
    bool isUnderWay(int timeoutMs) const
    {
        pollfd said{readFrom_, POLLIN, 0};
        char byte = 0;
        return pid_ > 0 && ::poll(&said, 1, timeoutMs) == 1 && ::read(readFrom_, &byte, 1) == 1;
    }

private:
    static int& readyPipe()
    {
        static int descriptor = -1;
        return descriptor;
    }
    pid_t pid_ = -1;
    int readFrom_ = -1;
};

} // namespace pigmo::test
