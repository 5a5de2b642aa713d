// The dialogs' text label: wrapped drawing in its colour with the fade's
// alpha, and the mover that slides it while keeping places given directly.

#include "screens/vu_text_widget.h"

#include "../support/xe_recording_image.h"
#include "../widgets/resource_fixture.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using FrameworkX::Color;

// Every character 10 wide; the drawn lines are kept with where and how.
class LogFont : public FrameworkX::Font
{
public:
    struct Line
    {
        std::string text;
        int x, y;
        Color color;
    };
    std::vector<Line> mLines;

    LogFont()
    {
        mLineHeight = 20;
        mAboveBaseline = 15;
    }
    int StringWidth(const std::string& text) override { return 10 * int(text.size()); }
    void DrawString(FrameworkX::Graphics* g, int x, int y, const std::string& text,
                    const Color& color, const FrameworkX::Rect&) override
    {
        if (!FrameworkX::Graphics::IsEmptyImage(g->mImage))
            mLines.push_back({text, x + int(g->mTranslateX), y + int(g->mTranslateY), color});
    }
    Font* Clone() override { return new LogFont(*this); }
};

class TextWidget : public ::testing::Test
{
protected:
    TextWidget() { mResources.mFonts["MV_FNT_DIALOG"] = &mFont; }

    LogFont mFont;
    xetest::FakeResources mResources;
    xetest::RecordingImage mTarget{800, 600};
    FrameworkX::Graphics mG{&mTarget};
};

TEST_F(TextWidget, UnknownFontThrows)
{
    EXPECT_THROW(VuTextWidget(Color::White, 0, 0, "NO_SUCH_FONT", "x"),
                 FrameworkX::ResourceManagerException);
}

TEST_F(TextWidget, DrawsWrappedTextInItsColourWithTheFadesAlpha)
{
    VuTextWidget w(Color(200, 100, 50, 255), 0, 0, "MV_FNT_DIALOG", "one two three");
    w.Resize(0, 0, 80, 40);
    mG.SetColor(Color(1, 2, 3, 4));
    w.Draw(&mG);
    ASSERT_EQ(mFont.mLines.size(), 2u);
    EXPECT_EQ(mFont.mLines[0].text, "one two");
    EXPECT_EQ(mFont.mLines[0].x, 0);
    EXPECT_EQ(mFont.mLines[0].y, 15); // the first baseline at the ascent
    EXPECT_EQ(mFont.mLines[1].text, "three");
    EXPECT_EQ(mFont.mLines[1].y, 35);
    EXPECT_EQ(mFont.mLines[0].color, Color(200, 100, 50, 255));
    // The caller's state comes back.
    EXPECT_EQ(mG.GetColor(), Color(1, 2, 3, 4));
    EXPECT_EQ(mG.GetFont(), nullptr);

    // A fade steps once per update, not per draw.
    w.mAlphaChgr.SetupChange(255, 0, 10, XE_ANCM_LINEAR);
    for (int i = 0; i < 4; ++i)
        w.Update();
    mFont.mLines.clear();
    w.Draw(&mG);
    w.Draw(&mG);
    ASSERT_EQ(mFont.mLines.size(), 4u);
    EXPECT_EQ(mFont.mLines[0].color, Color(200, 100, 50, 153));
    EXPECT_EQ(mFont.mLines[3].color, Color(200, 100, 50, 153));
    for (int i = 0; i < 6; ++i)
        w.Update();
    EXPECT_FALSE(w.mAlphaChgr.IsChanging());
    EXPECT_EQ(w.mAlphaChgr.GetVal(), 0);
}

TEST_F(TextWidget, MoverSlidesItAndDirectPlacesStick)
{
    VuTextWidget w(Color::White, 0, 0, "MV_FNT_DIALOG", "label");
    w.Resize(0, 0, 50, 20);
    // Fractional steps are carried by the mover and rounded for the widget.
    w.mMover.SetupMove(XeVector2d(0, 0), XeVector2d(10, -10), XE_AMM_LINEAR, 4);
    std::vector<int> xs, ys;
    for (int i = 0; i < 4; ++i)
    {
        w.Update();
        xs.push_back(w.mX);
        ys.push_back(w.mY);
    }
    EXPECT_EQ(xs, (std::vector<int>{3, 5, 8, 10}));
    // Half added and truncated: towards zero below it.
    EXPECT_EQ(ys, (std::vector<int>{-2, -4, -7, -9}));
    EXPECT_EQ(w.mWidth, 50);

    // An idle mover leaves the widget where it was put.
    w.Resize(200, 100, 50, 20);
    w.Update();
    EXPECT_EQ(w.mX, 200);
    w.Move(300, 150);
    w.Update();
    EXPECT_EQ(w.mX, 300);
    EXPECT_EQ(w.mY, 150);
    EXPECT_EQ(w.mWidth, 50);

    // The next slide starts from there.
    w.mMover.SetupMove(XeVector2d(400, 150), XE_AMM_LINEAR, 10);
    for (int i = 0; i < 5; ++i)
        w.Update();
    EXPECT_EQ(w.mX, 350);
}

} // namespace
