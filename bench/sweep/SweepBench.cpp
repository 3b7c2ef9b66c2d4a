// Figures of zmeter-cli sweep on the simulated bench, printed:
//   1. wall time of a run over three set points on five channels at time
//      scale 50 (the target is under one minute);
//   2. processor use of all the program's threads while the thermostat
//      approaches and settles, in real time (the target is under 2 % of one
//      core): the link's reader and writer, the worker, the run's tick.
// Usage: bench_sweep [SECONDS of the settling sample, default 20]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = ZMETER_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// User and system clock ticks of a process, all its threads together.
long long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // Fields after the name start at 3 (state); utime is 14, stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

}  // namespace

int main(int argc, char** argv) {
    const int sampleSeconds = argc > 1 ? std::atoi(argv[1]) : 20;

    const auto start = Clock::now();
    const pid_t run = spawn({"sweep", "--simulate", "--time-scale", "50", "--setpoints", "25,30,35", "--stabilization",
                             "30", "--simulate-modules", "5-9", "--format", "json"});
    if (run < 0) return 1;
    const int exit = waitFor(run);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("sweep over 3 set points, 5 channels, time scale 50: %.1f s wall (target < 60 s), exit %d\n", wall,
                exit);

    // Real time: a set point a few degrees off, a settle time longer than the
    // sample, so the whole sample is approach and settling.
    const pid_t settling = spawn({"sweep", "--simulate", "--setpoints", "26", "--stabilization", "1000",
                                  "--simulate-modules", "5-9", "--format", "json"});
    if (settling < 0) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(3));  // opened and sent
    const long long before = cpuTicks(settling);
    const auto sampleStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(sampleSeconds));
    const long long after = cpuTicks(settling);
    const double seconds = std::chrono::duration<double>(Clock::now() - sampleStart).count();
    kill(settling, SIGINT);
    const int stopped = waitFor(settling);
    const double percent = 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
    std::printf("while settling (real time, %d s sample): %.2f %% of one core (target < 2 %%), stopped with exit %d\n",
                sampleSeconds, percent, stopped);
    return 0;
}
