// The whole game's speed headless: the built game plays a whole-game script
// under the driver (its fixed clock, 10 ms of game time an update; SDL's
// offscreen video and dummy audio; a fresh user folder each run, as the
// whole-game tests run it), and a run's wall time is taken, start-up and
// shutdown included. The game runs in a process of its
// own: it starts and stops SDL and its globals once a process.
//
// The figure is the wall time of the fixed script: the update count is not
// one, since the driver keeps updating while a stage loads on its thread
// (the loading's pace is the machine's), so a slower load spins more
// updates. The count is shown for what it is.
//
// The script is tests/e2e/playthrough.txt; a run that ends with an error
// (the driver's script failed, the game crashed) is an error row, not a
// time.
//   --script=PATH   another script
//   --cfg=PATH      a configuration copied into the user folder first
// Every other option is Google Benchmark's; one run is an iteration, so
// --benchmark_repetitions=3 gives the median of three.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kScriptFlag = "--script=";
constexpr const char* kCfgFlag = "--cfg=";
// The driver numbers its trace lines by update: "xetest: 10798: ...".
constexpr const char* kTracePrefix = "xetest: ";

std::string gScript;
std::string gCfg;

std::string DefaultScript()
{
    return std::string(XE_SOURCE_DIR) + "/tests/e2e/playthrough.txt";
}

struct RunResult
{
    double mSeconds = 0;
    long mUpdates = 0;
    std::string mError; // "" when the game ended well
};

// Runs the game in dir with the environment plus env until it exits,
// reading its output for the last update the driver traced.
RunResult RunGame(const std::string& dir, const std::map<std::string, std::string>& env)
{
    RunResult result;
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
    {
        const std::string v = *e;
        if (!env.count(v.substr(0, v.find('='))))
            vars.push_back(v);
    }
    for (const auto& kv : env)
        vars.push_back(kv.first + "=" + kv.second);
    std::vector<char*> envp;
    for (std::string& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string game = XE_GAME;
    char* args[] = {game.data(), nullptr};

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
    {
        result.mError = "no pipe";
        return result;
    }
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        execve(args[0], args, envp.data());
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0)
    {
        close(pipeFds[0]);
        result.mError = "fork failed";
        return result;
    }
    std::string pending, tail;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        pending.append(buffer, size_t(n));
        for (size_t eol; (eol = pending.find('\n')) != std::string::npos;)
        {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (line.compare(0, std::strlen(kTracePrefix), kTracePrefix) == 0)
            {
                const long update =
                    std::strtol(line.c_str() + std::strlen(kTracePrefix), nullptr, 10);
                if (update > result.mUpdates)
                    result.mUpdates = update;
            }
            tail = (tail + line + "\n");
            if (tail.size() > 2000)
                tail.erase(0, tail.size() - 2000);
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.mSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.mError =
            "the game ended with status " + std::to_string(status) + "; its last lines:\n" + tail;
    else if (result.mUpdates == 0)
        result.mError = "the driver traced no update; its last lines:\n" + tail;
    return result;
}

void Playthrough(benchmark::State& state)
{
    long updates = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const fs::path dir =
            fs::temp_directory_path() / ("xe-playthrough-" + std::to_string(getpid()) + "-" +
                                         std::to_string(state.iterations()));
        fs::remove_all(dir);
        const fs::path user = dir / "xdg" / "Xenthora" / "MorvessaTn";
        fs::create_directories(user);
        if (!gCfg.empty())
            fs::copy_file(gCfg, user / "cfg.xml");
        const RunResult r = RunGame(dir.string(), {{"XDG_DATA_HOME", (dir / "xdg").string()},
                                                   {"XDG_CONFIG_HOME", (dir / "xdg").string()},
                                                   {"SDL_VIDEODRIVER", "offscreen"},
                                                   {"SDL_AUDIODRIVER", "dummy"},
                                                   {"XE_NONINTERACTIVE", "1"},
                                                   {"XE_TEST_USER", "Ash"},
                                                   {"XE_TEST_SCRIPT", gScript}});
        fs::remove_all(dir);
        if (!r.mError.empty())
        {
            state.SkipWithError(r.mError.c_str());
            return;
        }
        state.SetIterationTime(r.mSeconds);
        updates += r.mUpdates;
        seconds += r.mSeconds;
    }
    state.counters["wall_s"] = seconds / double(state.iterations());
    // Updates spun while stages load included.
    state.counters["updates"] = double(updates) / double(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    gScript = DefaultScript();
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strncmp(argv[i], kScriptFlag, std::strlen(kScriptFlag)) == 0)
            gScript = fs::absolute(argv[i] + std::strlen(kScriptFlag)).string();
        else if (std::strncmp(argv[i], kCfgFlag, std::strlen(kCfgFlag)) == 0)
            gCfg = fs::absolute(argv[i] + std::strlen(kCfgFlag)).string();
        else
            rest.push_back(argv[i]);
    }
    if (!fs::exists(gScript))
    {
        std::fprintf(stderr, "no script %s\n", gScript.c_str());
        return 2;
    }
    int restCount = int(rest.size());
    rest.push_back(nullptr);
    benchmark::RegisterBenchmark("playthrough", Playthrough)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 2;
    std::printf("script: %s\n", gScript.c_str());
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
