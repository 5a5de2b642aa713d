// The close button's timed states count owner updates in UpdateNormalSize;
// its fade runs per frame in Move. A timed state ends when its counter
// reaches 0 or less, so a state entered with no time ends on its first
// update instead of counting down for ever.

#include "level/xe_close_button.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_game_object.h"
#include "level/xe_game_object_host.h"
#include "resources/xe_resource_manager.h"

#include <algorithm>

namespace
{

// A null host or an unknown id gives null.
FrameworkX::Image* FindImage(const std::string& id)
{
    MvGameObjectHost* host = GetGameObjectHost();
    return host ? host->FindObjectImage(id) : nullptr;
}

// mAlpha in this class runs from 0 to 255.
constexpr float kOpaque = 255;

} // namespace

MvObjCloseBtn::MvObjCloseBtn()
{
    Init();
}

MvObjCloseBtn::MvObjCloseBtn(const MvObjCloseBtn& other)
{
    CopyFrom(other);
}

MvObjCloseBtn& MvObjCloseBtn::operator=(const MvObjCloseBtn& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// mOwner is not copied, so an assigned button keeps its own owner.
void MvObjCloseBtn::CopyFrom(const MvObjCloseBtn& other)
{
    mState = other.mState;
    mTimer = other.mTimer;
    mDisTimer = other.mDisTimer;
    mAreaMode = other.mAreaMode;
    mPos = other.mPos;
    mRect = other.mRect;
    mRad = other.mRad;
    mAlpha = other.mAlpha;
    mImageId = other.mImageId;
}

void MvObjCloseBtn::Init()
{
    mState = STATE_HIDDEN;
    mTimer = 0;
    mDisTimer = 0;
    mAreaMode = kAreaRect;
    mPos = XeVector2d();
    mAlpha = XeAutoNumChgr();
    mImageId = "MV_IMG_CMN_ZOOM_BOX_CLOSE";
    mRect = FrameworkX::FRect();
    mRad = 0;
    // SetImage sizes the rect and the radius from the image. With no host or image, both are 0 and
    // Contains never hits.
    SetImage(mImageId);
}

void MvObjCloseBtn::SetPos(const XeVector2d& pos)
{
    mPos = pos;
    mRect.mX = pos.x;
    mRect.mY = pos.y;
}

void MvObjCloseBtn::SetImage(const std::string& id)
{
    mImageId = id;
    FrameworkX::Image* image = FindImage(id);
    const int w = image ? image->GetCelWidth() : 0;
    const int h = image ? image->GetCelHeight() : 0;
    mRect.mWidth = float(w);
    mRect.mHeight = float(h);
    // In circle mode the radius is the full cel width around mPos.
    mRad = float(w);
}

// disTime is kept for the later disappear. A time of 0 or less skips the fade and shows the button
// at once.
void MvObjCloseBtn::StartAppearing(int time, int disTime)
{
    mDisTimer = disTime;
    if (time <= 0)
    {
        InstantAppear(disTime);
        return;
    }
    mTimer = time;
    mState = STATE_APPEARING;
    mAlpha.SetupChange(0, kOpaque, time, XE_ANCM_LINEAR);
}

void MvObjCloseBtn::InstantAppear(int disTime)
{
    mDisTimer = disTime;
    mState = STATE_SHOWN;
    mTimer = 0;
    mAlpha = XeAutoNumChgr(kOpaque);
}

// The fade always starts from opaque, whatever alpha the button has now.
void MvObjCloseBtn::Disappear()
{
    mTimer = mDisTimer;
    if (mDisTimer <= 0)
    {
        mState = STATE_HIDDEN;
        mAlpha = XeAutoNumChgr(0);
        return;
    }
    mState = STATE_DISAPPEARING;
    mAlpha.SetupChange(kOpaque, 0, mDisTimer, XE_ANCM_LINEAR);
}

bool MvObjCloseBtn::Contains(int x, int y) const
{
    const float fx = float(x);
    const float fy = float(y);
    switch (mAreaMode)
    {
    case kAreaRect:
        return mRect.Contains(fx, fy);
    case kAreaCircle:
    {
        const float dx = fx - mPos.x;
        const float dy = fy - mPos.y;
        // Points exactly on the circle miss.
        return dx * dx + dy * dy < mRad * mRad;
    }
    default:
        return false;
    }
}

// Only a shown button takes a press. It then holds the pressed cel for kPressedUpdates owner
// updates before FinishPressed.
bool MvObjCloseBtn::HitTest(int x, int y)
{
    if (mState != STATE_SHOWN || !Contains(x, y))
        return false;
    mState = STATE_PRESSED;
    mTimer = kPressedUpdates;
    return true;
}

// This fades the button out like Disappear and then runs the owner's "NormalSize" script function.
void MvObjCloseBtn::FinishPressed()
{
    mTimer = mDisTimer;
    if (mDisTimer <= 0)
    {
        mState = STATE_HIDDEN;
        mAlpha = XeAutoNumChgr(0);
    }
    else
    {
        mState = STATE_DISAPPEARING;
        mAlpha.SetupChange(kOpaque, 0, mTimer, XE_ANCM_LINEAR);
    }
    // A button made by a script has no owner to close.
    if (mOwner)
        mOwner->CallScriptFunction("NormalSize");
}

void MvObjCloseBtn::UpdateNormalSize()
{
    switch (mState)
    {
    case STATE_APPEARING:
        if (--mTimer <= 0)
            mState = STATE_SHOWN;
        break;
    case STATE_PRESSED:
        if (--mTimer <= 0)
            FinishPressed();
        break;
    case STATE_DISAPPEARING:
        if (--mTimer <= 0)
            mState = STATE_HIDDEN;
        break;
    default:
        break;
    }
}

void MvObjCloseBtn::Move(float pScale)
{
    // The alpha advances once per frame by pScale.
    mAlpha.Update(pScale);
    if (mAlpha.IsChanging())
        mAlpha.Change(pScale);
}

void MvObjCloseBtn::Draw(FrameworkX::Graphics* g, int mouseX, int mouseY)
{
    if (mState == STATE_HIDDEN)
        return;
    MvGameObjectHost* host = GetGameObjectHost();
    if (!host)
        return;
    // A missing image throws here, whereas SetImage only sizes the button to 0.
    FrameworkX::Image* image = host->FindObjectImage(mImageId);
    if (!image)
        throw FrameworkX::ResourceManagerException("Image resource not found: " + mImageId);

    FrameworkX::GraphicsStateScope scope(g);
    // The fade alpha applies only while appearing or disappearing; shown and pressed buttons draw
    // opaque.
    if (mState == STATE_APPEARING || mState == STATE_DISAPPEARING)
    {
        const int alpha = std::clamp(int(mAlpha.GetVal()), 0, 255);
        g->SetColorizeImages(true);
        g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
    }
    // Drawing is offset by the owner's frame position, but Contains compares the mouse with mPos
    // and mRect without that offset. Callers therefore pass coordinates in the owner's frame.
    const XeVector2d frame = mOwner ? mOwner->mFrmPos : XeVector2d();
    g->TranslateF(frame.x + mPos.x, frame.y + mPos.y);

    int cel = kCelNormal;
    if (mState == STATE_PRESSED)
        cel = kCelPressed;
    else if (Contains(mouseX, mouseY))
        cel = kCelHover;
    // A single-cel image, whose cel width equals its full width, always draws the normal cel.
    if (image->GetCelWidth() == image->GetWidth())
        cel = kCelNormal;
    g->DrawImage(image, 0, 0, image->GetCelRect(cel));
}
