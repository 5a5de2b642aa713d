// The portal meter's widget: the object-bound panel's life cycle with one
// press of the gadget button between opening and closing. Timed steps count
// fixed updates; the fades and the gauges advance by drawn frames.

#include "puzzles/contraptions/mv_portal_meter_widget.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "puzzles/contraptions/mv_portal_meter_rules.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <stdexcept>

namespace
{

// The panel's bottom edge stands this far above the level's bottom.
constexpr float kBottomBand = 80;
// Further lift on top of kBottomBand: the panel's bottom ends up 90 above the level's bottom.
constexpr float kRaise = 10;
// Places on the panel, from its top-left corner.
constexpr float kButtonX = 106;
constexpr float kButtonY = 219;
// Top-left corners of the two gauge pictures.
constexpr int kFireX = 14;
constexpr int kFireY = 7;
constexpr int kWaterX = 218;
constexpr int kWaterY = 8;
constexpr int kCaptionX = 146;
constexpr int kCaptionY = 188;
// The x that each reading's text is centred on, and the line both readings share.
constexpr int kFireTextCentre = 102;
constexpr int kWaterTextCentre = 192;
constexpr int kReadingsY = 152;

} // namespace

MvPortalMeterWidget::MvPortalMeterWidget(std::shared_ptr<MvPuzzleHost> host, int fireValue,
                                         int waterValue, const std::string& name)
    : MvPuzzleWidget(std::move(host), "", kBgImage, kCloseImage), mName(name),
      mFireValue(fireValue), mWaterValue(waterValue), mFgImageId(kFgImage),
      mButtonImageId(kButtonImage), mFireImageId(kFireImage), mWaterImageId(kWaterImage),
      mFontId(kFont)
{
    // The caption starts with the waiting text; the press and then the end of the fill replace it.
    mCaption = mHost->PuzzleString(kCaptionWaiting);
}

MvPortalMeterWidget* MvPortalMeterWidget::OpenOver(std::shared_ptr<MvPuzzleHost> host,
                                                   int fireValue, int waterValue,
                                                   const std::string& name)
{
    if (!host)
        throw std::runtime_error("AddPortalMeterWidget(): no level");
    // Nothing is made while a picture or the font is missing.
    for (const char* id : {kBgImage, kFgImage, kCloseImage, kButtonImage, kFireImage, kWaterImage})
        host->PuzzleImage(id);
    host->PuzzleFont(kFont);

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    // Held by a unique_ptr while Resize and Open can still throw, and released only when it is
    // handed to the level.
    auto meter = std::make_unique<MvPortalMeterWidget>(host, fireValue, waterValue, name);
    meter->Resize(0, 0, level.mWidth, level.mHeight);
    meter->Open();
    MvPortalMeterWidget* added = meter.release();
    level.AddChild(added);
    added->Invalidate();
    return added;
}

void MvPortalMeterWidget::Open()
{
    mCloseTime = kPanelCloseUpdates;
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    const FrameworkX::Widget& level = mHost->PuzzleLevel();
    // Centred across the level and lifted by kBottomBand plus kRaise: a 1024 by 768 level with a
    // 300 by 250 panel puts its corner at (362, 428).
    mPanelPos = XeVector2d((float(level.mWidth) - float(mPanelWidth)) * 0.5f,
                           float(level.mHeight) - kBottomBand - float(mPanelHeight) - kRaise);
    // Made only once, so a second Open reuses the gadget button instead of adding another.
    if (!mMeterButton)
    {
        mMeterButton = AddPuzzleButton(mButtonImageId, kMeterButtonId, mPanelPos.x + kButtonX,
                                       mPanelPos.y + kButtonY);
        SetButtonFadeOffset(mMeterButton, -kMeterFadeLead);
    }
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The close button's right edge meets the panel's right edge, and its top sits at the panel's
    // bottom.
    CreateCloseButton(mPanelPos.x + float(mPanelWidth - close->GetCelWidth()),
                      mPanelPos.y + float(mPanelHeight));
    OpenPanel(kOpening, kPanelOpenUpdates);
    // The gadget button shows once the panel is up.
    mMeterButton->SetVisible(false);
    mHost->PuzzlePlaySfx(kOpenSound);
}

void MvPortalMeterWidget::ButtonClicked(int id)
{
    // Closing is accepted only while waiting or shown; during the opening or the fill the click is
    // ignored.
    if (id == kCloseButtonId)
    {
        if (mState == kWaiting || mState == kShown)
            BeginClosing(kClosing);
        return;
    }
    // The gadget works once per opening.
    if (mState != kWaiting)
        return;
    // Every button is disabled for the fill, so the close button cannot cut it short; the end of
    // the fill enables the close button alone.
    SetButtonsDisabled(true);
    mState = kFilling;
    mTimer = kFillUpdates;
    mCaption = mHost->PuzzleString(kCaptionFilling);
    // Both gauges run linearly from 0 to the script's readings, out-of-range ones included;
    // DrawGauge clamps only the picture.
    mFireLevel.SetupChange(0, float(mFireValue), kFillUpdates, XE_ANCM_LINEAR);
    mWaterLevel.SetupChange(0, float(mWaterValue), kFillUpdates, XE_ANCM_LINEAR);
    mHost->PuzzlePlaySfx(kButtonSound);
}

void MvPortalMeterWidget::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kOpening:
        if (CountDown())
        {
            mMeterButton->SetVisible(true);
            SetButtonsDisabled(false);
            mState = kWaiting;
        }
        break;
    case kFilling:
        if (CountDown())
        {
            // Only the close button comes back; the gadget button stays disabled, so the gadget
            // works once per opening.
            mCloseButton->SetDisabled(false);
            mMeterButton->SetDisabled(true);
            mCaption = mHost->PuzzleString(kCaptionShown);
            mState = kShown;
        }
        break;
    case kClosing:
        if (CountDown())
            FinishClosing(kGone);
        break;
    default:
        break;
    }
}

void MvPortalMeterWidget::UpdateF(float pScaleFactor)
{
    for (XeAutoNumChgr* level : {&mFireLevel, &mWaterLevel})
    {
        // The gauges step by drawn frames, both Change and Update with the frame's scale, before
        // the base class's UpdateF runs.
        level->Change(pScaleFactor);
        level->Update(pScaleFactor);
    }
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

void MvPortalMeterWidget::DrawGauge(FrameworkX::Graphics* g, const std::string& imageId,
                                    float level, int x, int y)
{
    // Nothing is drawn for an empty, negative or NaN reading.
    if (MvPortalGauge::DrawnLevel(level) <= 0)
        return;
    FrameworkX::Image* bar = mHost->PuzzleImage(imageId);
    FrameworkX::Rect src = bar->GetCelRect(0);
    // Rows are cut from the top and the rest is drawn as many rows lower, so the bottom stays put:
    // 75 on a 200-row cel cuts 50 and draws 150 rows from y + 50.
    const int cut = MvPortalGauge::CutRows(level, src.mHeight);
    src.mY += cut;
    src.mHeight -= cut;
    g->DrawImage(bar, x, y + cut, src);
}

void MvPortalMeterWidget::Draw(FrameworkX::Graphics* g)
{
    if (mState == kBuilt || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    // The backdrop darkens up to 160 here; when the panel alpha comes back 0, nothing else is
    // drawn.
    const int a = DrawBackdropAndPanel(g, kBackdropMax);
    if (a <= 0)
        return;
    const int px = static_cast<int>(mPanelPos.x + 0.5f);
    const int py = static_cast<int>(mPanelPos.y + 0.5f);
    DrawGauge(g, mFireImageId, mFireLevel.GetVal(), px + kFireX, py + kFireY);
    DrawGauge(g, mWaterImageId, mWaterLevel.GetVal(), px + kWaterX, py + kWaterY);

    FrameworkX::Font* font = mHost->PuzzleFont(mFontId);
    g->SetFont(font);
    g->DrawString(mCaption, px + kCaptionX, py + kCaptionY);
    const int y = py + kReadingsY + font->GetHeight() / 2;
    // Printed from the moving levels, so the numbers count up with the gauges; a reading of 150
    // ends as "150%" over a full gauge.
    const std::string fire = MvPortalGauge::ReadingText(mFireLevel.GetVal());
    const std::string water = MvPortalGauge::ReadingText(mWaterLevel.GetVal());
    g->DrawString(fire, px + kFireTextCentre - font->StringWidth(fire) / 2, y);
    g->DrawString(water, px + kWaterTextCentre - font->StringWidth(water) / 2, y);
}
