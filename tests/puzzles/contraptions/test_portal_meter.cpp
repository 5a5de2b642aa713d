// The portal meter on the fake host: the gauge numbers as one table
// (readings past both ends of 0..100 included), the drawn gauges and
// printed readings, the 40-update fill, the life cycle around the single
// press, and that nothing reaches the level's custom data.

#include "puzzles/contraptions/mv_portal_meter_rules.h"
#include "puzzles/contraptions/mv_portal_meter_widget.h"

#include "graphics/xe_graphics.h"
#include "widgets/xe_widget_button.h"

#include "../../support/xe_recording_image.h"
#include "../fake_puzzle_host.h"

#include <gtest/gtest.h>

using namespace puzzletest;
using Meter = MvPortalMeterWidget;

namespace
{

// The fixed font, keeping every string drawn with it as "text@x,y".
class TextLogFont : public FixedFont
{
public:
    // Ignores the graphics, colour and clip and logs only the string with its position, so the
    // tests can check which captions and readings were printed and where. For example, the reading
    // 0% drawn at (434, 580) is logged as 0%@434,580.
    explicit TextLogFont(const std::string& id) : FixedFont(id) {}
    void DrawString(FrameworkX::Graphics*, int x, int y, const std::string& text,
                    const FrameworkX::Color&, const FrameworkX::Rect&) override
    {
        mDrawn.push_back(text + "@" + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string> mDrawn;
};

// Everything the level's custom data holds, as "kind key".
std::vector<std::string> Entries(MvCustomData& data)
{
    std::vector<std::string> out;
    std::string key;
    bool b;
    int i;
    float f;
    std::string s;
    // Each value type has its own iterator, started just before its loop, and floats are read with
    // GetNextf. Only the keys are kept, each with its type, so an empty result means the data
    // holds no entry of any type.
    data.StartBoolIter();
    while (data.GetNext(key, b))
        out.push_back("bool " + key);
    data.StartIntIter();
    while (data.GetNext(key, i))
        out.push_back("int " + key);
    data.StartFloatIter();
    while (data.GetNextf(key, f))
        out.push_back("float " + key);
    data.StartStringIter();
    while (data.GetNext(key, s))
        out.push_back("string " + key);
    return out;
}

// The panel is 340 x 260, so it stands at (342, 418) on the 1024 x 768 level.
constexpr int kPanelX = 342;
constexpr int kPanelY = 418;
// The gauge pictures' height; every cut row count in the tables below is out of these 170 rows.
constexpr int kBarHeight = 170;

// Registers every picture and the font the meter asks for, at the sizes the expected positions
// depend on. For example, the close picture's width of 60 puts the close button at kPanelX + 340 -
// 60.
class PortalMeterTest : public PuzzleFixture
{
protected:
    PortalMeterTest()
    {
        mHost->AddImage(Meter::kBgImage, 340, 260);
        mHost->AddImage(Meter::kFgImage, 340, 260);
        mHost->AddImage(Meter::kCloseImage, 60, 30, 3);
        mHost->AddImage(Meter::kButtonImage, 100, 40, 4);
        mHost->AddImage(Meter::kFireImage, 90, kBarHeight);
        mHost->AddImage(Meter::kWaterImage, 90, kBarHeight);
        // The host's font map takes ownership of the font, and mFont keeps a raw pointer to read
        // the log back.
        auto font = std::make_unique<TextLogFont>(Meter::kFont);
        mFont = font.get();
        mHost->mFonts[Meter::kFont] = std::move(font);
    }
    // Opened, its opening over, the gadget pressed and the fill run out.
    Meter* OpenAndFill(int fire, int water)
    {
        Meter* meter = Meter::OpenOver(mHost, fire, water, "Tide Lantern");
        // A press made during the opening is lost, so the steps come first. After kFillUpdates
        // more updates the meter is in kShown with its final readings.
        Step(MvPuzzleWidget::kPanelOpenUpdates);
        meter->ButtonClicked(Meter::kMeterButtonId);
        Step(Meter::kFillUpdates);
        return meter;
    }
    struct Frame
    {
        std::vector<xetest::RecordingImage::Call> calls;
        std::vector<std::string> texts;
    };
    Frame Drawn(Meter* meter)
    {
        xetest::RecordingImage dest(1024, 768);
        FrameworkX::Graphics g(&dest);
        mFont->mDrawn.clear();
        meter->Draw(&g);
        return {dest.mCalls, mFont->mDrawn};
    }
    // The blits of a gauge picture.
    std::vector<xetest::RecordingImage::Call> Blits(const Frame& f, const char* image)
    {
        std::vector<xetest::RecordingImage::Call> out;
        for (const auto& c : f.calls)
            if (c.mSource == mHost->PuzzleImage(image))
                out.push_back(c);
        return out;
    }

    TextLogFont* mFont = nullptr;
};

// Half rows fall to the smaller cut: level 15 gives 170 * 0.85 = 144.5 rows, expected as 144, and
// level 95 gives 8.5, expected as 8. Readings are truncated, so 37.9 prints 37% and -0.5 prints
// 0%. Levels past 100 cut nothing, and levels below 0 cut all 170 rows.
TEST(PortalGauge, DrawnPartAndPrintedReading)
{
    struct Case
    {
        float level;
        int cut; // rows cut from the top of a 170-row cel
        const char* text;
    };
    const Case cases[] = {
        {0, 170, "0%"},   {100, 0, "100%"},   {50, 85, "50%"},  {15, 144, "15%"},
        {95, 8, "95%"},   {37.9f, 105, "37%"},
        // Outside 0..100: drawn within the picture, printed as given.
        {150, 0, "150%"}, {100.5f, 0, "100%"}, {-20, 170, "-20%"}, {-0.5f, 170, "0%"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(MvPortalGauge::CutRows(c.level, kBarHeight), c.cut);
        EXPECT_EQ(MvPortalGauge::ReadingText(c.level), c.text);
    }
}

TEST_F(PortalMeterTest, ReadingsZeroAndHundredAfterTheFill)
{
    Meter* meter = OpenAndFill(0, 100);
    const Frame f = Drawn(meter);
    // No fire gauge at 0; the water gauge whole, from the panel's (218, 8).
    EXPECT_TRUE(Blits(f, Meter::kFireImage).empty());
    // At 100 the whole cel, 0,0,90,170, is blitted at the panel offset (218, 8), that is at (560,
    // 426).
    const auto water = Blits(f, Meter::kWaterImage);
    ASSERT_EQ(water.size(), 1u);
    EXPECT_EQ(xetest::RectText(water[0].mSrc), "0,0,90,170");
    EXPECT_EQ(water[0].mX, kPanelX + 218);
    EXPECT_EQ(water[0].mY, kPanelY + 8);
    // The caption, then each reading centred on its column (font height 20).
    const std::vector<std::string> texts = {
        "MV_INTF_PORTAL_METER3@488,606", "0%@434,580", "100%@514,580"};
    // The caption comes first, then the fire reading, then the water reading. The caption key ends
    // in 1 before the press, in 2 during the fill and in 3 after it.
    EXPECT_EQ(f.texts, texts);
}

TEST_F(PortalMeterTest, ReadingsCountUpWithTheGaugesOverTheFill)
{
    Meter* meter = Meter::OpenOver(mHost, 60, 80, "Tide Lantern");
    Step(MvPuzzleWidget::kPanelOpenUpdates);
    // Before the press the readings show 0, the gauges nothing.
    Frame f = Drawn(meter);
    EXPECT_TRUE(Blits(f, Meter::kFireImage).empty());
    ASSERT_EQ(f.texts.size(), 3u);
    EXPECT_EQ(f.texts[0].substr(0, f.texts[0].find('@')), "MV_INTF_PORTAL_METER1");
    EXPECT_EQ(f.texts[1].substr(0, 2), "0%");

    meter->ButtonClicked(Meter::kMeterButtonId);
    // The press plays its sound and disables both buttons; when the fill ends, only the close
    // button comes back.
    EXPECT_EQ(mHost->mCalls.back(), "sfx MvSFX_s5_sc5_arcade_machine_button_pressed");
    EXPECT_TRUE(meter->mCloseButton->mDisabled);
    EXPECT_TRUE(meter->mMeterButton->mDisabled);
    Step(Meter::kFillUpdates / 2);
    EXPECT_EQ(meter->mState, Meter::kFilling);
    f = Drawn(meter);
    EXPECT_EQ(f.texts[0].substr(0, f.texts[0].find('@')), "MV_INTF_PORTAL_METER2");
    // After half of the fill updates each reading shows half its value: 60 gives 30% and 80 gives
    // 40%.
    EXPECT_EQ(f.texts[1].substr(0, 3), "30%");
    EXPECT_EQ(f.texts[2].substr(0, 3), "40%");
    const auto fire = Blits(f, Meter::kFireImage);
    ASSERT_EQ(fire.size(), 1u);
    // 30 of 100 of 170 rows show, from the bottom up.
    EXPECT_EQ(xetest::RectText(fire[0].mSrc), "0,119,90,51");
    // The source starts 119 rows down, and the blit moves down by the same 119 from the fire
    // gauge's base at panel y 7. This keeps the shown rows on the gauge's bottom. The water
    // gauge's base is at y 8 instead.
    EXPECT_EQ(fire[0].mY, kPanelY + 7 + 119);

    Step(Meter::kFillUpdates / 2 - 1);
    EXPECT_EQ(meter->mState, Meter::kFilling);
    Step(1);
    EXPECT_EQ(meter->mState, Meter::kShown);
    EXPECT_FALSE(meter->mCloseButton->mDisabled);
    EXPECT_TRUE(meter->mMeterButton->mDisabled);
    EXPECT_TRUE(meter->mMeterButton->mVisible);
    f = Drawn(meter);
    EXPECT_EQ(f.texts[1].substr(0, 3), "60%");
    EXPECT_EQ(f.texts[2].substr(0, 3), "80%");
    // The gadget works once.
    meter->ButtonClicked(Meter::kMeterButtonId);
    EXPECT_EQ(meter->mState, Meter::kShown);
    // A second press changes nothing and plays no second sound.
    EXPECT_EQ(mHost->Calls("sfx MvSFX_s5").size(), 1u);
}

TEST_F(PortalMeterTest, ReadingsOutsideTheGaugeDrawClampedAndPrintAsGiven)
{
    struct Case
    {
        int fire, water;
        const char* fireSrc; // "" when the gauge is not drawn
        const char* waterSrc;
        const char* fireText;
        const char* waterText;
    };
    // A reading above 100 draws the whole cel, and one at or below 0 draws nothing, yet the text
    // is printed as given. Each extra character moves the centred reading 5 pixels left: 0% sits
    // at 434, -5% at 429, and -20% and 150% at 424.
    const Case cases[] = {
        {150, 95, "0,0,90,170", "0,8,90,162", "150%@424,580", "95%@519,580"},
        {-20, 15, "", "0,144,90,26", "-20%@424,580", "15%@519,580"},
        {-5, 1000, "", "0,0,90,170", "-5%@429,580", "1000%@509,580"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fire) + "/" + std::to_string(c.water));
        Meter* meter = OpenAndFill(c.fire, c.water);
        const Frame f = Drawn(meter);
        for (const auto& [image, src] :
             {std::pair{Meter::kFireImage, c.fireSrc}, std::pair{Meter::kWaterImage, c.waterSrc}})
        {
            const auto blits = Blits(f, image);
            if (*src == 0)
            {
                EXPECT_TRUE(blits.empty());
                continue;
            }
            ASSERT_EQ(blits.size(), 1u);
            EXPECT_EQ(xetest::RectText(blits[0].mSrc), src);
        }
        ASSERT_EQ(f.texts.size(), 3u);
        EXPECT_EQ(f.texts[1], c.fireText);
        EXPECT_EQ(f.texts[2], c.waterText);
        // Tears the level down, so the next case opens its meter on a bare level.
        mHost->ClearUp();
    }
}

TEST_F(PortalMeterTest, OpensClosesAndWritesNothing)
{
    Meter* meter = Meter::OpenOver(mHost, 15, 95, "Tide Lantern");
    const std::vector<std::string> opening = {"cursor 0", "sfx MvSFX_gen_CloseLook"};
    // Opening sets the cursor and then plays the look sound, and makes no other host call.
    EXPECT_EQ(mHost->mCalls, opening);
    EXPECT_EQ(meter->mName, "Tide Lantern");
    EXPECT_EQ(meter->mMeterButton->mX, kPanelX + 106);
    EXPECT_EQ(meter->mMeterButton->mY, kPanelY + 219);
    // The close button sits right-aligned under the panel: its x is the panel's right edge less
    // its width of 60, and its y is the panel's bottom.
    EXPECT_EQ(meter->mCloseButton->mX, kPanelX + 340 - 60);
    EXPECT_EQ(meter->mCloseButton->mY, kPanelY + 260);
    // Opening: the gadget hidden, nothing pressable; a press is lost.
    Step(MvPuzzleWidget::kPanelOpenUpdates - 1);
    EXPECT_FALSE(meter->mMeterButton->mVisible);
    EXPECT_TRUE(meter->mCloseButton->mDisabled);
    meter->ButtonClicked(Meter::kMeterButtonId);
    // Both presses come one update before the opening ends, and neither one moves the meter out of
    // kOpening.
    meter->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    EXPECT_EQ(meter->mState, Meter::kOpening);
    Step(1);
    EXPECT_EQ(meter->mState, Meter::kWaiting);
    EXPECT_TRUE(meter->mMeterButton->mVisible);
    EXPECT_FALSE(meter->mMeterButton->mDisabled);
    EXPECT_FALSE(meter->mCloseButton->mDisabled);

    // Closed before the press: nothing more shows, the backdrop fades from 160.
    EXPECT_EQ(Drawn(meter).calls[0].mColor.mAlpha, 160);
    meter->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    EXPECT_EQ(meter->mState, Meter::kClosing);
    EXPECT_TRUE(meter->mMeterButton->mDisabled);
    meter->ButtonClicked(Meter::kMeterButtonId);
    EXPECT_EQ(meter->mState, Meter::kClosing);
    // The meter stays a child of the level for all but the last close update. On that update it
    // leaves the level, reaches kGone and posts exactly one deferred call.
    Step(MvPuzzleWidget::kPanelCloseUpdates - 1);
    EXPECT_TRUE(mHost->mLevel.HasChild(meter));
    Step(1);
    EXPECT_FALSE(mHost->mLevel.HasChild(meter));
    EXPECT_EQ(meter->mState, Meter::kGone);
    EXPECT_EQ(mHost->Calls("defer").size(), 1u);
    EXPECT_TRUE(mHost->Calls("sfx MvSFX_s5").empty());

    // A whole look, pressed and closed, writes nothing either.
    meter = OpenAndFill(70, 70);
    meter->ButtonClicked(MvPuzzleWidget::kCloseButtonId);
    Step(MvPuzzleWidget::kPanelCloseUpdates);
    EXPECT_EQ(meter->mState, Meter::kGone);
    // Neither the level's custom data nor the profile gets anything, even after a full fill.
    EXPECT_EQ(Entries(mHost->mLevelData), std::vector<std::string>{});
    EXPECT_TRUE(mHost->mProfile.empty());
}

TEST_F(PortalMeterTest, AMissingPictureOrTheFontRefusesBeforeAnythingIsMade)
{
    for (const char* id : {Meter::kBgImage, Meter::kFgImage, Meter::kCloseImage,
                           Meter::kButtonImage, Meter::kFireImage, Meter::kWaterImage, Meter::kFont})
    {
        SCOPED_TRACE(id);
        auto host = std::make_shared<FakePuzzleHost>();
        // The new host gets every picture of the fixture except the one left out, at the same cel
        // sizes.
        for (const auto& [name, image] : mHost->mImages)
            if (name != id)
                host->AddImage(name, image->GetCelWidth(), image->GetCelHeight());
        if (std::string(id) != Meter::kFont)
            host->AddFont(Meter::kFont);
        EXPECT_THROW(Meter::OpenOver(host, 15, 95, "Tide Lantern"),
                     FrameworkX::ResourceManagerException);
        // The check comes before any side effect: no child is added to the level, and the host
        // gets no cursor or sound call.
        EXPECT_TRUE(host->mLevel.mChildren.empty());
        EXPECT_TRUE(host->mCalls.empty());
    }
}

} // namespace
