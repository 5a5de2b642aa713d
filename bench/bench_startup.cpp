// Start-up: wall time from starting the game's process to the first frame of
// its title screen presented, headless (SDL's offscreen video and dummy audio,
// no dialogs), each run on a fresh private XDG folder, so every run is a
// first start. The game runs under the whole-game driver with the script
// "wait coord 1" (the title screen's state); the driver traces the first
// frame presented after that wait, and the time is taken when that line
// arrives. The game is then killed: its shutdown is not timed.
//   warm_cache: the game's files (everything under the game binary's folder)
//               are in the page cache from the run before;
//   cold_cache: before each run every one of those files is flushed and
//               dropped from the page cache with posix_fadvise(DONTNEED), so
//               the game reads them from the disk again (shared system
//               libraries stay cached);
//   sdl_window_reference: the floor any SDL program that presents as the
//               game does pays on the same machine: this program started
//               again, initialising SDL's video (offscreen), opening a
//               1024x768 window with SDL's default renderer (GL through Mesa
//               here) and presenting one frame from a streaming texture.
// The closing lines put each figure against the 10 ms frame budget.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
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

const char kReferenceFlag[] = "--startup-reference-child";
const char kPresented[] = "frame presented at update ";
std::string gSelf;

// Every file of the game's folder flushed and dropped from the page cache.
void DropGameFiles()
{
    const fs::path folder = fs::path(XE_GAME).parent_path();
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
    {
        if (!e.is_regular_file())
            continue;
        const int fd = open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        fdatasync(fd); // dirty pages cannot be dropped
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

struct Outcome
{
    double seconds = 0;
    std::string error; // "" when the frame was seen
};

// Starts `argv` in `dir` with the environment plus `env`, reads its output
// until a line holds `mark` after one holding `after` (if given), and times
// that from just before the start. The child is then killed.
Outcome TimeUntilLine(const std::vector<std::string>& argv, const std::string& dir,
                      const std::map<std::string, std::string>& env, const std::string& after)
{
    Outcome outcome;
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
    {
        const std::string v = *e;
        if (env.count(v.substr(0, v.find('='))) == 0)
            vars.push_back(v);
    }
    for (const auto& kv : env)
        vars.push_back(kv.first + "=" + kv.second);
    std::vector<char*> envp, args;
    for (std::string& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& a : argCopy)
        args.push_back(a.data());
    args.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
    {
        outcome.error = "no pipe";
        return outcome;
    }
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(pipeFds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDERR_FILENO);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0)
    {
        close(pipeFds[0]);
        outcome.error = "fork failed";
        return outcome;
    }

    std::string pending;
    bool afterSeen = after.empty();
    bool found = false;
    char buffer[4096];
    while (!found)
    {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0)
        {
            outcome.error = "no frame within a minute";
            break;
        }
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
        {
            outcome.error = "the program ended before its first frame";
            break;
        }
        pending.append(buffer, size_t(n));
        for (size_t eol; (eol = pending.find('\n')) != std::string::npos;)
        {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (!afterSeen)
                afterSeen = line.find(after) != std::string::npos;
            else if (line.find(kPresented) != std::string::npos)
            {
                outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
                found = true;
                break;
            }
        }
    }
    kill(pid, SIGKILL);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return outcome;
}

void GameStartup(benchmark::State& state, bool cold)
{
    for (auto _ : state)
    {
        const fs::path dir = fs::temp_directory_path() / ("xe-startup-" + std::to_string(getpid()) +
                                                          "-" + std::to_string(state.iterations()));
        fs::remove_all(dir);
        fs::create_directories(dir / "xdg");
        std::ofstream(dir / "startup.txt") << "wait coord 1\nwait 100\n";
        if (cold)
            DropGameFiles();
        const Outcome o = TimeUntilLine({XE_GAME}, dir.string(),
                                        {{"XDG_DATA_HOME", (dir / "xdg").string()},
                                         {"XDG_CONFIG_HOME", (dir / "xdg").string()},
                                         {"SDL_VIDEODRIVER", "offscreen"},
                                         {"SDL_AUDIODRIVER", "dummy"},
                                         {"XE_NONINTERACTIVE", "1"},
                                         {"XE_TEST_USER", "Ash"},
                                         {"XE_TEST_SCRIPT", (dir / "startup.txt").string()}},
                                        "over: wait coord 1");
        fs::remove_all(dir);
        if (!o.error.empty())
        {
            state.SkipWithError(o.error.c_str());
            return;
        }
        state.SetIterationTime(o.seconds);
    }
}

void SdlWindowReference(benchmark::State& state)
{
    for (auto _ : state)
    {
        const Outcome o =
            TimeUntilLine({gSelf, kReferenceFlag}, fs::temp_directory_path().string(),
                          {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}, "");
        if (!o.error.empty())
        {
            state.SkipWithError(o.error.c_str());
            return;
        }
        state.SetIterationTime(o.seconds);
    }
}

// The reference child: SDL's video started as the game starts it, a hidden
// 1024x768 window with SDL's default renderer (as the game's display makes
// it: a GL one where the driver has GL), one frame uploaded to a streaming
// texture and presented, then the line the parent waits for; it waits to be
// killed.
int ReferenceChild()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_LoadLibrary(nullptr);
    SDL_Window* window = SDL_CreateWindow("startup", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          1024, 768, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, 1024, 768)
                                    : nullptr;
    if (!texture)
        return 1;
    SDL_ShowWindow(window);
    std::vector<uint32_t> frame(1024 * 768, 0xFF141E28u);
    SDL_UpdateTexture(texture, nullptr, frame.data(), 1024 * 4);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    std::printf("%s1\n", kPresented);
    std::fflush(stdout);
    pause();
    return 0;
}

// Prints the usual table and keeps each row's fastest repetition.
class BudgetReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
            {
                auto it = mTimes.find(r.run_name.function_name);
                const double ms = r.GetAdjustedRealTime();
                if (it == mTimes.end() || ms < it->second)
                    mTimes[r.run_name.function_name] = ms;
            }
    }
    void PrintSummary() const
    {
        std::printf("\nTo the first title-screen frame (ms, fastest repetition) against the 10 ms "
                    "frame budget:\n");
        for (const auto& kv : mTimes)
            std::printf("  %-34s %8.1f ms = %5.1f frames\n", kv.first.c_str(), kv.second,
                        kv.second / 10.0);
    }

private:
    std::map<std::string, double> mTimes;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kReferenceFlag) == 0)
        return ReferenceChild();
    gSelf = fs::canonical("/proc/self/exe").string();
    auto rows = [](benchmark::internal::Benchmark* b)
    { b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5); };
    rows(benchmark::RegisterBenchmark("startup/warm_cache", GameStartup, false));
    rows(benchmark::RegisterBenchmark("startup/cold_cache", GameStartup, true));
    rows(benchmark::RegisterBenchmark("startup/sdl_window_reference", SdlWindowReference));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
