// The resource manifest ("properties\resources.xml") read as the application
// reads it, then every group loaded and unloaded. Entries may name the small
// images this target leaves in its work folder ("img", "_img" as its alpha,
// "grid"); fonts and sounds go to hosts that only count. The work folder is
// made the current one so that the manifest's relative paths find them: give
// libFuzzer absolute corpus paths.

#include "fuzz_support.h"
#include "graphics/xe_font.h"
#include "graphics/xe_image_registry.h"
#include "platform/files.h"
#include "resources/xe_image_lib.h"
#include "resources/xe_resource_manager.h"

#include <cstdlib>
#include <vector>

using namespace FrameworkX;

namespace
{

class CountingFont : public Font
{
public:
    Font* Clone() override { return new CountingFont(*this); }
};

class FontHost : public ResourceFontHost
{
public:
    Font* CreateSystemFont(const std::string&, int, bool, bool, bool, bool) override
    {
        return new CountingFont();
    }
    Font* LoadImageFont(const std::string&) override { return new CountingFont(); }
    Font* CreateStripFont(Image*, const std::string&) override { return new CountingFont(); }
    bool FinishFont(Font*, const std::vector<std::string>&) override { return true; }
};

class SoundHost : public ResourceSoundHost
{
public:
    int FindFreeSoundId() override { return mNext < 64 ? mNext : -1; }
    bool LoadSoundAt(int id, const std::string&) override
    {
        mNext = id + 1;
        return true;
    }
    void SetSoundBaseVolume(int, double) override {}
    void SetSoundBasePan(int, int) override {}
    void FreeSound(int) override {}

    int mNext = 0;
};

class Manager : public ResourceManager
{
public:
    std::vector<std::string> Groups() const
    {
        std::vector<std::string> out;
        for (const auto& group : mResGroupMap)
            out.push_back(group.first);
        return out;
    }
    std::vector<std::string> ImageIds() const
    {
        std::vector<std::string> out;
        for (const auto& entry : mImageMap)
            out.push_back(entry.first);
        return out;
    }
};

void WriteImage(const std::string& name, int width, int height)
{
    ImageLib::Image image;
    if (!image.Allocate(width, height))
        std::abort();
    for (int i = 0; i < width * height; ++i)
        image.mBits[i] = 0xFF000000u | uint32_t(i * 0x10305);
    std::string error;
    if (!ImageLib::WritePng(name, &image, &error))
        xefuzz::CheckFailed("WritePng", __FILE__, __LINE__, error);
}

void PrepareWorkDir()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!platform::SetCurrentDirectory(xefuzz::WorkDir()))
        std::abort();
    WriteImage("img.png", 8, 6);
    WriteImage("_img.png", 8, 6);
    WriteImage("grid.png", 16, 12);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareWorkDir();
    const std::string path = xefuzz::WriteInput("resources.xml", data, size);
    {
        FontHost fonts;
        SoundHost sounds;
        Manager manager;
        manager.SetFontHost(&fonts);
        manager.SetSoundHost(&sounds);
        if (!manager.ParseManifest(path))
        {
            XE_FUZZ_CHECK(xefuzz::NamesFile(manager.ErrorText(), path), manager.ErrorText());
            return 0;
        }
        for (const std::string& group : manager.Groups())
        {
            manager.LoadGroup(group);
            manager.CountGroupResources(group);
            std::string dump;
            manager.DumpGroup(dump);
        }
        for (const std::string& id : manager.ImageIds())
        {
            try
            {
                manager.GetImageOrThrow(id);
            }
            catch (const ResourceManagerException&)
            {
            }
        }
        manager.UnloadGroup("");
    }
    // Shared images are kept by name; the next input's entries differ.
    GetDefaultImageRegistryHost().PurgeUnusedSharedImages();
    return 0;
}
