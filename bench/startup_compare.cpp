// Start-up time to the first painted frame, peak resident memory and idle
// cost of the game beside a baseline program, all measured in one run.
//
//   startup_compare [--runs N] [--idle-seconds S] GAME BASELINE
//
// Both programs must end right after their first frame when started with
// KYMORA_EXIT_AFTER_FIRST_PAINT=1 (bench/first_paint_probe.h).  They run in
// turns, N times each after one warm-up; the medians are compared.  Idle
// cost: each program is started normally, left alone for one second, then
// its CPU time and wake-ups (context switches of all its threads) are
// counted over S seconds.  Exits 1 when a target is missed.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Launch {
    double milliseconds = 0;
    double peakMegabytes = 0;
};

pid_t Spawn(const std::string& program, bool exitAfterFirstPaint)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "KYMORA_EXIT_AFTER_FIRST_PAINT=", 30) != 0) env.emplace_back(*e);
    }
    if (exitAfterFirstPaint) env.emplace_back("KYMORA_EXIT_AFTER_FIRST_PAINT=1");
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(2);
    }
    return pid;
}

Launch TimeToFirstFrame(const std::string& program)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn(program, true);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            std::fprintf(stderr, "%s did not exit after its first frame\n", program.c_str());
            std::exit(2);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", program.c_str(), status);
        std::exit(2);
    }
    return {std::chrono::duration<double, std::milli>(end - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

struct Activity {
    double cpuMilliseconds = 0;
    long wakeups = 0;
};

// CPU time (user + system) and context switches of all threads so far.
Activity ActivityOf(pid_t pid)
{
    Activity a;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    if (f.size() > 12) {
        const double ticks = std::stod(f[11]) + std::stod(f[12]);  // utime, stime
        a.cpuMilliseconds = ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream status(task.path() / "status");
        for (std::string l; std::getline(status, l);) {
            if (l.rfind("voluntary_ctxt_switches:", 0) == 0 || l.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                a.wakeups += std::stol(l.substr(l.find(':') + 1));
            }
        }
    }
    return a;
}

Activity IdleCost(const std::string& program, double seconds)
{
    const pid_t pid = Spawn(program, false);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Activity before = ActivityOf(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const Activity after = ActivityOf(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return {after.cpuMilliseconds - before.cpuMilliseconds, after.wakeups - before.wakeups};
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 15;
    double idleSeconds = 3;
    std::vector<std::string> programs;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--runs" && a + 1 < argc) runs = std::max(1, std::atoi(argv[++a]));
        else if (arg == "--idle-seconds" && a + 1 < argc) idleSeconds = std::atof(argv[++a]);
        else programs.push_back(arg);
    }
    if (programs.size() != 2) {
        std::fprintf(stderr, "usage: %s [--runs N] [--idle-seconds S] GAME BASELINE\n", argv[0]);
        return 2;
    }
    const std::string& game = programs[0];
    const std::string& baseline = programs[1];

    TimeToFirstFrame(game);
    TimeToFirstFrame(baseline);
    std::vector<double> gameTimes, baseTimes, gameMemory, baseMemory;
    for (int r = 0; r < runs; ++r) {
        // Alternate which goes first, so that neither always runs warmer.
        const bool gameFirst = r % 2 == 0;
        const Launch first = TimeToFirstFrame(gameFirst ? game : baseline);
        const Launch second = TimeToFirstFrame(gameFirst ? baseline : game);
        const Launch& g = gameFirst ? first : second;
        const Launch& b = gameFirst ? second : first;
        gameTimes.push_back(g.milliseconds);
        baseTimes.push_back(b.milliseconds);
        gameMemory.push_back(g.peakMegabytes);
        baseMemory.push_back(b.peakMegabytes);
    }

    int missed = 0;
    const auto report = [&](const char* what, const char* unit, double g, double b, double target) {
        const double ratio = g / b;
        const bool met = ratio <= target;
        missed += met ? 0 : 1;
        std::printf("%-34s %9.1f %-3s %9.1f %-3s %7.3f %7.2f %s\n", what, g, unit, b, unit, ratio, target,
                    met ? "ok" : "MISSED");
    };
    std::printf("%-34s %13s %13s %7s %7s\n", "median of runs", "game", "baseline", "ratio", "target");
    report("start-up to first painted frame", "ms", Median(gameTimes), Median(baseTimes), 1.15);
    report("peak resident memory", "MiB", Median(gameMemory), Median(baseMemory), 1.15);
    std::printf("(%d runs each, after one warm-up run each)\n\n", runs);

    const Activity gameIdle = IdleCost(game, idleSeconds);
    const Activity baseIdle = IdleCost(baseline, idleSeconds);
    std::printf("idle for %.0f s after the first second   CPU time   wake-ups\n", idleSeconds);
    std::printf("  %-36s %6.0f ms %10ld\n", "game", gameIdle.cpuMilliseconds, gameIdle.wakeups);
    std::printf("  %-36s %6.0f ms %10ld\n", "baseline", baseIdle.cpuMilliseconds, baseIdle.wakeups);
    // The clock ticks in steps of 10 ms; more than one tick is real work.
    if (gameIdle.cpuMilliseconds > 10.0) {
        std::printf("  game is not idle: MISSED\n");
        ++missed;
    }
    return missed == 0 ? 0 : 1;
}
