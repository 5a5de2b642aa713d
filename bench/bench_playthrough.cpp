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
//
// Hitches: the driver times each update in wall time from the title's first
// frame on (its pass, then the drawing and presenting up to the next one),
// the driver's own screenshots and checks left out. The row counts the
// updates over the limit (over_limit), and after the table every update over
// it and the longest others over half of it are listed with the main
// thread's processor time in them, the script line last run and the
// coordinator's and level's states. Wall time well over the processor time
// is a wait (a file synced, a lock) or a machine busy with other programs;
// over_limit_cpu counts the updates whose processor time alone is over.
//   --script=PATH   another script
//   --cfg=PATH      a configuration copied into the user folder first
//   --slow_ms=N     the limit (20)
//   --every_frame   every frame presented, as a player sees them (the
//                   script's "fast" steps made "fast 1")
// Every other option is Google Benchmark's; one run is an iteration, so
// --benchmark_repetitions=3 gives the median of three.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kScriptFlag = "--script=";
constexpr const char* kCfgFlag = "--cfg=";
constexpr const char* kSlowFlag = "--slow_ms=";
constexpr const char* kEveryFrameFlag = "--every_frame";
// "xetest: slow update 1234: 25.3 ms (pass 20.1 ms), coord 9, level 2, after line 57: ..."
constexpr const char* kSlowPrefix = "xetest: slow update ";
constexpr const char* kProcessorTag = "processor ";
// How many updates under the limit are listed at most.
constexpr size_t kListedUnder = 10;
// The driver numbers its trace lines by update: "xetest: 10798: ...".
constexpr const char* kTracePrefix = "xetest: ";

std::string gScript;
std::string gCfg;
int gSlowMs = 20;
bool gEveryFrame = false;

struct SlowUpdate
{
    long mUpdate = 0;
    double mMs = 0;
    double mProcessorMs = 0; // the main thread's processor time in it
    std::string mLine;       // the trace line after the number
};
// The last run's, for the listing after the table.
std::vector<SlowUpdate> gSlowUpdates;

std::string DefaultScript()
{
    return std::string(XE_SOURCE_DIR) + "/tests/e2e/playthrough.txt";
}

struct RunResult
{
    double mSeconds = 0;
    long mUpdates = 0;
    std::vector<SlowUpdate> mSlow;
    std::string mError; // "" when the game ended well
};

// The script with every "fast N" made "fast 1", written to path.
bool WriteEveryFrameScript(const std::string& from, const fs::path& path)
{
    std::ifstream in(from);
    std::ofstream out(path);
    if (!in || !out)
        return false;
    for (std::string line; std::getline(in, line);)
    {
        // "fast N" or "<timing> fast N".
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "fast")
            line = "fast 1";
        else if (second == "fast" && first[0] != '#')
            line = first + " fast 1";
        out << line << "\n";
    }
    return bool(out);
}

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
            if (line.compare(0, std::strlen(kSlowPrefix), kSlowPrefix) == 0)
            {
                SlowUpdate slow;
                char* end = nullptr;
                slow.mUpdate = std::strtol(line.c_str() + std::strlen(kSlowPrefix), &end, 10);
                if (*end == ':')
                    slow.mMs = std::strtod(end + 1, nullptr);
                const size_t processor = line.find(kProcessorTag);
                if (processor != std::string::npos)
                    slow.mProcessorMs =
                        std::strtod(line.c_str() + processor + std::strlen(kProcessorTag), nullptr);
                slow.mLine = *end ? end + 1 : end;
                result.mSlow.push_back(slow);
            }
            else if (line.compare(0, std::strlen(kTracePrefix), kTracePrefix) == 0)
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
    long over = 0, overProcessor = 0;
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
        std::string script = gScript;
        if (gEveryFrame)
        {
            script = (dir / "script.txt").string();
            if (!WriteEveryFrameScript(gScript, script))
            {
                state.SkipWithError("the script cannot be copied");
                return;
            }
        }
        const RunResult r = RunGame(
            dir.string(), {{"XDG_DATA_HOME", (dir / "xdg").string()},
                           {"XDG_CONFIG_HOME", (dir / "xdg").string()},
                           {"SDL_VIDEODRIVER", "offscreen"},
                           {"SDL_AUDIODRIVER", "dummy"},
                           {"XE_NONINTERACTIVE", "1"},
                           {"XE_TEST_USER", "Ash"},
                           {"XE_TEST_SCRIPT", script},
                           {"XE_TEST_SLOW_UPDATE_MS", std::to_string(std::max(gSlowMs / 2, 1))}});
        fs::remove_all(dir);
        if (!r.mError.empty())
        {
            state.SkipWithError(r.mError.c_str());
            return;
        }
        state.SetIterationTime(r.mSeconds);
        updates += r.mUpdates;
        seconds += r.mSeconds;
        over += std::count_if(r.mSlow.begin(), r.mSlow.end(),
                              [](const SlowUpdate& u) { return u.mMs > gSlowMs; });
        overProcessor +=
            std::count_if(r.mSlow.begin(), r.mSlow.end(),
                          [](const SlowUpdate& u) { return u.mProcessorMs > gSlowMs; });
        gSlowUpdates = r.mSlow;
    }
    state.counters["over_limit"] = double(over) / double(state.iterations());
    // Of those, the ones whose own processor time is over it too: on a busy
    // machine the rest are mostly the other programs' doing.
    state.counters["over_limit_cpu"] = double(overProcessor) / double(state.iterations());
    state.counters["wall_s"] = seconds / double(state.iterations());
    // Updates spun while stages load included.
    state.counters["updates"] = double(updates) / double(state.iterations());
}

// Every update of the last run over the limit in the order they came, then
// the longest of the others.
void ListSlowUpdates()
{
    std::vector<SlowUpdate> under;
    std::printf("updates over %d ms (the last run):\n", gSlowMs);
    int count = 0;
    for (const SlowUpdate& u : gSlowUpdates)
    {
        if (u.mMs > gSlowMs)
        {
            std::printf("  %ld:%s\n", u.mUpdate, u.mLine.c_str());
            ++count;
        }
        else
            under.push_back(u);
    }
    if (count == 0)
        std::printf("  none\n");
    std::sort(under.begin(), under.end(),
              [](const SlowUpdate& a, const SlowUpdate& b) { return a.mMs > b.mMs; });
    if (under.size() > kListedUnder)
        under.resize(kListedUnder);
    std::printf("the longest others over %d ms:\n", std::max(gSlowMs / 2, 1));
    for (const SlowUpdate& u : under)
        std::printf("  %ld:%s\n", u.mUpdate, u.mLine.c_str());
    if (under.empty())
        std::printf("  none\n");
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
        else if (std::strncmp(argv[i], kSlowFlag, std::strlen(kSlowFlag)) == 0)
            gSlowMs = std::max(std::atoi(argv[i] + std::strlen(kSlowFlag)), 1);
        else if (std::strcmp(argv[i], kEveryFrameFlag) == 0)
            gEveryFrame = true;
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
    ListSlowUpdates();
    benchmark::Shutdown();
    return 0;
}
