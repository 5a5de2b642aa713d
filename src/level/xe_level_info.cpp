// The level's info and help boxes as scripts open them: the level info box
// (an important text, or the journal text of the current level), the
// object info label, the help box and the one-line info text.

#include "level/xe_level_play_data.h"

#include "gamedata/xe_xml_data.h"
#include "graphics/xe_image.h"
#include "level/xe_box_services.h"
#include "level/xe_level_effects.h"
#include "level/xe_level_host.h"
#include "level/xe_level_profile.h"
#include "level/xe_text_contrast.h"

#include <cstdio>

namespace
{

const char* const kInfoBox = "MV_IMG_CMN_INFO_BOX";
constexpr float kImportantInfoY = 590.0f;
// The level info box keeps this far above the inventory bar.
constexpr float kAboveBar = 10.0f;
constexpr int kInfoOpen = 60;
constexpr int kInfoClose = 100;

struct HelpLayout
{
    float anchorX, anchorY;
    int left, top, right, bottom;
};
// The pointer at the bottom of the picture, or (below) at its top.
constexpr HelpLayout kHelpAbove = {199, 240, 17, 18, 18, 118};
// The anchor is the pointer's tip: x is 199 in both layouts, and y is 240 at the bottom of the
// picture when the box is above the target, or 0 at the top when it is below. The top and bottom
// margins swap so the text keeps clear of the pointer.
constexpr HelpLayout kHelpBelow = {199, 0, 17, 117, 18, 18};

} // namespace

void XeLevelPlayData::ShowImportantInfo(const std::string& text)
{
    FrameworkX::Image* box = BoxServices(mGobj).BoxImage(kInfoBox);
    const int celW = box ? box->GetCelWidth() : 0;
    // Centred across the level: a level width of 1024 and a 400-wide box give x = 312. A missing
    // picture centres a box of zero width.
    const XeVector2d pos(static_cast<float>(mWidth - celW) * 0.5f, kImportantInfoY);
    mInfo.Show(text, pos, "", kInfoOpen, kInfoClose);
}

void XeLevelPlayData::ShowCurLevelInfo()
{
    ShowCurLevelInfo("");
}

void XeLevelPlayData::ShowCurLevelInfo(const std::string& voiceOverId)
{
    int stage = 0;
    // The stage comes from the configuration's LoadStage when it can be read, and otherwise from
    // the profile's CurrentStage, which defaults to 0.
    if (XeXmlData::get_int(mGobj->LevelConfig(), "LoadStage", stage) != XeXmlData::kRead)
        stage = XeLevelProfile(*mGobj).GetInt("CurrentStage", 0);
    char id[64];
    // snprintf truncates to 63 characters, so the id fits the buffer.
    std::snprintf(id, sizeof id, "MV_JE_STG%d_LV%u", stage, mPstate.mCurLevel);
    XeBoxServices& services = BoxServices(mGobj);
    const std::string text = services.BoxString(id);

    FrameworkX::Image* box = services.BoxImage(kInfoBox);
    const int celW = box ? box->GetCelWidth() : 0;
    const int celH = box ? box->GetCelHeight() : 0;
    // The box sits kAboveBar over the inventory bar's current y, so its position depends on where
    // the bar's mover has the bar at this moment.
    const XeVector2d pos(static_cast<float>(mWidth - celW) * 0.5f,
                         mBar.mMover.GetPos().y - static_cast<float>(celH) - kAboveBar);
    mInfo.Show(text, pos, voiceOverId, kInfoOpen, kInfoClose);
}

void XeLevelPlayData::ShowObjInfo(const std::string& text, const XeVector2d& pos)
{
    mObjInfo.mFontId = "MV_FONT_HELP_TEXT";
    mObjInfo.mImageId = "MV_IMG_CMN_ObjectInfoBox";
    mObjInfo.mMarginX = 10;
    mObjInfo.mMarginY = 10;
    // The palette's colour, unless it does not read on the label's picture.
    XeBoxServices& services = BoxServices(mGobj);
    FrameworkX::Image* label = services.BoxImage(mObjInfo.mImageId);
    FrameworkX::Rect inner;
    if (label)
    {
        const FrameworkX::Rect cel = label->GetCelRect(0);
        // The contrast test reads the cel inside the label's margins: the full horizontal margin
        // on each side and half the vertical margin above and below. Without a label, the
        // rectangle stays default.
        inner = FrameworkX::Rect(cel.mX + mObjInfo.mMarginX, cel.mY + mObjInfo.mMarginY / 2,
                                 cel.mWidth - 2 * mObjInfo.mMarginX,
                                 cel.mHeight - mObjInfo.mMarginY);
    }
    mObjInfo.mTextColor = xetext::ReadableOnImage(label, inner, services.BoxColor(0));
    mObjInfo.SetText(text, pos);
    // Remembers the hovered object the label was opened for.
    mObjInfoOwner = mHoverObj;
}

void XeLevelPlayData::ShowHelp(const std::string& text, const XeVector2d& pos, bool flip,
                               bool below)
{
    // A new help box replaces the old one at once, without the old one's fade-out.
    delete mHelp;
    mHelp = nullptr;
    XeBoxServices& services = BoxServices(mGobj);
    const HelpLayout& l = below ? kHelpBelow : kHelpAbove;
    // The below flag also picks the picture's lower cel, the one used with the pointer at the top.
    mHelp = new XeHelpEffect(this, mGobj, services.BoxImage("MV_IMG_CMN_HELP_BOX"),
                             services.BoxFont("MV_FONT_HELP_TEXT"), l.anchorX, l.anchorY, l.left,
                             l.top, l.right, l.bottom, text, pos.x, pos.y, flip, below);
    services.BoxPlaySfx("MvSFX_HELPBOXAPPEARS");
}

void XeLevelPlayData::ShowInfo(const std::string& text, unsigned flags, int showTime)
{
    if (mInfoText)
    {
        // Only an info line can hold its place through mKeep; any other effect in this slot is
        // replaced.
        auto* line = dynamic_cast<XeEffectInfoText*>(mInfoText);
        if (line && line->mKeep)
            return;
        delete mInfoText;
        mInfoText = nullptr;
    }
    auto* line = new XeEffectInfoText(this, mGobj, "MV_FONT_LINE_INFO_TEXT", text);
    line->Start(showTime);
    // The flags are set after Start, which does not read them.
    line->mKeep = (flags & XE_LPIDM_NORMAL_INFO_FULL_STAY) != 0;
    line->mOnTop = (flags & XE_LPIDM_NORMAL_INFO_OVERLAY) != 0;
    mInfoText = line;
}
