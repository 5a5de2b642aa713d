// The close-look picture runs its state machine on fixed updates and its
// two fades on drawn frames. Its pictures are found through image handles,
// so a missing one is reported with the handle's own error when the widget
// is built; sounds come through the level's box services.

#include "level/mv_show_widget.h"

#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_box_services.h"
#include "level/xe_game_object.h"
#include "level/xe_level_play_data.h"
#include "resources/xe_dsound_manager.h"
#include "resources/xe_resource_manager.h"
#include "widgets/xe_fade_helpers.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <stdexcept>

namespace
{

// The picture is centred in the level height less this band, then raised a
// further half of kRaise.
constexpr float kBottomBand = 80;
constexpr float kRaise = 10;

} // namespace

MvShowWidget::MvShowWidget(const std::string& key, XeLevelPlayData* level, XeLevelHost* gobj,
                           MvGameObject* object, const std::string& picId,
                           const std::string& closeImageId)
    : mGobj(gobj), mPdata(level), mObject(object), mKey(key), mState(kBuilt), mPicId(picId),
      mCloseImageId(closeImageId)
{
    const XeImageWrap picture(mPicId);
    // Example: an 800x600 level and a 400x300 picture give x = 200 and y = (600 - 80 - 300 - 10) /
    // 2 = 105.
    const float levelWidth = level ? float(level->mWidth) : 0.0f;
    const float levelHeight = level ? float(level->mHeight) : 0.0f;
    const float w = float(picture.GetCelWidth());
    const float h = float(picture.GetCelHeight());
    mPicRect = FrameworkX::FRect((levelWidth - w) * 0.5f,
                                 (levelHeight - kBottomBand - h - kRaise) * 0.5f, w, h);

    XeBoxServices& services = BoxServices(mGobj);
    const int sound = services.BoxFindSound(kSound);
    // A missing sound aborts construction with a resource-manager exception.
    if (sound < 0)
        throw FrameworkX::ResourceManagerException(std::string("Sound resource not found: ") +
                                                   kSound);
    if (FrameworkX::SoundInstance* instance = services.BoxCreateInstance(sound))
        instance->Play(false, true);

    FrameworkX::GetWidgetAppHost()->ChangeCursor(FrameworkX::CURSOR_POINTER);
}

MvShowWidget::~MvShowWidget()
{
    RemoveAllChildren(true, false);
    DeleteParticleSystem(mParticles);
}

MvShowWidget* MvShowWidget::Open(XeLevelPlayData* level, MvGameObject* object,
                                 const std::string& key)
{
    if (!level || !object)
        throw std::runtime_error("AddShowWidget(): no level or no object");
    // The close picture's handle is made first so its cel width can set the button's x offset, a
    // quarter of that width.
    const XeImageWrap close(kCloseImage);
    FrameworkX::GetWidgetAppHost()->ChangeCursor(FrameworkX::CURSOR_POINTER);
    auto* widget =
        new MvShowWidget(key, level, level->mGobj, object, object->mBigImage, kCloseImage);
    // If the close button cannot be built, the widget is deleted and the error rethrown, so no
    // half-built widget reaches the level.
    try
    {
        widget->CreateCloseButton(float(close.GetCelWidth()) * 0.25f, 6.0f);
    }
    catch (...)
    {
        delete widget;
        throw;
    }
    // The widget covers the whole level so the shade fills it.
    widget->Resize(0, 0, level->mWidth, level->mHeight);
    level->AddChild(widget);
    widget->Invalidate();
    return widget;
}

void MvShowWidget::CreateCloseButton(float dx, float dy)
{
    const XeImageWrap close(mCloseImageId);
    const int w = close.GetCelWidth();
    const int h = close.GetCelHeight();
    auto* button = new XeWidgetButton(close.GetImage(), kCloseButtonId, this);
    // The button's right edge sits at the picture's right edge plus dx, and its top at the
    // picture's bottom plus dy. Example: x 200, width 400, button width 40 and dx 10 give 570.
    button->Resize(static_cast<int>(mPicRect.mX + mPicRect.mWidth - float(w) + dx),
                   static_cast<int>(mPicRect.mY + mPicRect.mHeight + dy), w, h);
    // The button stays hidden and inert until the pause ends.
    button->SetVisible(false);
    button->SetDisabled(true);
    // Any earlier button is replaced.
    if (mCloseButton)
    {
        RemoveChild(mCloseButton);
        delete mCloseButton;
    }
    mCloseButton = button;
    AddChild(mCloseButton);
}

// --- Widget ---------------------------------------------------------------------------

void MvShowWidget::Update()
{
    Widget::Update();
    switch (mState)
    {
    // The first update starts both fades, the picture from 0 to 255 and the shade from 0 to
    // kShadeMax, over kFadeInUpdates.
    case kBuilt:
        mState = kFadingIn;
        mTimer = kFadeInUpdates;
        XeStartLinear(mPicAlpha, 0, 255, kFadeInUpdates);
        XeStartLinear(mShade, 0, kShadeMax, kFadeInUpdates);
        break;
    case kFadingIn:
        if (--mTimer == 0)
        {
            mState = kPause;
            mTimer = kPauseUpdates;
        }
        break;
    case kPause:
        if (--mTimer == 0)
        {
            mState = kShown;
            if (mCloseButton)
            {
                mCloseButton->SetVisible(true);
                mCloseButton->SetDisabled(false);
                mCloseButton->StartAlphaFade(0, 255, kButtonFadeUpdates);
            }
        }
        break;
    case kClicked:
        // ButtonClicked sets the timer to 1, so the fade-out begins on the next update.
        if (--mTimer == 0)
        {
            mState = kFadingOut;
            mTimer = kFadeOutUpdates;
            // Fading out starts from the current values.
            XeStartLinear(mPicAlpha, mPicAlpha.GetVal(), 0, kFadeOutUpdates);
            XeStartLinear(mShade, mShade.GetVal(), 0, kFadeOutUpdates);
            if (mCloseButton)
                mCloseButton->StartAlphaFade(255, 0, kFadeOutUpdates);
        }
        break;
    case kFadingOut:
        if (--mTimer == 0)
        {
            mState = kGone;
            // The key is set true in the level's mCsData before the widget removes itself.
            if (mPdata)
                mPdata->mCsData.SetVal(mKey, true);
            FrameworkX::RemoveAndDeferDelete(this);
        }
        break;
    default:
        break;
    }
    UpdateParticleSystem(mParticles, 1);
}

void MvShowWidget::UpdateF(float pScaleFactor)
{
    for (XeAutoNumChgr* changer : {&mPicAlpha, &mShade})
    {
        // Fades advance once per drawn frame by the scale factor, while the states step once per
        // update.
        changer->Change(pScaleFactor);
        changer->Update(pScaleFactor);
    }
}

void MvShowWidget::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColor(FrameworkX::Color(0, 0, 0, XeAlpha255(mShade.GetVal())));
    g->FillRect(0, 0, mWidth, mHeight);

    // The clip limits the picture and the particles to the picture's rectangle; the shade above
    // was drawn first and is not clipped.
    g->ClipRect(static_cast<int>(mPicRect.mX), static_cast<int>(mPicRect.mY),
                static_cast<int>(mPicRect.mWidth), static_cast<int>(mPicRect.mHeight));
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, XeAlpha255(mPicAlpha.GetVal())));
    // The picture is looked up on every draw, and nothing is drawn if it is missing.
    if (FrameworkX::Image* picture = XeFindImageOrNull(mPicId))
        g->DrawImage(picture, static_cast<int>(mPicRect.mX), static_cast<int>(mPicRect.mY),
                     picture->GetCelRect(0));
    DrawParticleSystem(g, mParticles);
}

// --- ButtonListener ----------------------------------------------------------------------

void MvShowWidget::ButtonClicked(int id)
{
    if (id != kCloseButtonId)
        return;
    mState = kClicked;
    mTimer = 1;
    // Only emitter 1 is stopped, and only when emission is still running and a second emitter
    // exists.
    if (!IsParticleSystemEmissionDone(mParticles) && mParticles.mEmitters.size() > 1)
        StopParticleSystemEmission(1, mParticles, false);
    if (mCloseButton)
    {
        // The disabled look copies the normal look, so disabling the button does not change its
        // picture during the fade.
        mCloseButton->mDisabledImage = mCloseButton->mNormalImage;
        mCloseButton->mDisabledCel = mCloseButton->mNormalCel;
        mCloseButton->SetDisabled(true);
    }
    BoxServices(mGobj).BoxPlaySfx(kSound);
}
