#pragma once
// Runs a piece of a test as a user without special rights. Tests often run
// as root, and root opens any node whatever its mode; the piece runs in a
// child process that drops root first (to "nobody") and hands its answer
// back as the exit code.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace zm::device::test {

inline constexpr uid_t kNobody = 65534;

// The exit code `piece` returned (0..254), or nothing when the child could
// not drop root or did not exit normally.
inline std::optional<int> runAsOrdinaryUser(const std::function<int()>& piece) {
    constexpr int kCouldNotDrop = 255;
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(kCouldNotDrop);
        ::_exit(piece() & 0xff);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == kCouldNotDrop)
        return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace zm::device::test
