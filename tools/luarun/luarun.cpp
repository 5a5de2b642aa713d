// Developer tool: runs a Lua file against the engine's script API, with a
// drawing context on a 1024 x 768 memory image, and saves chosen frames as
// PNG files.
//
//   luarun [-C <game folder>] [-m <manifest>] [-g <group>]... [-n <updates>]
//          [-f <update>[,<update>...]] [-o <prefix>] <script.lua>
//
// The game folder (default: the source tree's game/) becomes the current
// folder, so the manifest's paths are the game's; the manifest (default
// tools/luarun/resources.xml) is taken from where the command runs, and its
// groups (default "LuaRun") are loaded before the script. Images declared
// with the path "!program" are drawn by this tool (see kProgramImages).
//
// The script runs once; then for each of the N updates (default 60) the
// tool calls the script's global Update(step) when it has one, clears the
// frame to black and calls its Draw(g, step) with the context. Frames of the
// updates named with -f (default: the last) are saved as
// <prefix>-<update>.png (default prefix "luarun"). Besides the engine's API
// the script has the tool's table LuaRun (luarun_api.h): sprites and particle
// systems. XePrintLog lines go to the standard output, one a line. Any script error ends the run
// with "luarun: script error: <message>" and exit status 1; 2 is a usage error.

#include "graphics/swraster/xe_raster.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "platform/files.h"
#include "resources/xe_font_loader.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_resource_manager.h"
#include "scripting/xe_lua.h"
#include "scripting/xe_lua_include.h"
#include "scripting/xe_script_app.h"
#include "widgets/xe_toolkit_services.h"

#include "luarun_api.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

int Usage()
{
    std::fprintf(stderr, "usage: luarun [-C <game folder>] [-m <manifest>] [-g <group>]... "
                         "[-n <updates>] [-f <update>[,<update>...]] [-o <prefix>] "
                         "<script.lua>\n");
    return 2;
}

int Clamp255(double v)
{
    return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v + 0.5);
}

uint32_t Argb(int a, int r, int g, int b)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// A dusk sky over a dark sea, with a few stars: a backdrop for sprites and
// additive light.
std::unique_ptr<MemoryImage> MakeBackdrop()
{
    std::vector<uint32_t> px(size_t(kWidth) * kHeight);
    const int horizon = 540;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            double r, g, b;
            if (y < horizon)
            {
                const double t = double(y) / horizon;
                r = 18 + 120 * t * t;
                g = 20 + 60 * t * t;
                b = 52 + 50 * t;
            }
            else
            {
                const double t = double(y - horizon) / (kHeight - horizon);
                const double ripple = 6 * std::sin(x * 0.05 + y * 0.4);
                r = 40 - 28 * t + ripple;
                g = 34 - 20 * t + ripple;
                b = 70 - 30 * t + ripple;
            }
            px[size_t(y) * kWidth + x] = Argb(255, Clamp255(r), Clamp255(g), Clamp255(b));
        }
    // Stars from a fixed walk, the same on every run.
    uint32_t seed = 12345;
    for (int i = 0; i < 90; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const int x = int((seed >> 8) % kWidth);
        seed = seed * 1103515245u + 12345u;
        const int y = int((seed >> 8) % (horizon - 60));
        const int v = 150 + int(seed % 100);
        px[size_t(y) * kWidth + x] = Argb(255, v, v, std::min(255, v + 30));
    }
    auto image = std::make_unique<MemoryImage>();
    image->SetBits(px.data(), kWidth, kHeight, true);
    return image;
}

// A faceted gem, 64 x 64, with a soft edge: the sample's sprite.
std::unique_ptr<MemoryImage> MakeGem()
{
    const int n = 64;
    std::vector<uint32_t> px(size_t(n) * n);
    const double c = (n - 1) / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const double dx = (x - c) / c, dy = (y - c) / c;
            // A diamond: |dx| + |dy| <= 1, edge softened over a pixel.
            const double edge = (1.0 - (std::fabs(dx) + std::fabs(dy))) * c;
            const double a = std::max(0.0, std::min(1.0, edge + 0.5));
            if (a <= 0)
                continue;
            // Four facets lit from the upper left, a bright table in the middle.
            double light = (dx < 0 ? 0.9 : 0.55) * (dy < 0 ? 1.0 : 0.7);
            if (std::fabs(dx) + std::fabs(dy) < 0.35)
                light = 1.1;
            const int r = Clamp255(60 * light), g = Clamp255(200 * light),
                      b = Clamp255(230 * light + 20);
            px[size_t(y) * n + x] = Argb(Clamp255(a * 255), r, g, b);
        }
    auto image = std::make_unique<MemoryImage>();
    image->SetBits(px.data(), n, n, true);
    return image;
}

// A translucent panel for text, 420 x 150.
std::unique_ptr<MemoryImage> MakePanel()
{
    const int w = 420, h = 150;
    std::vector<uint32_t> px(size_t(w) * h, Argb(150, 12, 10, 24));
    for (int x = 0; x < w; ++x)
        px[x] = px[size_t(h - 1) * w + x] = Argb(220, 200, 170, 110);
    for (int y = 0; y < h; ++y)
        px[size_t(y) * w] = px[size_t(y) * w + w - 1] = Argb(220, 200, 170, 110);
    auto image = std::make_unique<MemoryImage>();
    image->SetBits(px.data(), w, h, true);
    return image;
}

struct ProgramImage
{
    const char* id;
    std::unique_ptr<MemoryImage> (*make)();
};
const ProgramImage kProgramImages[] = {
    {"LUARUN_BACKDROP", &MakeBackdrop},
    {"LUARUN_GEM", &MakeGem},
    {"LUARUN_PANEL", &MakePanel},
};

// The manifest's resources, with the program's images filled in.
class ToolResources : public ResourceManager
{
public:
    // False when the manifest declares no program image of that id.
    bool Supply(const std::string& id, MemoryImage* image)
    {
        auto it = mImageMap.find(id);
        if (it == mImageMap.end() || !it->second->mFromProgram)
            return false;
        static_cast<ImageRes*>(it->second)->mImage = image;
        return true;
    }
};

// The tool stands in for the application object: its log is the console.
class ToolServices : public ScriptAppServices
{
public:
    explicit ToolServices(ResourceManager& resources)
    {
        SetScriptAppServices(this);
        SetHandleResourceManager(&resources);
    }
    ~ToolServices() override
    {
        SetScriptAppServices(nullptr);
        SetHandleResourceManager(nullptr);
    }
    ToolServices(const ToolServices&) = delete;
    ToolServices& operator=(const ToolServices&) = delete;

    void WriteLog(const std::string& text) override
    {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }
    void PlaySoundById(int id) override { std::printf("luarun: sound %d\n", id); }
};

bool SaveFrame(MemoryImage& frame, const std::string& path)
{
    ImageLib::Image out;
    std::string error;
    const uint32_t* bits = frame.GetBits();
    if (!bits || !out.Allocate(kWidth, kHeight))
    {
        std::fprintf(stderr, "luarun: nothing to save for %s\n", path.c_str());
        return false;
    }
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
        out.mBits[i] = bits[i] | 0xFF000000u;
    if (!ImageLib::WritePng(path, &out, &error))
    {
        std::fprintf(stderr, "luarun: %s\n", error.c_str());
        return false;
    }
    std::printf("luarun: saved %s\n", path.c_str());
    return true;
}

bool HasGlobalFunction(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    const bool found = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return found;
}

// Calls a global function of the script; a failure is reported and false.
template <class... Args> bool CallGlobal(lua_State* L, const char* name, const Args&... args)
{
    try
    {
        luabind::call_function<void>(L, name, args...);
        return true;
    }
    catch (const luabind::error& e)
    {
        const char* text = lua_tostring(e.state(), -1);
        std::fprintf(stderr, "luarun: script error: %s: %s\n", name, text ? text : "(no text)");
        lua_pop(e.state(), 1);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "luarun: script error: %s: %s\n", name, e.what());
    }
    return false;
}

bool ParseUpdates(const std::string& text, std::set<int>& out)
{
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
    {
        char* end = nullptr;
        const long n = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || n < 1 || n > 1000000)
            return false;
        out.insert(int(n));
    }
    return !out.empty();
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder = XE_SOURCE_DIR "/game";
    std::string manifest = XE_SOURCE_DIR "/tools/luarun/resources.xml";
    std::string prefix = "luarun";
    std::string scriptPath;
    std::vector<std::string> groups;
    std::set<int> frames;
    int updates = 60;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "-C" && hasValue)
            folder = argv[++i];
        else if (arg == "-m" && hasValue)
            manifest = argv[++i];
        else if (arg == "-g" && hasValue)
            groups.push_back(argv[++i]);
        else if (arg == "-o" && hasValue)
            prefix = argv[++i];
        else if (arg == "-n" && hasValue)
        {
            updates = std::atoi(argv[++i]);
            if (updates < 1)
                return Usage();
        }
        else if (arg == "-f" && hasValue)
        {
            if (!ParseUpdates(argv[++i], frames))
                return Usage();
        }
        else if (!arg.empty() && arg[0] != '-' && scriptPath.empty())
            scriptPath = arg;
        else
            return Usage();
    }
    if (scriptPath.empty())
        return Usage();
    if (groups.empty())
        groups.push_back("LuaRun");
    if (frames.empty())
        frames.insert(updates);

    // Paths given on the command line are read from where the tool started.
    const std::string start = platform::CurrentDirectory();
    for (std::string* path : {&manifest, &prefix, &scriptPath})
        if (!path->empty() && (*path)[0] != '/')
            *path = start + "/" + *path;
    std::string script;
    if (!platform::ReadRegularFile(scriptPath, script))
    {
        std::fprintf(stderr, "luarun: cannot read %s\n", scriptPath.c_str());
        return 1;
    }
    if (!platform::SetCurrentDirectory(folder))
    {
        std::fprintf(stderr, "luarun: cannot enter the folder %s\n", folder.c_str());
        return 1;
    }

    // The application object fills the rasteriser's table as it starts;
    // without it turned and scaled images draw nothing.
    InitTriangleFillTable();

    FontLoader fonts;
    ToolResources resources;
    resources.SetFontHost(&fonts);
    if (!resources.ParseManifest(manifest))
    {
        std::fprintf(stderr, "luarun: %s\n", resources.ErrorText().c_str());
        return 1;
    }
    std::vector<std::unique_ptr<MemoryImage>> programImages;
    for (const ProgramImage& p : kProgramImages)
    {
        programImages.push_back(p.make());
        resources.Supply(p.id, programImages.back().get());
    }
    for (const std::string& group : groups)
        if (!resources.LoadGroup(group))
        {
            std::fprintf(stderr, "luarun: %s\n", resources.ErrorText().c_str());
            return 1;
        }
    ToolServices services(resources);

    XeLua lua;
    lua.Init();
    lua.RegisterFunctions();
    lua_State* L = lua.mLuaState;
    RegisterLuaRunApi(L, scriptPath.substr(0, scriptPath.find_last_of('/')));
    try
    {
        lua.RunScript(script);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "luarun: script error: %s\n", e.what());
        return 1;
    }
    const bool hasUpdate = HasGlobalFunction(L, "Update");
    if (!HasGlobalFunction(L, "Draw"))
    {
        std::fprintf(stderr, "luarun: script error: the script has no Draw function\n");
        return 1;
    }

    MemoryImage frame;
    frame.Allocate(kWidth, kHeight);
    int saved = 0;
    for (int step = 1; step <= updates; ++step)
    {
        if (hasUpdate && !CallGlobal(L, "Update", step))
            return 1;
        Graphics g(&frame);
        g.SetColor(Color(0, 0, 0));
        g.FillRect(0, 0, kWidth, kHeight);
        if (!CallGlobal(L, "Draw", &g, step))
            return 1;
        if (frames.count(step))
        {
            if (!SaveFrame(frame, prefix + "-" + std::to_string(step) + ".png"))
                return 1;
            ++saved;
        }
    }
    std::printf("luarun: %d updates, %d frames saved\n", updates, saved);
    return 0;
}
