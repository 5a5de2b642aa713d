/*
 * Shows the options panel as an animated dialog box over a darkened backdrop. The constructor
 * builds every control hidden and disabled. Open places the box frame, starts the backdrop fade-in
 * and calls Layout. Update then drives the states: waiting for the box, revealing the controls one
 * by one, open, hiding, waiting for the box to close, and leaving. Volumes, cursors and hints
 * apply as soon as they change, while windowed and 3D modes apply only at Done. Leave saves the
 * settings, removes the panel, unpauses the level and may flag an exit from it. mControls is
 * indexed by control ids, so the order of creation is fixed.
 */
#include "screens/vu_options_widget.h"

#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_d3d_tester.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_level_dialogs.h"
#include "level/xe_level_host.h"
#include "level/xe_level_play_data.h"
#include "scripting/xe_script_app.h"
#include "screens/vu_credits_widget.h"
#include "screens/vu_slider.h"
#include "screens/vu_text_widget.h"
#include "widgets/xe_checkbox.h"
#include "widgets/xe_dialog.h"
#include "widgets/xe_dialog_button.h"
#include "widgets/xe_image_wrap.h"

#include <algorithm>
#include <memory>

using FrameworkX::Checkbox;
using FrameworkX::DialogButton;
using FrameworkX::Widget;

namespace
{

// Font and image resource ids, looked up through XeGetFont and XeGetImage.
const char* const kHeaderFont = "MV_FONT_DLG_HEADER";
const char* const kLabelFont = "MV_FONT_OPTIONS_TXT";
const char* const kButtonFont = "MV_FONT_DLG_BUTTON";
const char* const kSliderTrack = "MV_IMG_INTF_SLIDER_BAR";
const char* const kSliderThumb = "MV_IMG_INTF_SLIDER_BUTTON";
const char* const kCheckBoxImage = "MV_IMG_INTF_CHECK_BOX";
const char* const kButtonImage = "MV_IMG_INTF_DIALOG_BUTTON";

// LayoutRelative: the reference's size, placed left of it or below it.
constexpr int kSameSize = 0x1 | 0x2;
// Flags OR-ed into the LayoutRelative calls in Layout.
constexpr int kLeftOf = 0x800;
constexpr int kTopsAligned = 0x4000;
constexpr int kLeftsAligned = 0x1000;
constexpr int kBelow = 0x200;

// Rows of labels and check boxes.
constexpr int kSliderLabelDx = 6;
// Pixel offsets used by Layout between the sliders, the check boxes and their labels.
constexpr int kSfxLabelDy = 10;
constexpr int kMusicLabelDy = 7;
constexpr int kMusicRowDy = 44;
constexpr int kWindowedRowDy = 43;
constexpr int kWindowedLabelGap = 12;
constexpr int kRowGap = 17;
constexpr int kBoxDx = 2;
constexpr int kButtonGap = 16;
// The note beside a check box that cannot be ticked.
constexpr int kNoteGap = 12;
// The buttons' half of the box, each side of its centre line.
constexpr int kButtonHalf = 252;

// Palette entries.
constexpr unsigned kTextColor = 2;
// Entries looked up through the data manager's GetColor.
constexpr unsigned kSfxLabelColor = 5;
constexpr unsigned kButtonLabelColor = 6;
constexpr unsigned kButtonHoverColor = 7;

// The hardware test (run now or read from its cache) found no usable 3D:
// ticking the box would only fall back to software drawing on Done.
bool No3DFound(FrameworkX::LumoAppBase& app)
{
    // True only when 3D is off and the hardware test recorded a failure reason. A missing
    // interface or tester gives false, and the 3D box is then left usable.
    return !app.Is3DActive() && app.mDDInterface && app.mDDInterface->mD3DTester &&
           !app.mDDInterface->mD3DTester->mFailureReason.empty();
}

} // namespace

VuOptionsWidget::VuOptionsWidget(XeLevelHost* gobj, XeLevelPlayData* level, bool inLevel)
    : mGobj(gobj), mPdata(level), mInLevel(inLevel), mApp(gobj->LevelApp())
{
    // The backdrop stays clear until Open starts its fade.
    mBackdropAlpha.Reset();
    mHeaderMargins = {66, 29, 66, 36};
    mBodyMargins = {39, 90, 39, 40};
    mFrame.Init();
    // Overlays queued below a dialog are drawn before it.
    mPriority = 1;
    try
    {
        CreateControls();
    }
    catch (...)
    {
        // A missing picture or font: the controls made so far are ours to free.
        RemoveAllChildren(true, false);
        // Rethrows after the cleanup, so the caller still sees the original error.
        throw;
    }
}

VuOptionsWidget::~VuOptionsWidget()
{
    // Closes the exit yes/no dialog this panel listens to before the children are released.
    CloseListenedDialogs(mApp, this, {kExitDialogId});
    RemoveAllChildren(true, false);
    // Its pointers referred to the children just released.
    mControls.clear();
}

void VuOptionsWidget::CreateControls()
{
    FrameworkX::LumoAppBase& app = mGobj->LevelApp();
    MvDataManager& data = mGobj->LevelData();

    // Each helper adds its control as a child first and then appends it to mControls. A control's
    // index is therefore its place in the calls below.
    auto addText = [&](const std::string& textId, const char* fontId, unsigned color)
    {
        auto* text = new VuTextWidget(data.GetColor(color), 0, 0, fontId, data.GetString(textId));
        AddChild(text);
        mControls.push_back(text);
        // Sized to exactly the text's width and the font's height.
        text->Resize(0, 0, text->mFont->StringWidth(text->mText), text->mFont->GetHeight());
    };
    auto addSlider = [&](int id, double value)
    {
        auto* slider = new VuSlider(XeGetImage(kSliderTrack), XeGetImage(kSliderThumb), id, this);
        AddChild(slider);
        mControls.push_back(slider);
        slider->SetValue(value);
    };
    auto addBox = [&](int id, bool checked)
    {
        FrameworkX::Image* image = XeGetImage(kCheckBoxImage);
        auto* box = new Checkbox(image, image, id, this);
        AddChild(box);
        mControls.push_back(box);
        // Cel 0 is the unchecked picture and cel 1 the checked one.
        box->mUncheckedCel = image->GetCelRect(0);
        box->mCheckedCel = image->GetCelRect(1);
        box->mChecked = checked;
        box->Resize(0, 0, image->GetCelWidth(), image->GetCelHeight());
    };
    auto addButton = [&](int id, const std::string& labelId)
    {
        FrameworkX::Image* image = XeGetImage(kButtonImage);
        FrameworkX::Font* font = XeGetFont(kButtonFont);
        auto* button = new DialogButton(image, id, this);
        AddChild(button);
        mControls.push_back(button);
        button->SetFont(font);
        button->mLabel = data.GetString(labelId);
        button->SetColorAt(FrameworkX::ButtonWidget::COLOR_LABEL, data.GetColor(kButtonLabelColor));
        button->SetColorAt(FrameworkX::ButtonWidget::COLOR_LABEL_HILITE,
                           data.GetColor(kButtonHoverColor));
        // The normal, hover and pressed looks come from cels 0, 1 and 2.
        button->mNormalCel = image->GetCelRect(0);
        button->mOverCel = image->GetCelRect(1);
        button->mDownCel = image->GetCelRect(2);
        button->Resize(0, 0, image->GetCelWidth(), image->GetCelHeight());
    };

    // The call order must match the control ids used as indexes. Layout also needs each check box
    // to follow its own label, with the box above two places back.
    addText("MV_INTF_OPTIONS", kHeaderFont, kTextColor);
    addText("MV_INTF_SFXVOL", kLabelFont, kSfxLabelColor);
    addSlider(kSfxSlider, app.GetEffectsLevel());
    addText("MV_INTF_MUSVOL", kLabelFont, kTextColor);
    addSlider(kMusicSlider, app.GetMusicLevel());
    addText("MV_INTF_WINMODE", kLabelFont, kTextColor);
    addBox(kWindowedBox, app.mIsWindowed);
    addText("MV_INTF_3DMODE", kLabelFont, kTextColor);
    addBox(k3DBox, app.Is3DActive());
    addText("MV_INTF_HARDCUR", kLabelFont, kTextColor);
    addBox(kCursorBox, app.mCustomCursors);
    addText("MV_INTF_HINTS", kLabelFont, kTextColor);
    addBox(kHintsBox, GetCurrentProfileDataBool(mGobj->LevelProfiles(), "ShowHints"));
    // The same button is Exit inside a level and Credits on the menu.
    addButton(kSecondButton, mInLevel ? "MV_INTF_EXIT" : "MV_INTF_CREDITS");
    addButton(kDoneButton, "MV_INTF_DONE");

    // All controls wait hidden and disabled until the reveal state shows them.
    for (Widget* control : mControls)
    {
        control->SetDisabled(true);
        control->SetVisible(false);
    }

    // The note is not put into mControls, so the reveal and hide never touch it. Keep3DBoxState
    // ties the note to the 3D box instead.
    if (No3DFound(app))
    {
        // Beside the box, which stays disabled: why it cannot be ticked.
        m3DUnavailable = true;
        auto* note = new VuTextWidget(data.GetColor(kTextColor), 0, 0, kLabelFont,
                                      data.GetString("MV_INTF_3DMODE_NONE"));
        AddChild(note);
        note->Resize(0, 0, note->mFont->StringWidth(note->mText), note->mFont->GetHeight());
        mNo3DNote = note;
        mNo3DNote->SetDisabled(true);
        mNo3DNote->SetVisible(false);
    }
}

void VuOptionsWidget::Keep3DBoxState()
{
    if (!m3DUnavailable)
        return;
    // Whatever the reveal or hide just did, the box stays disabled, and the note shows only while
    // the box is visible.
    mControls[k3DBox]->SetDisabled(true);
    mNo3DNote->SetVisible(mControls[k3DBox]->mVisible);
}

void VuOptionsWidget::Open()
{
    mState = kWaitingForBox;
    mShown = 0;
    XeImageWrap box(kBoxImage); // throws for a missing box picture

    // Centres the box in the widget, so Resize must already have given the widget its size. With a
    // widget 200 pixels wider than the box, x = 100.
    const int x = (mWidth - kBoxWidth) / 2;
    const int y = (mHeight - kBoxHeight) / 2;
    mFrame.Setup(x, y, kBoxWidth, kBoxHeight, kBoxStartWidth, kBoxStartHeight, kBoxImage);
    // Update waits for the frame's IsOpen before revealing anything.
    mFrame.StartOpen();

    mBackdropAlpha.SetChangeMode(XE_ANCM_LINEAR);
    mBackdropAlpha.SetValues(0, float(kBackdropMax));
    // Update steps the backdrop by 1 each fixed update, so it reaches kBackdropMax after
    // kBackdropInUpdates updates.
    mBackdropAlpha.StartChange(kBackdropInUpdates);

    Layout();
}

void VuOptionsWidget::Layout()
{
    const int boxX = (mWidth - kBoxWidth) / 2;
    const int boxY = (mHeight - kBoxHeight) / 2;

    auto* header = static_cast<VuTextWidget*>(mControls[kHeader]);
    const int tw = header->mFont->StringWidth(header->mText);
    const int th = header->mFont->GetHeight();
    // Centres the header within the header band. With margins 66/29/66/36 and a text 30 pixels
    // high, y = boxY + 29 + (36 − 30) / 2 = boxY + 32.
    header->Resize(boxX + mHeaderMargins.mLeft +
                       (kBoxWidth - mHeaderMargins.mLeft - mHeaderMargins.mRight - tw) / 2,
                   boxY + mHeaderMargins.mTop + (mHeaderMargins.mBottom - th) / 2, tw, th);

    auto* sfx = static_cast<VuSlider*>(mControls[kSfxSlider]);
    // A slider without a track picture is laid out at zero size.
    const int trackW = sfx->mTrackImage ? sfx->mTrackImage->GetCelWidth() : 0;
    const int trackH = sfx->mTrackImage ? sfx->mTrackImage->GetCelHeight() : 0;
    // The slider column ends at the body's right margin: boxX + kBoxWidth − 39 − track width.
    const int column = boxX + kBoxWidth - mBodyMargins.mRight - trackW;
    sfx->Resize(column, boxY + mBodyMargins.mTop, trackW, trackH);
    // The label takes the slider's size and sits left of it with aligned tops, shifted by the
    // given offsets.
    FrameworkX::LayoutRelative(sfx, mControls[kSfxLabel], kSameSize | kLeftOf | kTopsAligned,
                               kSliderLabelDx, kSfxLabelDy);

    Widget* music = mControls[kMusicSlider];
    music->Resize(column, boxY + mBodyMargins.mTop + kMusicRowDy, trackW, trackH);
    FrameworkX::LayoutRelative(music, mControls[kMusicLabel], kSameSize | kLeftOf | kTopsAligned,
                               kSliderLabelDx, kMusicLabelDy);

    // The windowed box sits kBoxDx right of the slider column and kWindowedRowDy below the music
    // slider's top.
    mControls[kWindowedBox]->Move(column + kBoxDx, music->mY + kWindowedRowDy);
    FrameworkX::LayoutRelative(mControls[kMusicLabel], mControls[kWindowedLabel],
                               kSameSize | kLeftsAligned | kBelow, 0, kWindowedLabelGap);
    // Visits the 3D, cursor and hints boxes. Each goes kRowGap below the box two places back, and
    // its label goes below the label three places back.
    for (int box = k3DBox; box <= kHintsBox; box += 2)
    {
        Widget* above = mControls[box - 2];
        mControls[box]->Move(column + kBoxDx, above->mY + above->mHeight + kRowGap);
        FrameworkX::LayoutRelative(mControls[box - 3], mControls[box - 1],
                                   kSameSize | kLeftsAligned | kBelow, 0, kRowGap);
    }
    if (mNo3DNote)
    {
        Widget* box = mControls[k3DBox];
        // Sits kNoteGap right of the 3D box, centred on it vertically.
        mNo3DNote->Move(box->mX + box->mWidth + kNoteGap,
                        box->mY + (box->mHeight - mNo3DNote->mHeight) / 2);
    }

    auto* first = static_cast<DialogButton*>(mControls[kSecondButton]);
    const int labelW = first->mFont ? first->mFont->StringWidth(first->mLabel) : 0;
    // The width is the larger of the label and the picture, plus a third of the picture, plus 8. A
    // 120-pixel picture with a 150-pixel label gives 150 + 40 + 8 = 198.
    const int w = std::max(labelW, first->mWidth) + first->mWidth / 3 + 8;
    const int h = first->mHeight;
    // Its right edge 8 pixels left of the box's centre line.
    const int bx = boxX + mBodyMargins.mLeft +
                   (2 * (kButtonHalf - w) - mBodyMargins.mLeft - mBodyMargins.mRight) / 2;
    // The buttons' bottom rests on the body's bottom margin.
    const int by = boxY + kBoxHeight - mBodyMargins.mBottom - h;
    first->Resize(bx, by, w, h);
    // Done takes the same size and sits kButtonGap to the right.
    mControls[kDoneButton]->Resize(bx + w + kButtonGap, by, w, h);
}

void VuOptionsWidget::Update()
{
    Widget::Update();
    // The frame and the backdrop step before the switch, so the states read this update's frame.
    mFrame.Update();
    mBackdropAlpha.Update(1);

    switch (mState)
    {
    case kWaitingForBox:
        if (mFrame.IsOpen())
        {
            mTimer = kRevealUpdates;
            mState = kRevealing;
        }
        break;
    case kRevealing:
        --mTimer;
        ShowNextControl(mControls, mTimer, kRevealStep, mShown);
        Keep3DBoxState();
        // Ends on the first update the timer reaches 0 or less.
        if (mTimer <= 0)
            mState = kOpen;
        break;
    case kHiding:
        --mTimer;
        HideLastControl(mControls, mTimer, kRevealStep, mShown);
        Keep3DBoxState();
        if (mTimer <= 0)
        {
            mState = kWaitingForClose;
            // Once everything is hidden, the box closes and the backdrop decelerates from its
            // current value to 0.
            mFrame.StartClose(kBoxCloseUpdates);
            mBackdropAlpha.SetupChange(mBackdropAlpha.GetVal(), 0, kBackdropOutUpdates,
                                       XE_ANCM_DECCEL);
        }
        break;
    case kWaitingForClose:
        // Leave runs on the update after the box reports closed.
        if (mFrame.IsClosed())
            mState = kLeaving;
        break;
    case kLeaving:
        Leave();
        break;
    default: // built, open, removed
        break;
    }
}

void VuOptionsWidget::Leave()
{
    // Set first, so any later Update falls into the default branch and does nothing.
    mState = kRemoved;
    // The level and the exit choice are read before the panel removes itself and hands itself over
    // for deletion.
    XeLevelPlayData* level = mInLevel ? mPdata : nullptr;
    const bool leaveLevel = mExitChosen;
    mApp.SaveRegistrySettingsNow();
    // Profiles are saved only when the hints box actually stored a value.
    if (mHintsChanged)
        mGobj->SaveAllProfiles();
    if (mParent)
        mParent->RemoveChild(this);
    mApp.DeferWidgetDelete(this);
    // The menu's panel stops here, because there is no level to resume.
    if (!level)
        return;
    level->UnpauseLevel();
    if (leaveLevel)
    {
        // As the level's own exit to the menu with a save.
        level->mPstate.mLevelDone = true;
        level->mPstate.mPlayerExit = true;
        level->mPstate.mSaveOnExit = true;
    }
}

void VuOptionsWidget::UpdateF(float frac)
{
    // The backdrop and the box move every drawn frame, and the widget is redrawn each time.
    mBackdropAlpha.Change(frac);
    mFrame.Move(frac);
    Invalidate();
}

void VuOptionsWidget::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    if (!mBackdropInCopy)
        DrawBackdrop(g);
}

bool VuOptionsWidget::BackdropSteady() const
{
    // True only while the panel is open with neither the backdrop nor the box moving.
    return mState == kOpen && !mBackdropAlpha.IsChanging() && mFrame.IsStill();
}

void VuOptionsWidget::DrawBackdrop(FrameworkX::Graphics* g)
{
    {
        FrameworkX::GraphicsStateScope backdrop(g);
        int alpha = int(mBackdropAlpha.GetVal());
        // Keeps the fill's alpha within 0..255.
        alpha = std::clamp(alpha, 0, 255);
        g->SetColor(FrameworkX::Color(0, 0, 0, alpha));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    // The box too, which stands still while the dialog is open.
    FrameworkX::GraphicsStateScope frame(g);
    mFrame.Draw(*g);
}

void VuOptionsWidget::StartHiding()
{
    mState = kHiding;
    // Hiding takes as many updates as revealing. The controls are disabled at once, so no further
    // clicks reach them.
    mTimer = kRevealUpdates;
    DisableControls(mControls);
}

void VuOptionsWidget::PlaySound(const char* id)
{
    mGobj->LevelApp().PlaySoundById(XeGetSound(id));
}

void VuOptionsWidget::ButtonClicked(int id)
{
    PlaySound(kClickSound);
    FrameworkX::LumoAppBase& app = mGobj->LevelApp();
    if (id == kDoneButton)
    {
        // Windowed and 3D modes are read from the boxes only here, and ChangeScreenMode is called
        // even when neither changed.
        const bool windowed = static_cast<Checkbox*>(mControls[kWindowedBox])->IsChecked();
        const bool use3D = static_cast<Checkbox*>(mControls[k3DBox])->IsChecked();
        const bool windowedChanged = app.mIsWindowed != windowed;
        const bool changed3D = app.Is3DActive() != use3D;
        app.ChangeScreenMode(windowed, use3D, false);
        StartHiding();
        // A rebuilt display: the panel goes at once, without its animations.
        if (windowedChanged || changed3D)
            mState = kLeaving;
    }
    else if (id == kSecondButton && mInLevel)
    {
        MvDataManager& data = mGobj->LevelData();
        // This panel listens to the dialog, and the answer arrives in DialogButtonClicked.
        MakeYesNoDlg(*mGobj, data.GetString("MV_INTF_ARESURE"), data.GetString("MV_INTF_QUIT_GAME"),
                     kExitDialogId, this);
    }
    else if (id == kSecondButton)
    {
        // Over the controls; the panel stays open beneath it.
        // Held until it is a child, so a missing box picture frees it.
        auto credits = std::make_unique<VuCreditsWidget>(mGobj);
        credits->Resize(0, 0, mWidth, mHeight);
        credits->Layout();
        AddChild(credits.release());
    }
}

void VuOptionsWidget::DialogButtonClicked(int dialogId, int buttonId)
{
    PlaySound(kClickSound);
    if (dialogId != kExitDialogId)
        return;
    mGobj->LevelApp().CloseDialogById(kExitDialogId);
    // Any button other than No counts as a yes. The choice then takes effect in Leave, after the
    // panel has hidden.
    if (buttonId != FrameworkX::Dialog::ID_NO)
    {
        mExitChosen = true;
        StartHiding();
    }
}

void VuOptionsWidget::CheckboxToggled(int id, bool checked)
{
    PlaySound(kCheckSound);
    FrameworkX::LumoAppBase& app = mGobj->LevelApp();
    switch (id)
    {
    case kWindowedBox:
        // Under forced fullscreen the tick is undone at once and a message explains why.
        if (checked && app.mForcedFullscreen)
        {
            static_cast<Checkbox*>(mControls[kWindowedBox])->SetChecked(false, false);
            app.OpenDialog(kMessageDialogId, true, "Windowed Mode Unavailable",
                           "Your computer is not able to run the game in windowed mode", "OK",
                           FrameworkX::Dialog::BUTTONS_FOOTER);
        }
        break;
    case kCursorBox:
        app.UseCustomCursors(checked);
        break;
    case kHintsBox:
        // Without a current profile, nothing is stored and no save is flagged.
        if (TiXmlDocument* profile = mGobj->LevelProfiles().get_current_profile())
        {
            XeXmlData::set_int(*profile, "ShowHints", checked ? 1 : 0);
            mHintsChanged = true;
        }
        break;
    default: // 3D waits for Done
        break;
    }
}

void VuOptionsWidget::SliderValueChanged(int id, double value)
{
    FrameworkX::LumoAppBase& app = mGobj->LevelApp();
    if (id == kSfxSlider)
    {
        // The effects volume applies at once. The music volume below applies at once too, but
        // without a test sound.
        app.SetEffectsLevel(value);
        // The report that comes with the release: the player hears the level.
        if (!static_cast<VuSlider*>(mControls[kSfxSlider])->mDragging)
            PlaySound(kVolumeTestSound);
    }
    else if (id == kMusicSlider)
        app.SetMusicLevel(value);
}
