// The emitter files and particle images of the demo game: every description
// names only fields a description has, with readable values, and each system
// runs and draws with the bundled image without a fault to mend.

#include "graphics/swraster/xe_raster.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_memory_image.h"
#include "resources/xe_image_lib.h"
#include "widgets/xe_particle_tav.h"

#include "draw_recorder.h"
#include "resource_fixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Root of the demo game's data, taken relative to the test data directory the build defines; both
// the emitter files and the particle images are read from under it.
const std::string kGame = std::string(XE_TEST_DATA_DIR) + "/../game/";

// The element forms of the emitter files, field by field.
bool ReadDescription(const TiXmlElement& element, XeParticleInitInfo& d, std::string& error)
{
    using I = XeParticleInitInfo;
    // Each table maps an element name to the member it fills, so one lookup both decides whether a
    // field is known and says where its value goes. A name found in no table, and not one of the
    // three special forms below, makes the whole read fail.
    const std::map<std::string, int I::*> ints = {{"mMaxAge", &I::mMaxAge},
                                                  {"mBmode", &I::mBmode},
                                                  {"mGenShape", &I::mGenShape},
                                                  {"mMaxLife", &I::mMaxLife},
                                                  {"mMinLife", &I::mMinLife}};
    const std::map<std::string, bool I::*> bools = {{"mUndying", &I::mUndying},
                                                    {"mRelative", &I::mRelative}};
    const std::map<std::string, float I::*> floats = {{"mSpawnRate", &I::mSpawnRate},
                                                      {"mMaxStartSize", &I::mMaxStartSize},
                                                      {"mMinStartSize", &I::mMinStartSize},
                                                      {"mMidSize", &I::mMidSize},
                                                      {"mEndSize", &I::mEndSize},
                                                      {"mColorVariance", &I::mColorVariance},
                                                      {"mMaxAngle", &I::mMaxAngle},
                                                      {"mMinAngle", &I::mMinAngle},
                                                      {"mMaxRot", &I::mMaxRot},
                                                      {"mMinRot", &I::mMinRot},
                                                      {"mDirection", &I::mDirection},
                                                      {"mSpread", &I::mSpread},
                                                      {"mMaxSpeed", &I::mMaxSpeed},
                                                      {"mMinSpeed", &I::mMinSpeed},
                                                      {"mMaxRadAccel", &I::mMaxRadAccel},
                                                      {"mMinRadAccel", &I::mMinRadAccel},
                                                      {"mMaxTanAccel", &I::mMaxTanAccel},
                                                      {"mMinTanAccel", &I::mMinTanAccel},
                                                      {"mGravity", &I::mGravity},
                                                      {"mR", &I::mR}};
    const std::map<std::string, I::ColorF I::*> colors = {{"mStartColor", &I::mStartColor},
                                                          {"mMidColor", &I::mMidColor},
                                                          {"mEndColor", &I::mEndColor}};
    const std::map<std::string, std::string I::*> texts = {{"mImage", &I::mImage},
                                                           {"mName", &I::mName}};
    // Reads one numeric attribute as a double. If the attribute is missing or will not parse, it
    // records in error which element lacked which attribute and returns false, so the caller stops
    // at the first bad field.
    auto number = [&error](const TiXmlElement& e, const char* attribute, double& out)
    {
        if (e.QueryDoubleAttribute(attribute, &out) == TIXML_SUCCESS)
            return true;
        error = std::string(e.Value()) + " lacks " + attribute;
        return false;
    };

    for (const TiXmlElement* e = element.FirstChildElement(); e; e = e->NextSiblingElement())
    {
        const std::string name = e->Value();
        double v[4];
        // Ints, bools and floats all come from the single Value attribute. An int is truncated by
        // the cast, so a Value of 2.7 stores 2, and any nonzero number counts as true.
        if (ints.count(name) || bools.count(name) || floats.count(name))
        {
            if (!number(*e, "Value", v[0]))
                return false;
            if (ints.count(name))
                d.*ints.at(name) = int(v[0]);
            else if (bools.count(name))
                d.*bools.at(name) = v[0] != 0;
            else
                d.*floats.at(name) = float(v[0]);
        }
        else if (colors.count(name))
        {
            // All four channels are read before any is written, so a colour missing one channel
            // fails without changing the description's colour.
            const char* parts[] = {"r", "g", "b", "a"};
            for (int k = 0; k < 4; ++k)
                if (!number(*e, parts[k], v[k]))
                    return false;
            for (int k = 0; k < 4; ++k)
                (d.*colors.at(name))[size_t(k)] = float(v[k]);
        }
        else if (texts.count(name))
            d.*texts.at(name) = e->Attribute("Value") ? e->Attribute("Value") : "";
        else if (name == "mPos")
        {
            if (!number(*e, "X", v[0]) || !number(*e, "Y", v[1]))
                return false;
            d.mPos = XeVector2d(float(v[0]), float(v[1]));
        }
        else if (name == "mRect")
        {
            if (!number(*e, "mX", v[0]) || !number(*e, "mY", v[1]) || !number(*e, "mW", v[2]) ||
                !number(*e, "mH", v[3]))
                return false;
            d.mRect = FrameworkX::FRect(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
        }
        else if (name == "mPts")
        {
            // Points are named Point0, Point1 and so on, and are read in order until the first
            // missing index. A gap therefore ends the list: Point0, Point1, Point3 yields two
            // points. Points are appended, so any already in d are kept.
            for (int i = 0;; ++i)
            {
                const TiXmlElement* p = e->FirstChildElement(("Point" + std::to_string(i)).c_str());
                if (!p)
                    break;
                if (!number(*p, "X", v[0]) || !number(*p, "Y", v[1]))
                    return false;
                d.mPts.push_back(XeVector2d(float(v[0]), float(v[1])));
            }
        }
        else
        {
            // Rejecting unknown names keeps a misspelt field from being skipped without notice
            // while the description silently runs on its defaults.
            error = "unknown field " + name;
            return false;
        }
    }
    return true;
}

// Decodes through ImageLib and copies the pixels into a MemoryImage the caller owns. It returns
// null when the file cannot be decoded, and the decoded image is released when the function
// returns.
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
    const std::map<std::string, std::string> images = {
        {"MV_IMG_PARTICLE_SPARKLE01", "images/effects/particle_sparkle01.png"},
        {"MV_IMG_PARTICLE_TSCR", "images/title/particle_tscr.png"}};
    // Every loaded image is kept alive here for the whole test, because resources stores only raw
    // pointers to these images.
    std::vector<std::unique_ptr<FrameworkX::MemoryImage>> held;
    for (const auto& entry : images)
    {
        held.push_back(LoadPng(kGame + entry.second));
        ASSERT_NE(held.back(), nullptr) << entry.second;
        EXPECT_EQ(held.back()->GetWidth(), 32);
        EXPECT_EQ(held.back()->GetHeight(), 32);
        resources.mImages[entry.first] = held.back().get();
    }

    struct Case
    {
        const char* id;
        // The number of numbered descriptions the file must hold.
        size_t emitters;
    } cases[] = {
        {"tscr_morvessatn_02", 2}, {"MV_PSYS_UNDYING_SPARKLE", 1}, {"MV_PSYS_SUDDEN_SPARKLE", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        TiXmlDocument document;
        ASSERT_TRUE(document.LoadFile(kGame + "data/misc/emitters/" + c.id + ".xml"));
        // The descriptions hang under the document's first node.
        const TiXmlElement* root =
            document.FirstChild() ? document.FirstChild()->ToElement() : nullptr;
        // A file that begins with an XML declaration or a comment has a non-element first node, so
        // ToElement gives null and the test stops here.
        ASSERT_NE(root, nullptr) << "the first node must be the root element";
        EXPECT_STREQ(root->Value(), "Emitters");
        std::vector<XeParticleInitInfo> infos;
        // Descriptions are found by numbered names, XeParticleInitInfo0 upward, and the search
        // stops at the first missing index. The count checked below therefore covers only the
        // unbroken run.
        for (int i = 0;; ++i)
        {
            const TiXmlElement* e =
                root->FirstChildElement(("XeParticleInitInfo" + std::to_string(i)).c_str());
            if (!e)
                break;
            XeParticleInitInfo d;
            std::string error;
            ASSERT_TRUE(ReadDescription(*e, d, error)) << error;
            // Each description must name one of the two images registered above; any other name
            // would not be found when the system draws.
            EXPECT_TRUE(images.count(d.mImage)) << d.mImage;
            infos.push_back(d);
        }
        ASSERT_EQ(infos.size(), c.emitters);

        xetest::ToolkitLogCapture log;
        // A fixed seed makes spawn counts and positions, and so the counts below, the same on
        // every run.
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
        // Runs 200 ticks of dt 1, each a move followed by an update. After every tick the live
        // count is summed over all emitters, so most holds the largest total seen.
        for (int i = 0; i < 200; ++i)
        {
            MoveParticleSystem(system, 1);
            UpdateParticleSystem(system, 1);
            int live = 0;
            for (const auto& e : system.mEmitters)
                live += e->mNumAlive;
            most = std::max(most, live);
            // Draws happen only at i = 10, 60, 110 and 160. The screen is reallocated before each
            // draw, so lit counts pixels with nonzero RGB, with alpha masked off, summed over
            // those four frames.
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
        // Because lit is a total over four frames, the bound of 100 applies to the sum and not to
        // any single frame.
        EXPECT_GT(lit, 100) << "pixels drawn";
        EXPECT_GT(most, 5);
        // A logged line means the emitter code reported a problem with a description while
        // running. The streamed Lines()[0] is evaluated only when the expectation fails, which
        // happens only when the list is non-empty.
        EXPECT_TRUE(xetest::ToolkitLogCapture::Lines().empty())
            << xetest::ToolkitLogCapture::Lines()[0];
    }
}

} // namespace
