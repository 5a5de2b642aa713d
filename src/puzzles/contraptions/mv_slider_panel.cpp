// The slider panel's widget shell: the sliders, the coupling hand-off to
// the rules and the object-bound panel's life cycle. Timed steps count
// fixed updates; the fades advance by drawn frames.

#include "puzzles/contraptions/mv_slider_panel.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

// --- One slider ------------------------------------------------------------------------------

MvSliderPanelButton::MvSliderPanelButton(int id, FrameworkX::Image* track, FrameworkX::Image* thumb,
                                         FrameworkX::SliderListener* listener, double value,
                                         MvSliderPanel* panel)
    : Slider(track, thumb, id, listener), mPanel(panel)
{
    SetValue(value);
}

void MvSliderPanelButton::Draw(FrameworkX::Graphics* g)
{
    // The panel's alpha (0..1) becomes a byte; for example 0.5 gives 127.
    const int a = std::clamp(static_cast<int>(mPanel->GetPanelAlpha() * 255.0f), 0, 255);
    // Only the thumb is drawn, so nothing is drawn at zero alpha or without a thumb.
    if (a <= 0 || !mThumbImage)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, a));
    // The thumb's left edge travels from 0 to width minus thumb width. With a width of 200, a
    // 20-wide thumb and a value of 0.5, x is 90; y centres it vertically.
    const int x = static_cast<int>((mWidth - mThumbImage->GetWidth()) * mValue);
    const int y = (mHeight - mThumbImage->GetHeight()) / 2;
    g->DrawImage(mThumbImage, x, y);
}

void MvSliderPanelButton::MouseReleased(int x, int y)
{
    // The slider's own release runs first, so the drag has ended before the win test.
    Slider::MouseReleased(x, y);
    // Once closing has begun, a release can no longer solve the panel again.
    if (mPanel->mState != MvSliderPanel::kOpening && mPanel->mState != MvSliderPanel::kPlaying)
        return;
    if (mPanel->IsSolved())
        mPanel->OnSolved();
}

// --- The panel -------------------------------------------------------------------------------

MvSliderPanel::MvSliderPanel(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                             const std::string& key, const std::string& bgImageId,
                             const std::string& closeImageId)
    : MvPuzzleWidget(std::move(host), key, bgImageId, closeImageId), mObject(object)
{
    mHost->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
}

std::string MvSliderPanel::TrackImage(const MvCustomData& data, int id)
{
    return MvSliderPanelTrack(data, id);
}

std::string MvSliderPanel::ThumbImage(const MvCustomData& data, int id)
{
    return MvSliderPanelThumb(data, id);
}

MvSliderPanel* MvSliderPanel::OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                       const std::string& key)
{
    if (!host)
        throw std::runtime_error("AddSliderPanelWidget(): no level");
    if (!object)
        throw std::runtime_error("AddSliderPanelWidget(): no object");
    const MvCustomData& data = object->mCsData;
    // An empty reason means every target is reachable; otherwise the reason becomes the exception
    // text.
    if (const std::string why = MvSliderPanelRules::CheckTargets(data); !why.empty())
        throw std::runtime_error("AddSliderPanelWidget(): " + why);
    // Nothing is made while a picture is missing.
    for (const char* id : {kBgImage, kCloseImage, kTrackImage, kTelltaleImage})
        host->PuzzleImage(id);
    // The per-slider pictures follow the object's own count, so they are all checked before
    // BuildSliders reads them.
    for (int id = 1; id <= MvSliderPanelCount(data); ++id)
    {
        host->PuzzleImage(TrackImage(data, id));
        host->PuzzleImage(ThumbImage(data, id));
    }

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    auto panel = std::make_unique<MvSliderPanel>(host, object, key, kBgImage, kCloseImage);
    // The sliders must exist before Resize, which lays out only sliders already built.
    panel->BuildSliders();
    panel->Resize(0, 0, level.mWidth, level.mHeight);
    panel->Open();
    MvSliderPanel* added = panel.release();
    level.AddChild(added);
    added->Invalidate();
    // The help is offered only after the panel is in the level.
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

void MvSliderPanel::BuildSliders()
{
    // A second call would add a duplicate set of children, so it does nothing.
    if (!mObject || !mSliders.empty())
        return;
    const MvCustomData& data = mObject->mCsData;
    // The sliders follow the rules' list, whose length is the clamped count.
    mRules = MvSliderPanelRules::FromData(data, *mHost);
    for (size_t i = 0; i < mRules.mSliders.size(); ++i)
    {
        // Slider ids start at 1; SliderValueChanged subtracts 1 to get back to the rule index.
        const int id = int(i) + 1;
        FrameworkX::Image* track = mHost->PuzzleImage(TrackImage(data, id));
        FrameworkX::Image* thumb = mHost->PuzzleImage(ThumbImage(data, id));
        mSliders.push_back(
            new MvSliderPanelButton(id, track, thumb, this, mRules.mSliders[i].mValue, this));
    }
}

void MvSliderPanel::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    if (mSliders.empty())
        return;
    const FrameworkX::Widget& level = mHost->PuzzleLevel();
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    // The panel is centred and rounded, matching Open's placement: a level 800 wide with a panel
    // 500 wide gives 150.5, which becomes 150.
    const int x0 = static_cast<int>((level.mWidth - panel->GetCelWidth()) * 0.5 + 0.5);
    const int y0 = static_cast<int>((level.mHeight - panel->GetCelHeight()) * 0.5 + 0.5);
    const int sliderWidth = mHost->PuzzleImage(kTrackImage)->GetCelWidth();
    // Only the sliders that exist have places.
    const size_t placed = std::min(mSliders.size(), size_t(MvSliderPanelRules::kSliderPlaces));
    for (size_t k = 0; k < placed; ++k)
        mSliders[k]->Resize(x0 + kSliderX, y0 + kSliderY[k], sliderWidth,
                            mSliders[k]->mThumbImage->GetHeight());
}

void MvSliderPanel::Open()
{
    mCloseTime = kPanelCloseUpdates;
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    const FrameworkX::Widget& level = mHost->PuzzleLevel();
    // This is kept in float; Draw rounds it with +0.5, as Resize does.
    mPanelPos = XeVector2d((float(level.mWidth) - float(mPanelWidth)) * 0.5f,
                           (float(level.mHeight) - float(mPanelHeight)) * 0.5f);
    for (MvSliderPanelButton* slider : mSliders)
        AddPuzzleControl(slider);
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The close button's right edge lines up with the panel's right edge, and its top sits on the
    // panel's bottom edge.
    CreateCloseButton(mPanelPos.x + float(mPanelWidth - close->GetCelWidth()),
                      mPanelPos.y + float(mPanelHeight));
    // The sliders stay awake: they answer while the panel fades in.
    OpenPanel(kOpening, kPanelOpenUpdates);
}

float MvSliderPanel::GetPanelAlpha() const
{
    return mPanelAlpha.GetVal();
}

void MvSliderPanel::OnSolved()
{
    // The result is written before closing starts. ButtonClicked then stores the positions,
    // because a release only reaches this point during opening or play.
    mSolved = true;
    WriteResultTrue();
    if (mObject && !mObject->mScrHspots.empty())
        mObject->mScrHspots.front().mActive = false;
    ButtonClicked(kCloseButtonId);
}

void MvSliderPanel::ButtonClicked(int id)
{
    // Other ids, and clicks once closing has begun, are ignored, so the positions are stored only
    // once.
    if (id != kCloseButtonId || (mState != kOpening && mState != kPlaying))
        return;
    BeginClosing(kClosing);
    if (mObject)
        mRules.Store(mObject->mCsData);
}

void MvSliderPanel::SliderValueChanged(int id, double value)
{
    // Ids outside the built sliders are ignored.
    const int index = id - 1;
    if (index < 0 || size_t(index) >= mSliders.size())
        return;
    // Only the sliders the rules report as moved are repositioned, to the values the rules have
    // already clamped.
    for (int driven : mRules.Move(index, value))
        mSliders[size_t(driven)]->SetValue(mRules.mSliders[size_t(driven)].mValue);
}

void MvSliderPanel::Update()
{
    Widget::Update();
    // At the end of the opening count the disabled controls wake, among them the close button.
    if (mState == kOpening && CountDown())
    {
        mState = kPlaying;
        SetButtonsDisabled(false);
    }
    if (mState == kClosing && CountDown())
        FinishClosing(kGone);
}

void MvSliderPanel::Draw(FrameworkX::Graphics* g)
{
    if (mState == kBuilt || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    // The backdrop and panel return the alpha they used; with nothing visible, the telltales are
    // skipped.
    const int a = DrawBackdropAndPanel(g, kBackdropMax);
    if (a <= 0)
        return;
    FrameworkX::Image* lamp = mHost->PuzzleImage(kTelltaleImage);
    const size_t placed = std::min(mSliders.size(), size_t(MvSliderPanelRules::kSliderPlaces));
    // Both bounds keep k within the slots on the panel and within the rules' list.
    for (size_t k = 0; k < placed && k < mRules.mSliders.size(); ++k)
    {
        if (!mRules.OnMark(k))
            continue;
        // The telltale is centred 42 px right of the panel's left edge and halfway down the thumb.
        // With the panel at (150, 100), slot 0 and a 24 px thumb, the centre is (192, 252).
        const int cx = static_cast<int>(mPanelPos.x + 0.5f) + kSliderX - kTelltaleDx;
        const int cy = static_cast<int>(mPanelPos.y + 0.5f) + kSliderY[k] +
                       mSliders[k]->mThumbImage->GetHeight() / 2;
        g->DrawImage(lamp, cx - lamp->GetCelWidth() / 2, cy - lamp->GetCelHeight() / 2,
                     lamp->GetCelRect(0));
    }
}
