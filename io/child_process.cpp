#include "io/child_process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace adductprep {

ChildResult run_child(const std::vector<std::string>& arguments, const std::string& folder) {
    ChildResult result;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::array<int, 2> output{};
    std::array<int, 2> exec_error{};
    if (::pipe2(output.data(), O_CLOEXEC) != 0) {
        result.start_error = errno;
        return result;
    }
    if (::pipe2(exec_error.data(), O_CLOEXEC) != 0) {
        result.start_error = errno;
        ::close(output[0]);
        ::close(output[1]);
        return result;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        result.start_error = errno;
        for (const int fd : {output[0], output[1], exec_error[0], exec_error[1]}) ::close(fd);
        return result;
    }
    if (child == 0) {
        int error = 0;
        const int null_input = ::open("/dev/null", O_RDONLY);
        if ((!folder.empty() && ::chdir(folder.c_str()) != 0) || ::dup2(output[1], STDOUT_FILENO) < 0 ||
            (null_input >= 0 && ::dup2(null_input, STDIN_FILENO) < 0)) {
            error = errno;
        } else {
            ::execvp(argv[0], argv.data());
            error = errno;
        }
        (void)!::write(exec_error[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(output[1]);
    ::close(exec_error[1]);
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(output[0], buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.output.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int exec_errno = 0;
    if (::read(exec_error[0], &exec_errno, sizeof exec_errno) == sizeof exec_errno) result.start_error = exec_errno;
    ::close(exec_error[0]);
    int wait_status = 0;
    while (::waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    result.exited = WIFEXITED(wait_status);
    result.exit_status = result.exited ? WEXITSTATUS(wait_status) : 0;
    result.signal_number = result.exited ? 0 : WTERMSIG(wait_status);
    return result;
}

std::string how_it_ended(const ChildResult& result) {
    return result.exited ? "exit status " + std::to_string(result.exit_status)
                         : "signal " + std::to_string(result.signal_number);
}

}  // namespace adductprep
