// The zoom frame runs its fades on fixed updates (the state timer) and on
// drawn frames (the alpha), as every level widget does. Its pictures are
// found through image handles, so a missing one is reported with the
// handle's own error at construction; drawing looks the box up again and
// draws nothing when it has gone.

#include "level/mv_frame_widget.h"

#include "gamedata/xe_morvessa_object.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_game_object.h"
#include "level/xe_game_object_host.h"
#include "level/xe_level_play_data.h"
#include "scripting/xe_script_call.h"
#include "widgets/xe_button_widget.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_widget_app_host.h"

#include <algorithm>
#include <stdexcept>

namespace
{

const char* const kZoomBoxImage = "MV_IMG_CMN_ZOOM_BOX";
const char* const kCloseImage = "MV_IMG_CMN_ZOOM_BOX_CLOSE";

// Null when the picture is missing.
FrameworkX::Image* FindImage(const char* id)
{
    try
    {
        return XeImageWrap(id).GetImage();
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

// A fade over no time at all lands at once: scripts may ask for 0.
void StartFade(XeAutoNumChgr& fade, float from, float to, int time)
{
    if (time > 0)
    {
        fade.SetupChange(from, to, time, XE_ANCM_LINEAR);
        return;
    }
    fade.SetupChange(from, to, 1, XE_ANCM_LINEAR);
    fade.SetValues(to, to);
    fade.EndChange();
}

} // namespace

MvFrameWidget::MvFrameWidget(XeLevelPlayData* level, MorvessaObject* object, int fadeInTime,
                             int fadeOutTime)
    : mGobj(level ? level->mGobj : nullptr), mPdata(level), mObject(object), mState(kFadingIn),
      mTimer(fadeInTime), mCloseTime(fadeOutTime)
{
    StartFade(mFade, 0, 255, fadeInTime);
    const XeImageWrap close(kCloseImage);
    mCloseButton = new FrameworkX::ButtonWidget(kCloseButtonId, this);
    FrameworkX::Image* image = close.GetImage();
    mCloseButton->mNormalImage = image;
    mCloseButton->mNormalCel = image->GetCelRect(0);
    mCloseButton->Resize(0, 0, close.GetCelWidth(), close.GetCelHeight());
    AddChild(mCloseButton);
}

MvFrameWidget::~MvFrameWidget()
{
    RemoveAllChildren(true, false);
}

MvFrameWidget* MvFrameWidget::Open(XeLevelPlayData* level, MorvessaObject* object, int fadeInTime,
                                   int fadeOutTime, int x, int y)
{
    if (!level || !object)
        throw std::runtime_error("MakeFrameWidget(): no level or no object");
    const XeImageWrap box(kZoomBoxImage);
    auto* frame = new MvFrameWidget(level, object, fadeInTime, fadeOutTime);
    frame->Widget::Resize(x, y, box.GetCelWidth(), box.GetCelHeight());
    level->AddChild(frame);
    frame->Invalidate();
    return frame;
}

// --- Widget ---------------------------------------------------------------------------

void MvFrameWidget::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kFadingIn:
        if (--mTimer <= 0)
            mState = kShown;
        break;
    case kFadingOut:
        if (--mTimer <= 0)
        {
            mState = kGone;
            FrameworkX::RemoveAndDeferDelete(this);
        }
        break;
    default:
        break;
    }
}

void MvFrameWidget::UpdateF(float pScaleFactor)
{
    mFade.Update(pScaleFactor);
    mFade.Change(pScaleFactor);
}

void MvFrameWidget::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    // A fade-out that has run its course stays faded: drawn unchanged, the
    // box would flash up for a frame before the frame is removed.
    if (mFade.IsChanging() || mState >= kFadingOut)
    {
        g->SetColorizeImages(true);
        const int alpha = std::clamp(static_cast<int>(mFade.GetVal()), 0, 255);
        g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
    }
    if (FrameworkX::Image* box = FindImage(kZoomBoxImage))
        g->DrawImage(box, 0, 0, box->GetCelRect(0));
}

void MvFrameWidget::MouseDown(int x, int y, int pClickCount)
{
    if (pClickCount != 1 || !ObjectInLevel())
        return;
    x += mX;
    y += mY;
    bool inBox = false;
    const int poly = mObject->GetPolyAt(x, y, false, &inBox);
    if (poly == -1)
        return;
    mObject->OnClick(x, y, poly, mPdata ? mPdata->mMousedObj : nullptr);
    if (mObject->mIsDone)
        Close();
}

void MvFrameWidget::MouseMove(int x, int y)
{
    if (mPdata)
        mPdata->MouseMove(x + mX, y + mY);
}

void MvFrameWidget::KeyDown(int /*key*/) {}

void MvFrameWidget::MouseDrag(int /*x*/, int /*y*/) {}

// --- Listeners -------------------------------------------------------------------------

void MvFrameWidget::ButtonClicked(int id)
{
    if (id == kCloseButtonId)
        Close();
}

void MvFrameWidget::DialogButtonClicked(int /*dialogId*/, int /*buttonId*/) {}

// --- Closing ----------------------------------------------------------------------------

void MvFrameWidget::Close()
{
    if (mState >= kFadingOut)
        return;
    mState = kFadingOut;
    mTimer = mCloseTime;
    StartFade(mFade, 255, 0, mCloseTime);
    CallNormalSize();
}

bool MvFrameWidget::ObjectInLevel() const
{
    if (!mObject || !mPdata)
        return mObject != nullptr;
    const auto& objects = mPdata->mLevelObjs;
    return std::find(objects.begin(), objects.end(), mObject) != objects.end();
}

void MvFrameWidget::CallNormalSize()
{
    if (!ObjectInLevel())
        return;
    if (auto* game = dynamic_cast<MvGameObject*>(mObject))
    {
        game->CallScriptFunction("NormalSize");
        return;
    }
    MvGameObjectHost* host = GetGameObjectHost();
    lua_State* L = host ? host->ObjectScriptState() : nullptr;
    if (!L)
        throw std::runtime_error("MvFrameWidget: no script state for " + mObject->mScriptTag +
                                 " of " + mObject->mName);
    XeCallScriptHandler(L, mObject->mScriptTag, "NormalSize", mObject->mName, mObject);
}
