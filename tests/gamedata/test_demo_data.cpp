// The demo's data tree loads whole through its own properties file, and holds
// the names the later content and the engine's dialogs look up.

#include "app/core/xe_common.h"
#include "gamedata/xe_data_manager.h"
#include "resources/xe_buffer.h"
#include "resources/xe_properties.h"

#include "data_tree_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The owner of the fixtures, filled from a properties file.
class PropertiesOwner : public datatree::FakeOwner, public FrameworkX::PropertyStore
{
public:
    void SetPropertyText(const std::string& id, const std::wstring& text) override
    {
        mProps[id] = FrameworkX::NarrowString(text);
    }
    void SetPropertyBool(const std::string&, bool) override {}
    void SetPropertyInt(const std::string&, int) override {}
    void SetPropertyDouble(const std::string&, double) override {}
    std::map<std::string, std::vector<std::string>>& StringArrayProperties() override
    {
        return mArrays;
    }

private:
    std::map<std::string, std::vector<std::string>> mArrays;
};

TEST(DemoData, TheDemoTreeLoadsWithTheNamesItsPlayersNeed)
{
    const std::string game = XE_TEST_DATA_DIR "/../game";
    PropertiesOwner owner;
    const std::string bytes = xetest::ReadFileBytes(game + "/properties/default.xml");
    FrameworkX::Buffer buffer;
    buffer.SetBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    FrameworkX::PropertiesParser parser(&owner);
    ASSERT_TRUE(parser.ParseBuffer(buffer, "properties/default.xml")) << parser.ErrorText();
    EXPECT_EQ(owner.mProps["MvProfileDir"], "profiles");
    EXPECT_EQ(owner.mProps["MvMusicDir"], "music");
    EXPECT_EQ(owner.mProps["MvMoviesDir"], "movies");

    MvDataManager data(&owner);
    {
        datatree::CurrentFolder here(game);
        ASSERT_NO_THROW(data.LoadData("/"));
    }
    EXPECT_TRUE(owner.mLog.empty()) << owner.mLog.front();

    // Marrow House, then the Undertide, the last stage.
    ASSERT_EQ(data.Stages().size(), 2u);
    EXPECT_EQ(data.Stages()[0]->mLocations.size(), 3u); // the Hall, Workshop, Observatory
    // The key, the coins, the star lens, the Wayglass crank.
    EXPECT_EQ(data.Stages()[0]->mDbObjects.size(), 4u);
    EXPECT_EQ(data.Stages()[0]->mImageGrp, "Stage0");
    EXPECT_FALSE(data.Stages()[0]->mLastStage);
    EXPECT_EQ(data.Stages()[1]->mLocations.size(), 2u); // the Sluice Gallery, Warden's Hall
    // The oil can, the flame-heart.
    EXPECT_EQ(data.Stages()[1]->mDbObjects.size(), 2u);
    EXPECT_EQ(data.Stages()[1]->mImageGrp, "Stage1");
    EXPECT_TRUE(data.Stages()[1]->mLastStage);
    EXPECT_NE(data.GetScript("01_BOOT").find("DefaultHandlers"), std::string::npos);
    for (const char* id : {"MV_INTF_OK", "MV_INTF_YES", "MV_INTF_NO", "MV_INTF_CANCEL",
                           "MV_INTF_SLIPHELP", "MV_INTF_JIGPHELP", "MV_INTF_ARESURE"})
        EXPECT_NE(data.GetString(id), "") << id;
    // Every text the Gallery's puzzles ask for: the dry-pipes hint was once
    // missing, and a missing text shows as an empty line or box.
    for (const char* id :
         {"s04_sc06_hydraulic4", "MV_INTF_HYDHELP", "MV_HELP_HYDRAULIC_01", "MV_INTF_GATEHELP",
          "MV_HELP_GATES_01", "MV_INTF_MAZEHELP", "MV_HELP_MAZE_01", "MV_INTF_PWDHELP",
          "MV_HELP_PWD_01", "MV_HELP_PWD_WRONG", "s04_sc05_arcade_machine8",
          "s04_sc05_arcade_machine9", "MV_HELP_PRESCON_01", "MV_HELP_PRESCON_02"})
        EXPECT_NE(data.GetString(id), "") << id;
    for (int i = 0; i <= 6; ++i)
        EXPECT_NE(data.GetString("MV_LVL_LOAD_INFO" + std::to_string(i)), "") << i;
    // UTF-8 in the file, one byte per letter in the table.
    EXPECT_NE(data.GetString("MV_LVL_LOAD_INFO3").find("caf\xE9"), std::string::npos);
    MvDialogData dialog;
    EXPECT_TRUE(data.GetDialog("DLG_TOBB_1", dialog));
    MvBookPages book;
    ASSERT_TRUE(data.GetBook("HouseRules", book));
    bool cafe = false;
    for (const MvBookParagraph& para : book.mPages.at(0))
        cafe = cafe || para.mText.find("caf\xE9") != std::string::npos;
    EXPECT_TRUE(cafe) << "the book keeps a single-byte letter";
    std::vector<XeParticleInitInfo> flame;
    EXPECT_TRUE(data.FindEmitterInfos("MV_PSYS_CANDLE_FLAME", flame));
    EXPECT_EQ(flame.size(), 2u);
    for (const auto& table : {data.Sequences().size(), data.Riddles().size(),
                              data.Passwords().size(), data.Jigsaws().size(), data.Sliders().size(),
                              data.Circuits().size(), data.Arcades().size(), data.Credits().size()})
        EXPECT_GT(table, 0u);
    EXPECT_EQ(data.GetJigsawInfo(0).mSrcRects.size(), 35u);
    EXPECT_EQ(data.GetSliderPuzzleSliderCount(0), 8);
}

} // namespace
