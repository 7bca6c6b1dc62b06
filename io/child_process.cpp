#include "io/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace adductprep {

namespace {

using Clock = std::chrono::steady_clock;

bool is_executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string_view name_of_setting(std::string_view setting) { return setting.substr(0, setting.find('=')); }

// This process's environment with `changes` put over it.
std::vector<std::string> child_environment(const std::vector<std::string>& changes) {
    std::vector<std::string> out;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view setting(*entry);
        bool replaced = false;
        for (const std::string& change : changes)
            replaced = replaced || name_of_setting(change) == name_of_setting(setting);
        if (!replaced) out.emplace_back(setting);
    }
    out.insert(out.end(), changes.begin(), changes.end());
    return out;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

ChildResult ended(int wait_status, Clock::time_point start) {
    ChildResult result;
    result.seconds = seconds_since(start);
    if (WIFEXITED(wait_status)) {
        result.end = ChildEnd::exited;
        result.code = WEXITSTATUS(wait_status);
    } else {
        result.end = ChildEnd::signalled;
        result.code = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    }
    return result;
}

// Waits for `pid` until it ends or `limit` seconds (0: no limit) have passed
// since `start`; true when it has ended, with its wait status.
bool wait_until(pid_t pid, Clock::time_point start, double limit, int& wait_status) {
    if (limit <= 0) {
        while (::waitpid(pid, &wait_status, 0) < 0) {
            if (errno != EINTR) return true;
        }
        return true;
    }
    // A descriptor that becomes readable when the child ends lets poll() wait
    // with a timeout; without one (an old kernel) the child is checked often.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        const pid_t done = ::waitpid(pid, &wait_status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            if (pidfd >= 0) ::close(pidfd);
            return true;
        }
        const double left = limit - seconds_since(start);
        if (left <= 0) {
            if (pidfd >= 0) ::close(pidfd);
            return false;
        }
        if (pidfd >= 0) {
            pollfd watch{pidfd, POLLIN, 0};
            ::poll(&watch, 1, static_cast<int>(std::ceil(std::min(left, 1.0) * 1000)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(left < 0.005 ? 1 : 5));
        }
    }
}

}  // namespace

std::optional<std::string> find_program(const std::string& program) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) {
        if (is_executable_file(program)) return program;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const auto colon = folders.find(':');
        std::string candidate(folders.substr(0, colon));
        if (candidate.empty()) candidate.push_back('.');
        candidate.push_back('/');
        candidate += program;
        if (is_executable_file(candidate)) return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        folders.remove_prefix(colon + 1);
    }
}

ChildResult run_child(const ChildRun& run) {
    ChildResult result;
    std::vector<std::string> arguments = run.arguments;
    std::vector<std::string> environment = child_environment(run.environment);
    std::vector<char*> argv = pointers_to(arguments);
    std::vector<char*> envp = pointers_to(environment);

    posix_spawn_file_actions_t actions;
    if (const int error = ::posix_spawn_file_actions_init(&actions)) {
        result.code = error;
        return result;
    }
    int error = ::posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
    if (error == 0) error = ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (error == 0)
        error = ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, run.output_file.c_str(),
                                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (error == 0)
        error = ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, run.error_file.c_str(),
                                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (error != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        result.code = error;
        return result;
    }
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        result.code = error;
        return result;
    }
    int wait_status = 0;
    if (wait_until(pid, start, run.time_limit, wait_status)) return ended(wait_status, start);
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    result.end = ChildEnd::timed_out;
    result.seconds = seconds_since(start);
    return result;
}

std::string child_end_text(const ChildResult& result, double time_limit) {
    switch (result.end) {
        case ChildEnd::exited:
            return "exited with status " + std::to_string(result.code);
        case ChildEnd::signalled:
        {
            std::string said = "was killed by signal ";
            said += std::to_string(result.code);
            said += " (";
            said += ::strsignal(result.code);
            said += ')';
            return said;
        }
        case ChildEnd::timed_out: {
            char buffer[32];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, time_limit).ptr;
            return "took longer than the time limit of " + std::string(buffer, end) + " s and was stopped";
        }
        case ChildEnd::not_started:
            break;
    }
    return std::string("could not be started: ") + std::strerror(result.code);
}

}  // namespace adductprep
