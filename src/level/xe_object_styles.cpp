// The game object's drawing styles, chosen by the exact name in mDrawer.
// Their options are keys of the object's custom data, which the scripts
// set; the cross-fades consume what StartFadeRects prepared. Images come
// from the host by resource id: without a host nothing is drawn, and with
// one an unknown id is the resource manager's error. A cel outside an image
// needs no check here: the drawing context draws nothing for a source
// rectangle outside the image.

#include "level/xe_game_object.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "resources/xe_resource_manager.h"
#include "scripting/xe_script_call.h"

#include <algorithm>
#include <cstdio>

using FrameworkX::Color;
using FrameworkX::Graphics;
using FrameworkX::Image;

namespace
{

// kOpaque is the full alpha of a colour. kIconLit and kIconDim are the next-stage icon's alpha
// while the mouse is over the object and while it is not.
constexpr int kOpaque = 255;
constexpr int kIconLit = 180;
constexpr int kIconDim = 50;
const char* const kZoomBoxImage = "MV_IMG_CMN_ZOOM_BOX";

// Keeps a computed alpha in a colour's range: an overshooting 260 draws at 255, and -5 draws at 0.
int Clamp255(int value)
{
    return std::clamp(value, 0, 255);
}

// Null without a host; an unknown id throws as the resource manager does.
Image* StyleImage(const std::string& id)
{
    // A missing host yields null, and DrawCel then draws nothing, so a style runs to its end
    // without a host.
    MvGameObjectHost* host = GetGameObjectHost();
    if (!host)
        return nullptr;
    Image* image = host->FindObjectImage(id);
    if (!image)
        throw FrameworkX::ResourceManagerException("Image resource not found: " + id);
    return image;
}

FrameworkX::Font* StyleFont(const std::string& id)
{
    MvGameObjectHost* host = GetGameObjectHost();
    if (!host)
        return nullptr;
    FrameworkX::Font* font = host->FindObjectFont(id);
    if (!font)
        throw FrameworkX::ResourceManagerException("Font resource not found: " + id);
    return font;
}

// Cel `cel` of the image at (x, y): plain when alpha is negative, else
// colourised with white of that alpha.
void DrawCel(Graphics* g, Image* image, int cel, int x, int y, int alpha = -1)
{
    if (!image)
        return;
    // Both the colourise switch and the colour are set on every call, so no cel inherits the
    // previous cel's settings.
    g->SetColorizeImages(alpha >= 0);
    g->SetColor(Color(255, 255, 255, alpha >= 0 ? Clamp255(alpha) : kOpaque));
    g->DrawImage(image, x, y, image->GetCelRect(cel));
}

// The last cel of the image's grid limits the cel a close-up draws.
int LimitCel(const Image* image, int cel)
{
    if (!image)
        return cel;
    // A 4 x 2 grid has cels 0 to 7, so a current cel of 10 draws cel 7.
    return std::min(cel, image->mCols * image->mRows - 1);
}

// The cel of update count u in a cycle of n cels of d updates each (n, d > 0).
int CycleCel(int u, int n, int d)
{
    // The product is taken in long long so that a large n times d cannot overflow. With n 4 and d
    // 3 the period is 12: u 7 gives phase 7 and cel 2, and u -1 gives phase 11 and cel 3.
    const long long period = static_cast<long long>(n) * d;
    long long phase = u % period;
    if (phase < 0)
        phase += period;
    return static_cast<int>(phase / d);
}

} // namespace

void MvGameObject::Draw(Graphics* pG)
{
    if (mIsDone)
        return;
    MvObjectSample sample(mName, " :: Draw(Graphics *pG)");
    // The styles change colourise, colour, font and draw mode; the scope puts the graphics state
    // back once drawing ends.
    FrameworkX::GraphicsStateScope scope(pG);

    bool drawCloseButton = false;
    // An empty drawer name also goes to the script's OnDraw handler. The inner scope keeps what
    // the script sets on the context away from the close button drawn after it.
    if (mDrawer.empty() || mDrawer == "DrawInLua")
    {
        MvObjectSample luaSample(mName, " :: Draw(Graphics *pG) : LuaCall()");
        FrameworkX::GraphicsStateScope scriptScope(pG);
        lua_State* L = ScriptState();
        XeCallScriptHandler(L, mScriptTag, "OnDraw", mName, ScriptSelf(L), pG);
        drawCloseButton = true;
    }
    else
    {
        // A name that matches no style still shows the close button, so a
        // close-up can always be closed.
        drawCloseButton = !DrawStyle(pG) || mDrawer == "DrawSimpleZoomable";
    }
    if (drawCloseButton)
    {
        // The close button gets the last mouse position relative to the object's frame.
        const MvLevelMouseState level = LevelMouse();
        mCb.Draw(pG, int(float(level.mMouseOldX) - mFrmPos.x),
                 int(float(level.mMouseOldY) - mFrmPos.y));
    }
    DrawParticles(pG);
}

bool MvGameObject::DrawStyle(Graphics* pG)
{
    const XeVector2d pos = GetPosition();
    const int px = int(pos.x);
    const int py = int(pos.y);
    const int a = int(mAlpha.GetVal());
    // The fade flag is read once per draw. endFadeWhenStill clears it only once the alpha has
    // stopped changing, so the next frame draws the plain cel.
    const bool fading = mCsData.GetBool("FadingToNext");
    const bool stillChanging = mAlpha.IsChanging();
    auto endFadeWhenStill = [&]
    {
        if (!stillChanging)
            mCsData.SetVal("FadingToNext", false);
    };
    const std::string& style = mDrawer;

    if (style == "DrawSimpleBg" || style == "DrawSimpleMulti")
    {
        DrawCel(pG, StyleImage(mSmallImage), mCurCell, px, py);
    }
    else if (style == "DrawSimpleParticles")
    {
    }
    else if (style == "DrawSimpleSpawner")
    {
        // A spawner is colourised with the object's alpha only in state 2, and is drawn plain
        // otherwise.
        DrawCel(pG, StyleImage(mSmallImage), mCurCell, px, py, mState == 2 ? a : -1);
    }
    else if (style == "DrawSimpleKey")
    {
        Image* small = StyleImage(mSmallImage);
        const bool moving = mCsData.GetBool("MovingToSlot");
        // A used key, or one on its way to a slot, shows only its current cel, at the object's
        // alpha.
        if (mCsData.GetBool("Used") || moving)
        {
            DrawCel(pG, small, mCurCell, px, py, Clamp255(a));
            endFadeWhenStill();
        }
        else if (fading)
        {
            // Cross-fade: with fa 100 the old cel is drawn at 155 under the new cel at 100.
            // DontFadePrevious keeps the old cel opaque instead.
            const int fa = Clamp255(a);
            DrawCel(pG, small, mCsData.GetInt("OldCell"), px, py,
                    mCsData.GetBool("DontFadePrevious") ? kOpaque : kOpaque - fa);
            DrawCel(pG, small, mCurCell, px, py, fa);
        }
        else
        {
            DrawCel(pG, small, mCurCell, px, py);
        }

        const int count = mCsData.GetInt("StackCount");
        // The count is drawn only above 1, and not while the mouse is on the key or the key is
        // moving. It sits at the cel's bottom-right corner, 2 pixels in.
        if (small && LevelMouse().mMousedObj != this && mCsData.IfExistsInt("StackCount") &&
            !moving && count > 1)
        {
            FrameworkX::Font* font = StyleFont(mCsData.GetString("StackTextFont"));
            char text[16];
            std::snprintf(text, sizeof text, "%d", count);
            pG->SetFont(font);
            pG->SetColor(Color::White);
            const int x = int(pos.x + float(small->GetCelWidth() - font->StringWidth(text) - 2));
            const int y = int(
                pos.y + float(small->GetCelHeight() + font->GetAscent() - font->GetHeight() - 2));
            pG->DrawTaggedString(text, x, y, -1, 0, true, 0, -1, 0xFFFFFFFFu);
        }
    }
    else if (style == "DrawSimpleZoomable")
    {
        Image* small = StyleImage(mSmallImage);
        const bool keepOld = mCsData.GetBool("DontFadePrevious");
        const int oldCell = mCsData.GetInt("OldCell");
        // Image 0 shows the small image alone. Any other value draws the small cel with the big
        // close-up over it at mBigPos.
        if (mCurImg == 0)
        {
            const int cel = LimitCel(small, mCurCell);
            if (fading)
            {
                // The old cel fades only to half: at a 255 it is drawn at 255 - 127 = 128.
                DrawCel(pG, small, oldCell, px, py, keepOld ? kOpaque : kOpaque - a / 2);
                DrawCel(pG, small, cel, px, py, a);
                endFadeWhenStill();
            }
            else
            {
                DrawCel(pG, small, cel, px, py);
            }
        }
        else
        {
            DrawCel(pG, small, LimitCel(small, mCurCell), px, py);
            Image* big = StyleImage(mBigImage);
            // The alpha is rounded rather than truncated: 127.6 draws at 128.
            const int ba = Clamp255(int(mAlpha.GetVal() + 0.5f));
            const int bx = int(mBigPos.x);
            const int by = int(mBigPos.y);
            const int cel = LimitCel(big, mCurCell);
            const bool showBox = mCsData.GetBool("ShowBox");
            if (fading)
            {
                DrawCel(pG, big, oldCell, bx, by, keepOld ? kOpaque : kOpaque - ba / 2);
                DrawCel(pG, big, cel, bx, by, ba);
                // The zoom box sits at the frame position. It is opaque during a fade and follows
                // the close-up's alpha otherwise.
                if (showBox)
                    DrawCel(pG, StyleImage(kZoomBoxImage), 0, int(mFrmPos.x), int(mFrmPos.y),
                            kOpaque);
                endFadeWhenStill();
            }
            else
            {
                DrawCel(pG, big, cel, bx, by, ba);
                if (showBox)
                    DrawCel(pG, StyleImage(kZoomBoxImage), 0, int(mFrmPos.x), int(mFrmPos.y), ba);
            }
        }
    }
    else if (style == "DrawFadeMulti" || style == "DrawFrontFadeMulti")
    {
        Image* small = StyleImage(mSmallImage);
        if (!fading)
        {
            DrawCel(pG, small, mCurCell, px, py);
        }
        else
        {
            const int oldCell = mCsData.GetInt("OldCell");
            // DrawFadeMulti fades the old cel out as the new one comes in. DrawFrontFadeMulti
            // keeps the old cel opaque beneath the new one.
            if (style == "DrawFadeMulti")
                DrawCel(pG, small, oldCell, px, py, kOpaque - a);
            else
                DrawCel(pG, small, oldCell, px, py);
            DrawCel(pG, small, mCurCell, px, py, a);
            endFadeWhenStill();
        }
    }
    else if (style == "DrawFadeAppearDisappear")
    {
        // The state picks a window. With AppearStart 2, DisappearStart 5 and DisappearEnd 6:
        // states 0 and 1 draw nothing, 2 fades in, 3 and 4 are plain, 5 fades, and 6 on draws
        // nothing. An early return still counts as handled, so no close button is drawn.
        const int appear = mCsData.GetInt("AppearStart");
        if (mState < appear)
            return true;
        if (mCsData.IfExistsInt("DisappearEnd") && mState >= mCsData.GetInt("DisappearEnd"))
            return true;
        const bool fades = mState == appear || (mCsData.IfExistsInt("DisappearStart") &&
                                                mState == mCsData.GetInt("DisappearStart"));
        DrawCel(pG, StyleImage(mSmallImage), mCurCell, px, py, fades ? a : -1);
    }
    else if (style == "DrawFadeBigSmall")
    {
        Image* small = StyleImage(mSmallImage);
        DrawCel(pG, small, mCurCell, px, py);
        if (fading)
        {
            Image* big = StyleImage(mBigImage);
            if (small && big)
            {
                pG->SetColorizeImages(true);
                pG->SetColor(Color(255, 255, 255, Clamp255(a)));
                // The big image is drawn with the small image's cel rectangle at the small image's
                // position. When the fade ends the two are swapped, so the faded-in image becomes
                // the one drawn plain.
                pG->DrawImage(big, px, py, small->GetCelRect(mCurCell));
            }
            if (!stillChanging)
            {
                std::swap(mSmallImage, mBigImage);
                mCsData.SetVal("FadingToNext", false);
            }
        }
    }
    else if (style == "DrawCyclingCells")
    {
        Image* small = StyleImage(mSmallImage);
        if (small && mCsData.GetBool("CycleImages"))
        {
            // The cycle covers NumCyclingCells or the whole grid. The delay is the image
            // animation's frame delay; without an animation it is 0, and RunCelCycle then leaves
            // the cel alone.
            const int n = mCsData.IfExistsInt("NumCyclingCells") ? mCsData.GetInt("NumCyclingCells")
                                                                 : small->mCols * small->mRows;
            const int d = small->mAnimation ? small->mAnimation->mFrameDelay : 0;
            RunCelCycle(n, d);
        }
        if (fading)
        {
            const bool fadePrev = mCsData.GetBool("FadePrevWhenFadingToNext");
            // The previous image is drawn at the current cel, under the new image at the object's
            // alpha.
            DrawCel(pG, StyleImage(mCsData.GetString("OldImage")), mCurCell, px, py,
                    fadePrev ? kOpaque - a : -1);
            DrawCel(pG, small, mCurCell, px, py, a);
            endFadeWhenStill();
        }
        else
        {
            DrawCel(pG, small, mCurCell, px, py);
        }
    }
    else if (style == "DrawSeparateImages")
    {
        const std::string prefix = mCsData.GetString("ImagePrefix");
        // Each cel is a separate image, drawn from its cel 0, whose id is the prefix followed by
        // the cel number: prefix P and cel 3 give P3.
        auto imageOf = [&](int cel)
        {
            char number[16];
            std::snprintf(number, sizeof number, "%d", cel);
            return StyleImage(prefix + number);
        };
        if (mCsData.GetBool("CycleImages"))
        {
            // The count is raised to at least 1; FrameDelay still has to be positive for the cel
            // to move.
            RunCelCycle(std::max(1, mCsData.GetInt("NumCyclingCells")),
                        mCsData.GetInt("FrameDelay"));
            DrawCel(pG, imageOf(mCurCell), 0, px, py);
        }
        else if (fading)
        {
            const bool fadePrev = mCsData.GetBool("FadePrevWhenFadingToNext");
            DrawCel(pG, imageOf(mCsData.GetInt("OldCell")), 0, px, py, fadePrev ? kOpaque - a : -1);
            DrawCel(pG, imageOf(mCurCell), 0, px, py, a);
            endFadeWhenStill();
        }
        else
        {
            DrawCel(pG, imageOf(mCurCell), 0, px, py);
        }
    }
    else if (style == "DrawGotoNextStage")
    {
        DrawCel(pG, StyleImage(mSmallImage), mCurCell, px, py);
        Image* icon = StyleImage(mCsData.GetString("NextStageIcon"));
        if (icon)
        {
            const MvLevelMouseState level = LevelMouse();
            bool inBox = false;
            // The mouse counts as over the object when the polygon look-up returns an index of 0
            // or more.
            const bool over = GetPolyAt(level.mMouseOldX, level.mMouseOldY, false, &inBox) >= 0;
            // The icon is centred on the NSTextPosX/NSTextPosY offset from the object's position.
            const int x =
                int(pos.x + float(mCsData.GetInt("NSTextPosX") - icon->GetCelWidth() / 2));
            const int y =
                int(pos.y + float(mCsData.GetInt("NSTextPosY") - icon->GetCelHeight() / 2));
            DrawCel(pG, icon, 0, x, y, over ? kIconLit : kIconDim);
        }
    }
    else if (style == "DrawGlowImages")
    {
        Image* small = StyleImage(mSmallImage);
        // In additive mode the plain cel plus a white-colourised copy at the object's alpha
        // brightens the image. The previous mode is restored afterwards.
        const int mode = pG->GetDrawMode();
        pG->SetDrawMode(FrameworkX::DRAWMODE_ADDITIVE);
        DrawCel(pG, small, 0, px, py);
        DrawCel(pG, small, 0, px, py, a);
        pG->SetDrawMode(mode);
    }
    else
    {
        // An unknown name draws nothing here, and Draw shows the close button instead.
        return false;
    }
    return true;
}

void MvGameObject::RunCelCycle(int n, int d)
{
    // A cycle without cels or without time has no defined cel.
    if (n <= 0 || d <= 0)
        return;
    // Forward: the cel follows the update count. A drop below the current cel marks a wrap:
    // CycleFlag is set, and OneCycle stops cycling or AutoReverse turns the direction, either way
    // holding the current cel. With n 4 and d 3, updates 9 to 11 show cel 3, and update 12 gives
    // cel 0 and wraps.
    int cel;
    if (!mCsData.GetBool("ReverseCycle"))
    {
        cel = CycleCel(mUpdateCount, n, d);
        if (cel < mCurCell)
        {
            mCsData.SetVal("CycleFlag", true);
            if (mCsData.GetBool("OneCycle"))
            {
                mCsData.SetVal("CycleImages", false);
                cel = mCurCell;
            }
            else if (mCsData.GetBool("AutoReverse"))
            {
                mCsData.SetVal("ReverseCycle", true);
                cel = mCurCell;
            }
        }
    }
    else
    {
        // Reverse mirrors the forward cel: with n 4, a forward cel of 0 shows as 3. Here a wrap is
        // a rise above the current cel.
        cel = n - 1 - CycleCel(mUpdateCount, n, d);
        if (cel > mCurCell)
        {
            mCsData.SetVal("CycleFlag", true);
            if (mCsData.GetBool("OneCycle"))
            {
                mCsData.SetVal("CycleImages", false);
                cel = mCurCell;
            }
            else if (mCsData.GetBool("AutoReverse"))
            {
                mCsData.SetVal("ReverseCycle", false);
                cel = mCurCell;
            }
        }
    }
    mCurCell = cel;
}
