#include "screens/vu_credits_widget.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "screens/mv_credits_services.h"
#include "screens/vu_text_widget.h"
#include "widgets/xe_dialog_button.h"

#include <algorithm>

using FrameworkX::Color;
using FrameworkX::DialogButton;
using FrameworkX::Rect;

namespace
{

int ClampAlpha(float value)
{
    return std::clamp(int(value), 0, 255);
}

} // namespace

VuCreditsWidget::VuCreditsWidget(XeLevelHost* gobj)
    : mGobj(gobj), mOwnServices(MakeHostCreditsServices(*gobj)), mServices(*mOwnServices)
{
    Build();
}

VuCreditsWidget::VuCreditsWidget(MvCreditsServices& services) : mServices(services)
{
    Build();
}

// Both controls are built before either joins the tree, so a missing font or
// picture throws with nothing to undo; the music starts only once they are.
void VuCreditsWidget::Build()
{
    mFrame.Init();

    auto header =
        std::make_unique<VuTextWidget>(mServices.CreditsColor(kHeaderColorEntry), 0.0f, 0.0f,
                                       kHeaderFont, mServices.CreditsString("MV_INTF_CREDITSUC"));

    FrameworkX::Image* buttonImage = mServices.CreditsImage(kButtonImage);
    FrameworkX::Font* buttonFont = mServices.CreditsFont(kButtonFont);
    auto done = std::make_unique<DialogButton>(buttonImage, kDoneId, this);
    done->mLabel = mServices.CreditsString("MV_INTF_DONE");
    done->SetFont(buttonFont);
    done->SetColorAt(FrameworkX::ButtonWidget::COLOR_LABEL,
                     mServices.CreditsColor(kButtonLabelEntry));
    done->SetColorAt(FrameworkX::ButtonWidget::COLOR_LABEL_HILITE,
                     mServices.CreditsColor(kButtonHoverEntry));
    done->mNormalCel = buttonImage->GetCelRect(0);
    done->mOverCel = buttonImage->GetCelRect(1);
    done->mDownCel = buttonImage->GetCelRect(2);
    done->Resize(0, 0, buttonImage->GetCelWidth(), buttonImage->GetCelHeight());

    mHeader = header.release();
    mDoneButton = done.release();
    for (FrameworkX::Widget* control :
         {static_cast<FrameworkX::Widget*>(mHeader), static_cast<FrameworkX::Widget*>(mDoneButton)})
    {
        AddChild(control);
        mControls.push_back(control);
        control->SetDisabled(true);
        control->SetVisible(false);
    }

    mServices.CreditsPlayMusic("XeMusicCredits", 1, 0.02f, 0.04f, true);
}

VuCreditsWidget::~VuCreditsWidget()
{
    mServices.CreditsPlayMusic("XeMusicMenu", 1, 0.02f, 0.04f, true);
    RemoveAllChildren(true, false);
}

void VuCreditsWidget::Layout()
{
    const int x = (mWidth - kBoxWidth) / 2;
    const int y = (mHeight - kBoxHeight) / 2;
    mTextArea = Rect(x + mBodyMargins.mLeft, y + mBodyMargins.mTop,
                     kBoxWidth - mBodyMargins.mLeft - mBodyMargins.mRight,
                     kBoxHeight - mBodyMargins.mTop - mBodyMargins.mBottom);
    mState = kWaitingForBox;

    // An entry that holds no picture fails here too, not only an unknown id.
    mServices.CreditsImage(kBoxImage);
    mFrame.Setup(x, y, kBoxWidth, kBoxHeight, kStartWidth, kStartHeight, kBoxImage);
    mFrame.StartOpen();
    mBackdropAlpha.SetupChange(0, float(kBackdropMax), kBackdropInUpdates, XE_ANCM_LINEAR);

    FrameworkX::Font* headerFont = mHeader->mFont;
    const int headerWidth = headerFont ? headerFont->StringWidth(mHeader->mText) : 0;
    const int headerHeight = headerFont ? headerFont->GetHeight() : 0;
    mHeader->Resize(x + mHeaderMargins.mLeft +
                        (kBoxWidth - mHeaderMargins.mLeft - mHeaderMargins.mRight - headerWidth) /
                            2,
                    y + mHeaderMargins.mTop + (mHeaderMargins.mBottom - headerHeight) / 2,
                    headerWidth, headerHeight);

    FrameworkX::Image* buttonImage = mDoneButton->mComponentImage;
    const int buttonWidth = buttonImage->GetCelWidth() + 12;
    const int buttonHeight = buttonImage->GetCelHeight();
    mDoneButton->Resize(
        x + mBodyMargins.mLeft +
            (kBoxWidth - mBodyMargins.mLeft - buttonWidth - mBodyMargins.mRight) / 2,
        y + kBoxHeight - mBodyMargins.mBottom - buttonHeight, buttonWidth, buttonHeight);
    mTextArea.mHeight -= kAreaAboveButton + buttonHeight;

    mEntries.clear();
    mTotalHeight =
        BuildCreditsEntries(mServices, mTextArea, mServices.CreditsColor(kHeaderColorEntry),
                            mServices.CreditsColor(kTextColorEntry), mEntries);
    mScroll.SetCurrent(float(mTextArea.mY + mTextArea.mHeight + kStartBelow));
}

// From `from` until the whole list is above the text area. The time follows
// the number of lines; an empty list still takes one update, as a change
// needs a time.
void VuCreditsWidget::StartScroll(float from)
{
    const int time = std::max(1, int(mEntries.size()) * kScrollUpdatesPerEntry);
    mScroll.SetupChange(from, float(mTextArea.mY - mTotalHeight), time, XE_ANCM_LINEAR);
}

void VuCreditsWidget::Update()
{
    Widget::Update();
    mFrame.Update();
    mBackdropAlpha.Update(1);
    mScroll.Update(1);
    mBandAlpha.Update(1);

    switch (mState)
    {
    case kWaitingForBox:
        if (mFrame.IsOpen())
        {
            mTimer = kRevealStep * int(mControls.size() + 2);
            mState = kRevealing;
        }
        break;
    case kRevealing:
        --mTimer;
        ShowNextControl(mControls, mTimer, kRevealStep, mShown);
        if (mTimer <= 0)
        {
            mState = kScrolling;
            StartScroll(mScroll.GetVal());
            mBandAlpha.SetupChange(0, float(kBandMax), kBandUpdates, XE_ANCM_LINEAR);
        }
        break;
    case kScrolling:
        // The list repeats for as long as the dialog is open.
        if (!mScroll.IsChanging() && float(mTextArea.mY) > mScroll.GetVal())
            StartScroll(float(mTextArea.mY + mTextArea.mHeight + kStartBelow));
        StartCreditsFades(mEntries, mScroll.GetVal(), mTextArea);
        break;
    case kHiding:
        --mTimer;
        HideLastControl(mControls, mTimer, kRevealStep, mShown);
        if (mTimer <= 0)
        {
            mState = kClosing;
            mFrame.StartClose(kCloseUpdates);
            mBackdropAlpha.SetupChange(mBackdropAlpha.GetVal(), 0, kBackdropOutUpdates,
                                       XE_ANCM_LINEAR);
        }
        break;
    case kClosing:
        if (mFrame.IsClosed())
            mState = kLeaving;
        break;
    case kLeaving:
        mState = kRemoved;
        if (mParent)
            mParent->RemoveChild(this);
        // Last: the application may delete us once the update step is over.
        mServices.CreditsDeferDelete(this);
        break;
    default:
        break;
    }
}

void VuCreditsWidget::UpdateF(float dt)
{
    mFrame.Move(dt);
    mBackdropAlpha.Change(dt);
    mScroll.Change(dt);
    mBandAlpha.Change(dt);
    for (MvCreditsEntry& entry : mEntries)
        entry.Update(dt);
    Invalidate();
}

void VuCreditsWidget::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    if (!mBackdropInCopy)
        DrawBackdrop(g);
    g->ClipRect(mTextArea.mX, mTextArea.mY, mTextArea.mWidth, mTextArea.mHeight);
    for (const MvCreditsEntry& entry : mEntries)
        entry.Draw(0, mScroll.GetVal(), g);
}

// While it scrolls with nothing but the list moving, the box and the band
// stand still too: they go into the copy beneath with the dark fill.
bool VuCreditsWidget::BackdropSteady() const
{
    return mState == kScrolling && !mBackdropAlpha.IsChanging() && !mBandAlpha.IsChanging() &&
           mFrame.IsStill();
}

void VuCreditsWidget::DrawBackdrop(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope backdrop(g);
    g->SetColor(Color(0, 0, 0, ClampAlpha(mBackdropAlpha.GetVal())));
    g->FillRect(0, 0, mWidth, mHeight);
    {
        // The frame leaves its fade's colourising on; the lines must not
        // inherit it.
        FrameworkX::GraphicsStateScope frame(g);
        mFrame.Draw(*g);
    }
    if (mState == kScrolling)
    {
        g->SetColor(Color::Black);
        g->DrawRect(mTextArea);
    }
    Color band = mServices.CreditsColor(kBandColorEntry);
    band.mAlpha = ClampAlpha(mBandAlpha.GetVal());
    g->SetColor(band);
    g->FillRect(mTextArea);
}

void VuCreditsWidget::ButtonClicked(int id)
{
    mServices.CreditsPlaySfx("MvSFX_ButtonClicked");
    // Once hiding, a second click on Done (still shown for a few updates)
    // must not start the closing over.
    if (id == kDoneId && mState < kHiding)
        StartDone();
}

// The list keeps scrolling while the dialog closes.
void VuCreditsWidget::StartDone()
{
    for (MvCreditsEntry& entry : mEntries)
        if (entry.mAlpha.GetVal() > 0)
            entry.StartFade(int(entry.mAlpha.GetVal()), 0, kLinesOutUpdates);
    mBandAlpha.SetupChange(mBandAlpha.GetVal(), 0, kBandUpdates, XE_ANCM_LINEAR);
    mState = kHiding;
    mTimer = kRevealStep * int(mControls.size() + 2);
}
