// Times `adductprep < deck` against `cat deck > file` on the same deck, the
// two runs alternating so that both see the same machine state, and prints
// the medians, their ratio and the peak resident size of each.
//
//   bench_timer REPS DECK WORKDIR ADDUCTPREP
//
// The children are started with posix_spawn straight from here (no shell),
// so a run on a tiny deck measures the process start itself. `cat` writes
// WORKDIR/cat.out (truncated each time, as a shell's `>` does); adductprep
// runs in WORKDIR, writes its job file there and its messages to
// WORKDIR/adductprep.out.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double seconds = 0.0;      // wall time
    double cpu_seconds = 0.0;  // user and system time of the child
    long max_rss_kib = 0;
};

struct Child {
    std::vector<std::string> argv;
    std::string stdin_path;   // empty: inherit
    std::string stdout_path;  // truncated before each run
};

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Sample run_once(const Child& child) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!child.stdin_path.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, child.stdin_path.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, child.stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : child.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const double start = now();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    if (error != 0) {
        std::fprintf(stderr, "bench_timer: can not start %s: %s\n", argv[0], std::strerror(error));
        std::exit(2);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("bench_timer: wait4");
            std::exit(2);
        }
    }
    const double seconds = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_timer: %s did not exit with 0\n", argv[0]);
        std::exit(2);
    }
    const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return {seconds, cpu(usage.ru_utime) + cpu(usage.ru_stime), usage.ru_maxrss};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_timer REPS DECK WORKDIR ADDUCTPREP\n");
        return 2;
    }
    const int reps = std::atoi(argv[1]);
    char* deck_path = realpath(argv[2], nullptr);
    char* program_path = realpath(argv[4], nullptr);
    if (reps < 1 || deck_path == nullptr || program_path == nullptr || chdir(argv[3]) != 0) {
        std::fprintf(stderr, "bench_timer: bad arguments\n");
        return 2;
    }
    const std::string cat_path = access("/usr/bin/cat", X_OK) == 0 ? "/usr/bin/cat" : "/bin/cat";
    const Child cat{{cat_path, deck_path}, "", "cat.out"};
    const Child program{{program_path}, deck_path, "adductprep.out"};

    run_once(cat);  // warm the page cache and the dynamic loader
    run_once(program);
    std::vector<double> cat_times, program_times, cat_cpu, program_cpu;
    long cat_rss = 0, program_rss = 0;
    for (int i = 0; i < reps; ++i) {
        const Sample c = run_once(cat);
        const Sample p = run_once(program);
        cat_times.push_back(c.seconds);
        program_times.push_back(p.seconds);
        cat_cpu.push_back(c.cpu_seconds);
        program_cpu.push_back(p.cpu_seconds);
        cat_rss = std::max(cat_rss, c.max_rss_kib);
        program_rss = std::max(program_rss, p.max_rss_kib);
    }
    const double cat_median = median(cat_times);
    const double program_median = median(program_times);
    // One line, key=value, read by the bench script. The CPU times (user and
    // system, as the kernel accounts them) help to read a run on a busy machine.
    std::printf(
        "reps=%d cat_ms=%.4f adductprep_ms=%.4f ratio=%.3f cat_cpu_ms=%.3f adductprep_cpu_ms=%.3f cat_rss_kib=%ld "
        "adductprep_rss_kib=%ld\n",
        reps, cat_median * 1e3, program_median * 1e3, program_median / cat_median, median(cat_cpu) * 1e3,
        median(program_cpu) * 1e3, cat_rss, program_rss);
    std::free(deck_path);
    std::free(program_path);
    return 0;
}
