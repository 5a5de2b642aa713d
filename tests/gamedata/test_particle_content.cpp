// The emitter files and particle images of the demo game: every description
// names only fields a description has and only bundled images, and each system
// runs and draws with the bundled image without a fault to mend.

#include "gamedata/xe_object_xml.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/swraster/xe_raster.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "resources/xe_image_lib.h"
#include "widgets/xe_particle_tav.h"

#include "widgets/draw_recorder.h"
#include "widgets/resource_fixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Paths below are resolved under the game folder, one level above the test data folder that the
// build sets as XE_TEST_DATA_DIR.
const std::string kGame = std::string(XE_TEST_DATA_DIR) + "/../game/";

// Every field an emitter description has; the reader passes over any other
// name, so a misspelt field in a file would silently keep its default.
bool IsDescriptionField(const std::string& name)
{
    // Built once, on the first call. The match is exact and case-sensitive, so a field written in
    // the wrong case is reported like a misspelt one.
    static const std::set<std::string> fields = {
        "mMaxAge", "mUndying", "mSpawnRate", "mBmode", "mGenShape", "mMaxLife", "mMinLife",
        "mMaxStartSize", "mMinStartSize", "mMidSize", "mEndSize", "mStartColor", "mMidColor",
        "mEndColor", "mColorVariance", "mMaxAngle", "mMinAngle", "mMaxRot", "mMinRot",
        "mDirection", "mSpread", "mMaxSpeed", "mMinSpeed", "mMaxRadAccel", "mMinRadAccel",
        "mMaxTanAccel", "mMinTanAccel", "mGravity", "mRelative", "mPos", "mPts", "mRect", "mR",
        "mImage", "mName"};
    return fields.count(name) != 0;
}

// Returns null when the file cannot be decoded, so the caller can fail with the path in its
// message. The decoded image is released on return, and only the MemoryImage is handed back.
std::unique_ptr<FrameworkX::MemoryImage> LoadPng(const std::string& path)
{
    std::unique_ptr<FrameworkX::ImageLib::Image> decoded(
        FrameworkX::ImageLib::LoadImageFile(path, false));
    if (!decoded)
        return nullptr;
    auto image = std::make_unique<FrameworkX::MemoryImage>();
    image->SetBits(decoded->GetBits(), decoded->GetWidth(), decoded->GetHeight(), true);
    return image;
}

TEST(ParticleContent, BundledEmittersRunAndDraw)
{
    FrameworkX::InitTriangleFillTable(); // as the application object does first
    xetest::FakeResources resources;
    // Resource id to file. It serves both to load the images and to check that every emitter names
    // one of these ids.
    const std::map<std::string, std::string> images = {
        {"MV_IMG_PARTICLE_SPARKLE01", "images/effects/particle_sparkle01.png"},
        {"MV_IMG_PARTICLE_TSCR", "images/title/particle_tscr.png"}};
    // The resources hold raw pointers into these images, so the images are owned here and must
    // outlive every system drawn below.
    std::vector<std::unique_ptr<FrameworkX::MemoryImage>> held;
    for (const auto& entry : images)
    {
        held.push_back(LoadPng(kGame + entry.second));
        ASSERT_NE(held.back(), nullptr) << entry.second;
        EXPECT_EQ(held.back()->GetWidth(), 32);
        EXPECT_EQ(held.back()->GetHeight(), 32);
        resources.mImages[entry.first] = held.back().get();
    }

    // An emitter file's id, and the number of emitter descriptions that file must yield.
    struct Case
    {
        const char* id;
        size_t emitters;
    } cases[] = {{"tscr_morvessatn_02", 2},
                 {"MV_PSYS_UNDYING_SPARKLE", 1},
                 {"MV_PSYS_SUDDEN_SPARKLE", 1},
                 {"MV_PSYS_MOUSE_SPARKLE", 1},
                 {"MV_PSYS_GEN_TELEPORT_TUNNEL", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        const std::string path = kGame + "data/misc/emitters/" + c.id + ".xml";
        TiXmlDocument document;
        XeXmlData::load(document, path);
        // The descriptions hang under the document's first node.
        const TiXmlElement* root =
            document.FirstChild() ? document.FirstChild()->ToElement() : nullptr;
        ASSERT_NE(root, nullptr) << "the first node must be the root element";
        EXPECT_STREQ(root->Value(), "Emitters");
        // The raw XML is checked before the reader sees it, because the reader gives no sign of a
        // field it does not know.
        for (const TiXmlElement* d = root->FirstChildElement(); d; d = d->NextSiblingElement())
            for (const TiXmlElement* f = d->FirstChildElement(); f; f = f->NextSiblingElement())
                EXPECT_TRUE(IsDescriptionField(f->Value())) << d->Value() << "/" << f->Value();
        std::vector<XeParticleInitInfo> infos;
        XeParticleInitInfoListFromXml(path, infos);
        for (const XeParticleInitInfo& d : infos)
            EXPECT_TRUE(images.count(d.mImage)) << d.mImage;
        // The count is asserted after the image check, so a wrong image name is still reported
        // when the count is also wrong.
        ASSERT_EQ(infos.size(), c.emitters);

        // Any toolkit log line written while the system runs fails the case at the end.
        xetest::ToolkitLogCapture log;
        // A fixed seed makes the spawn pattern the same on every run, so the thresholds below are
        // stable.
        xetest::ScopedRand rand(17u);
        FrameworkX::MemoryImage screen;
        screen.Allocate(1024, 768);
        FrameworkX::Graphics g(&screen);
        XeParticleSystem system;
        CreateParticleSystem(infos, system);
        const float at[2] = {301, 208};
        SetParticleSystemPos(at, system);
        RestartParticleSystem(system);
        int most = 0;
        int lit = 0;
        // There are 200 steps of one time unit each. Steps 10, 60, 110 and 160 (i % 50 == 10) each
        // clear the screen and draw once, which gives four draws.
        for (int i = 0; i < 200; ++i)
        {
            MoveParticleSystem(system, 1);
            UpdateParticleSystem(system, 1);
            int live = 0;
            for (const auto& e : system.mEmitters)
                live += e->mNumAlive;
            most = std::max(most, live);
            if (i % 50 == 10)
            {
                // On black, whatever is drawn shows.
                screen.Allocate(1024, 768);
                DrawParticleSystem(&g, system);
                const uint32_t* bits = screen.GetBits();
                for (int k = 0; k < 1024 * 768; ++k)
                    lit += (bits[k] & 0xFFFFFF) != 0;
            }
        }
        EXPECT_GT(lit, 100) << "pixels drawn";
        // The peak number of live particles over all steps, so a system that fades out early still
        // passes.
        EXPECT_GT(most, 5);
        // Lines()[0] is evaluated only when the expectation fails, that is, when there is at least
        // one line.
        EXPECT_TRUE(xetest::ToolkitLogCapture::Lines().empty())
            << xetest::ToolkitLogCapture::Lines()[0];
    }
}

} // namespace
