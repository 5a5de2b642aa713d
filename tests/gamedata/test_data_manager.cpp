#include "gamedata/xe_data_manager.h"

#include "data_tree_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using datatree::FakeMusic;
using datatree::FakeOwner;
using FrameworkX::Color;

TEST(DataManager, PaletteHasNineteenColoursAndWhiteOutside)
{
    MvDataManager data;
    struct Case
    {
        int index;
        Color color;
    } cases[] = {
        {0, {234, 181, 89, 255}}, {1, {84, 22, 14, 100}},  {2, {255, 173, 30, 255}},
        {9, {23, 16, 10, 255}},   {18, {84, 22, 14, 255}}, {19, Color::White},
        {-1, Color::White},
    };
    for (const auto& c : cases)
    {
        const Color& got = data.GetColor(unsigned(c.index));
        EXPECT_EQ(got, c.color) << c.index << ": " << got.mRed << "," << got.mGreen << ","
                                << got.mBlue << "," << got.mAlpha;
    }
    EXPECT_EQ(data.Palette().size(), 19u);
}

TEST(DataManager, ScriptIdsCycleWithAnEmptyIdBetweenRounds)
{
    MvDataManager empty;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(empty.GetNextScriptId(), "");

    xetest::TempDir dir;
    datatree::Write(dir.Path(), {{"scripts.xml", "<ResourceManifest><Resources>"
                                                 "<Script id=\"c\"/><Script id=\"a\"/>"
                                                 "<Script id=\"b\"/>"
                                                 "</Resources></ResourceManifest>"}});
    FakeOwner owner;
    MvDataManager data(&owner);
    data.LoadScripts(dir / "scripts.xml");
    std::vector<std::string> ids;
    for (int i = 0; i < 9; ++i)
        ids.push_back(data.GetNextScriptId());
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "", "a", "b", "c", "", "a"}));
}

TEST(DataManager, MusicIdsAreGivenInOrderOfFirstRequestAndLoadedOnce)
{
    FakeMusic music;
    FakeOwner owner;
    owner.mProps["MvMusicDir"] = "music";
    owner.mMusic = &music;
    MvDataManager data(&owner);
    XeMusicIdSource& ids = data;

    EXPECT_EQ(ids.GetMusicId(""), -1);
    EXPECT_EQ(ids.GetMusicId("MarrowHouse"), 0);
    music.mLoads = false;
    EXPECT_EQ(ids.GetMusicId("Missing.ogg"), 1);
    EXPECT_EQ(ids.GetMusicId("MarrowHouse"), 0);
    EXPECT_EQ(ids.GetMusicId("Missing.ogg"), 1);
    EXPECT_EQ(music.mLoaded, (std::vector<std::pair<int, std::string>>{
                                 {0, "music\\MarrowHouse"}, {1, "music\\Missing.ogg"}}));
    // Only the failed load is logged, once, naming the file.
    ASSERT_EQ(owner.mLog.size(), 1u);
    EXPECT_EQ(owner.LinesWith("music file [music\\Missing.ogg] could not be loaded"), 1);

    // Without a music player the names still get ids, and the log says why
    // nothing plays.
    FakeOwner silent;
    MvDataManager quiet(&silent);
    EXPECT_EQ(quiet.GetMusicId("A"), 0);
    EXPECT_EQ(quiet.GetMusicId("B"), 1);
    EXPECT_EQ(silent.mLog.size(), 2u);
}

TEST(DataManager, UnknownIdsReadEmptyAndLeaveOutputsAlone)
{
    MvDataManager data;
    EXPECT_EQ(data.GetString(""), "");
    EXPECT_EQ(data.GetString("MV_INTF_OK"), "");
    EXPECT_EQ(data.GetScript("01_BOOT"), "");
    std::vector<XeParticleInitInfo> infos(2);
    EXPECT_FALSE(data.FindEmitterInfos("", infos));
    EXPECT_FALSE(data.FindEmitterInfos("MV_PSYS_DRIPS", infos));
    EXPECT_EQ(infos.size(), 2u);
}

} // namespace
