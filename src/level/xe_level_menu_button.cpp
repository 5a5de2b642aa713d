// The level's in-game menu button and the menu it opens. The button sits in
// the bottom-left corner as a child of the level, which listens to it; it is
// enabled only while the level plays, and the widgets that cover the level
// (the info overlay) fade it out while they show and back when they close.
// A disabled button takes no click while it is faded out. A button faded out
// by a cover or hidden by a script stays out through the level's own
// enabling (its trigger, the tunnel's end, an unpause) until it is faded in
// or shown again.
//
// The menu is the options panel of the screens library, which sits above the
// level: the level asks its host for a new one and pauses under it until the
// panel unpauses it.

#include "app/core/xe_log.h"
#include "graphics/xe_image.h"
#include "level/mv_play_menu_btn.h"
#include "level/xe_box_services.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"

#include <exception>
#include <iterator>
#include <string>

namespace
{

const char* const kMenuPicture = "MV_IMG_INTF_GAME_SCR_BUTTON";
const char* const kMenuFont = "MV_FONT_DLG_BUTTON";
const char* const kMenuLabel = "MV_INTF_MENU";
const char* const kClickSound = "MvSFX_ButtonClicked";

// The label's colours: normal, then under the mouse.
const int kMenuColors[][4] = {{246, 221, 167, 255}, {246, 206, 133, 255}};
constexpr float kMenuLabelX = 65.0f;
constexpr float kMenuLabelY = 47.0f;
constexpr int kMenuX = 0;
constexpr int kMenuY = 688;
constexpr int kVisibilityFade = 100;

// The face of the picture inside its transparent corners.
const XeVector2d kMenuPoly[] = {{35, 30}, {93, 30},  {104, 35}, {109, 46}, {102, 59},
                                {94, 63}, {35, 63},  {26, 59},  {20, 47}};

} // namespace

void XeLevelPlayData::CreateMenuButton()
{
    XeBoxServices& services = BoxServices(mGobj);
    FrameworkX::Image* picture = services.BoxImage(kMenuPicture);
    if (!picture)
        return;
    auto* button = new MvPlayMenuBtn(picture, this);
    // Without its font the button draws its label in the default face.
    if (FrameworkX::Font* font = services.BoxFont(kMenuFont))
        button->SetFont(font);
    button->mLabel = services.BoxString(kMenuLabel);
    button->SetColorsRGBA(kMenuColors, 2);
    button->mLabelX = kMenuLabelX;
    button->mLabelY = kMenuLabelY;
    button->mPoly.assign(std::begin(kMenuPoly), std::end(kMenuPoly));
    button->Resize(kMenuX, kMenuY, picture->GetCelWidth(), picture->GetCelHeight());
    AddChild(button);
    mMenuBtn = button;
    // The trigger enables it.
    button->SetDisabled(true);
}

void XeLevelPlayData::ButtonClicked(int id)
{
    if (id != XE_LPDCW_MENUBUTTON_ID && id != kJournalButtonId)
        return;
    BoxServices(mGobj).BoxPlaySfx(kClickSound);
    if (id == XE_LPDCW_MENUBUTTON_ID)
        OpenInGameMenu();
    else
        OpenJournal();
    UnMouseObject();
}

void XeLevelPlayData::OpenJournal()
{
    if (!mGobj)
        return;
    try
    {
        mGobj->OpenJournal(*this);
    }
    catch (const std::exception& e)
    {
        // As for the menu: missing journal data leaves the level playing.
        mGobj->LevelLog().WriteString(std::string("XeLevelPlayData :: OpenJournal(): ") +
                                      e.what() + "\n");
    }
}

void XeLevelPlayData::OpenInGameMenu()
{
    // Only from play: a level paused already would lose the state its pause
    // returns to, and one still waiting for its trigger would be set playing
    // under the menu and sent back to waiting when the menu closed.
    if (mState != kStatePlay || !mGobj)
        return;
    FrameworkX::Widget* menu = nullptr;
    try
    {
        menu = mGobj->NewInGameMenu(*this);
    }
    catch (const std::exception& e)
    {
        // A panel picture or font missing from the game's data: the level
        // plays on rather than ending the game over its menu.
        mGobj->LevelLog().WriteString(std::string("XeLevelPlayData :: OpenInGameMenu(): ") +
                                      e.what() + "\n");
        return;
    }
    if (!menu)
        return;
    AddChild(menu);
    mInGameMenu = menu;
    mPrevState = mState;
    mState = kStatePaused;
    // The panel is the pause: no pause screen, the music stays as it is.
    mLpStats.mDrawPause = false;
    DisableMenuButton();
}

bool XeLevelPlayData::IsInGameMenuOpen()
{
    return mInGameMenu && HasChild(mInGameMenu);
}

void XeLevelPlayData::EnableMenuButton()
{
    if (mMenuBtn && mState == kStatePlay && !mMenuButtonHidden)
        mMenuBtn->SetDisabled(false);
}

void XeLevelPlayData::DisableMenuButton()
{
    if (mMenuBtn)
        mMenuBtn->SetDisabled(true);
}

void XeLevelPlayData::FadeInMenuButton(int time)
{
    if (!mMenuBtn)
        return;
    mMenuButtonHidden = false;
    mMenuBtn->SetVisible(true);
    mMenuBtn->StartAlphaFade(0, 255, time);
    mMenuBtn->SetDisabled(false);
}

void XeLevelPlayData::FadeOutMenuButton(int time)
{
    if (!mMenuBtn)
        return;
    mMenuButtonHidden = true;
    mMenuBtn->StartAlphaFade(255, 0, time);
    mMenuBtn->SetDisabled(true);
}

void XeLevelPlayData::SetMenuButtonVisibility(bool visible)
{
    if (!mMenuBtn)
        return;
    // The flags alone decide, so a second call finds the first one's flags
    // and does not start the fade again.
    if (visible)
    {
        if (mMenuBtn->mDisabled)
        {
            mMenuBtn->StartAlphaFade(0, 255, kVisibilityFade);
            mMenuBtn->mDisabled = false;
        }
        mMenuButtonHidden = false;
        return;
    }
    // A button the level has only disabled for a while (before its trigger,
    // in a tunnel, paused) still shows: it fades out too, or the level's next
    // enabling would bring it back.
    if (!mMenuBtn->mDisabled || !mMenuButtonHidden)
        mMenuBtn->StartAlphaFade(255, 0, kVisibilityFade);
    mMenuBtn->mDisabled = true;
    mMenuButtonHidden = true;
}
