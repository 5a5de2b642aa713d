/*
 * Builds the engine's styled dialogs on the framework Dialog: a three-way question box with one to
 * three buttons, and an entry box with a text field and OK and Cancel. Both take colours, strings
 * and the screen size from an XeDialogHost and draw a nine-slice box from the component image.
 * Both darken the screen behind them with an XeDialogBackdrop, which fades in over updates once
 * started. The buttons and field they create themselves are deleted by them. The three-way box
 * places its own buttons in Resize and reports clicks by storing mResult and telling the listener.
 */
#include "widgets/xe_engine_dialogs.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_nine_slice.h"
#include "widgets/xe_edit_widget.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>

using FrameworkX::Color;
using FrameworkX::DialogButton;
using FrameworkX::Font;
using FrameworkX::Graphics;
using FrameworkX::Image;
using FrameworkX::Margins;
using FrameworkX::Rect;

namespace
{

// The box's middle column is this wide whatever the picture's size.
constexpr int kBoxMiddleWidth = 20;
// The backdrop's final opacity once its fade ends.
constexpr int kBackdropAlpha = 160;
const Margins kContentInsets{39, 29, 39, 44};

// Palette entries.
constexpr int kPaletteBody = 2;
constexpr int kPaletteHeader = 5;
constexpr int kPaletteButtonLabel = 6;
constexpr int kPaletteButtonHover = 7;
constexpr int kPaletteFieldBkg = 14;
constexpr int kPaletteFieldHilite = 15;
constexpr int kPaletteFieldOutline = 16;
constexpr int kPaletteFieldText = 17;
constexpr int kPaletteFieldHiliteText = 18;

int CelWidth(const Image* image)
{
    // A null image measures 0, so the layouts fall back to label sizes.
    return image ? image->GetCelWidth() : 0;
}

int CelHeight(const Image* image)
{
    return image ? image->GetCelHeight() : 0;
}

void UseButtonCels(DialogButton& button, Image* image)
{
    if (!image)
        return;
    // Cels 0, 1 and 2 of the button image serve as the normal, hover and pressed looks.
    button.mNormalCel = image->GetCelRect(0);
    button.mOverCel = image->GetCelRect(1);
    button.mDownCel = image->GetCelRect(2);
}

void DrawBox(Graphics* g, Image* image, const Rect& dest)
{
    // Only cel 0 is stretched into the box; without an image nothing is drawn.
    if (image)
        FrameworkX::DrawNineSliceBox(kBoxMiddleWidth, dest, g, image->GetCelRect(0), image);
}

int LabelWidth(const DialogButton* button)
{
    return button && button->mFont ? button->mFont->StringWidth(button->mLabel) : 0;
}

// The dialog owns these children even when something has already taken them
// out of its tree (a recursive clear of the screen does).
void DeleteOwnedChild(FrameworkX::Widget* owner, FrameworkX::Widget* child)
{
    if (!child)
        return;
    if (child->mParent == owner)
        owner->RemoveChild(child);
    // Deleted whether or not it was still attached.
    delete child;
}

} // namespace

// --- Backdrop ---------------------------------------------------------------------------------

void XeDialogBackdrop::Start(int updates)
{
    mOn = true;
    mAlpha.SetChangeMode(XE_ANCM_LINEAR);
    // Fades the alpha linearly from 0 up to kBackdropAlpha.
    mAlpha.SetValues(0, kBackdropAlpha);
    // A change needs at least one update; callers may ask for none.
    mAlpha.StartChange(std::max(updates, 1));
}

void XeDialogBackdrop::Update()
{
    if (mOn)
        mAlpha.Update(1.0f);
}

void XeDialogBackdrop::UpdateF(float factor)
{
    if (mOn)
        mAlpha.Change(factor);
}

int XeDialogBackdrop::Alpha() const
{
    return std::clamp(static_cast<int>(mAlpha.GetVal()), 0, 255);
}

void XeDialogBackdrop::Draw(Graphics* g, FrameworkX::Widget& dialog, XeDialogHost* host)
{
    // While mInCopy is set, one draw is skipped and the flag clears itself, so the next draw shows
    // the backdrop again.
    if (mInCopy)
    {
        mInCopy = false;
        return;
    }
    if (!mOn || !host)
        return;
    g->PushState();
    g->SetColor(Color(0, 0, 0, Alpha()));
    // The origin is moved back by the dialog's position, so the fill covers the whole host screen
    // rather than just the dialog.
    g->FillRect(-dialog.mX, -dialog.mY, host->DialogScreenWidth(), host->DialogScreenHeight());
    g->PopState();
}

// --- Three-way dialog -------------------------------------------------------------------------

XeThreeWayDialog::XeThreeWayDialog(Image* componentImage, Image* buttonImage, Font* titleFont,
                                   Font* bodyFont, Font* buttonFont, XeDialogHost* app,
                                   int dialogId, const std::string& header,
                                   const std::string& lines, int buttonKind)
    : Dialog(componentImage, buttonImage, dialogId, true, header, lines, "", 0), mApp(app),
      mButtonKind(buttonKind)
{
    mContentInsets = kContentInsets;
    // The cel height of the button image, or 0 without an image.
    mButtonHeight = CelHeight(buttonImage);
    mTextJustify = -1;
    mLineSpacingOffset = 2;
    // Sets a framework-wide global, which stays set after this dialog is gone.
    FrameworkX::gWidgetColorTags = true;
    UseTitleFont(titleFont);
    UseBodyFont(bodyFont);
    UseButtonFont(buttonFont);
    if (titleFont)
        mSpaceAfterHeader = 82 - titleFont->GetHeight() + titleFont->GetAscentPadding();

    SetColorAt(COLOR_LINES, mApp->DialogPaletteColor(kPaletteBody));
    SetColorAt(COLOR_HEADER, mApp->DialogPaletteColor(kPaletteHeader));

    static const char* const kLabelKeys[3] = {"MV_INTF_YES", "MV_INTF_NO", "MV_INTF_CANCEL"};
    // KIND_TWO gives two buttons, KIND_THREE three, and any other kind one.
    const int count = buttonKind == KIND_TWO ? 2 : buttonKind == KIND_THREE ? 3 : 1;
    for (int i = 0; i < count; ++i)
    {
        // Ids count up from ID_YES, so the second equals ID_NO and the third is one past it.
        // Labels come from host strings in yes, no, cancel order.
        auto* button = new DialogButton(buttonImage, ID_YES + i, this);
        if (buttonFont)
            button->SetFont(buttonFont);
        UseButtonCels(*button, buttonImage);
        button->SetColorAt(FrameworkX::ButtonWidget::COLOR_LABEL,
                           mApp->DialogPaletteColor(kPaletteButtonLabel));
        button->SetColorAt(FrameworkX::ButtonWidget::COLOR_LABEL_HILITE,
                           mApp->DialogPaletteColor(kPaletteButtonHover));
        button->mLabel = mApp->DialogString(kLabelKeys[i]);
        mButtons[i] = button;
        AddChild(button);
    }
}

XeThreeWayDialog::~XeThreeWayDialog()
{
    for (DialogButton* button : mButtons)
        DeleteOwnedChild(this, button);
}

void XeThreeWayDialog::SetButtonLabels(const std::string& yes, const std::string& no,
                                       const std::string& cancel)
{
    const std::string* labels[3] = {&yes, &no, &cancel};
    // An empty label keeps the current one, and missing buttons are ignored.
    for (int i = 0; i < 3; ++i)
        if (mButtons[i] && !labels[i]->empty())
            mButtons[i]->mLabel = *labels[i];
}

void XeThreeWayDialog::Update()
{
    Dialog::Update();
    // The backdrop fade advances with the dialog's own updates; UpdateF does the same with the
    // scale factor.
    mBackdrop.Update();
}

void XeThreeWayDialog::UpdateF(float scaleFactor)
{
    Dialog::UpdateF(scaleFactor);
    mBackdrop.UpdateF(scaleFactor);
}

void XeThreeWayDialog::Draw(Graphics* g)
{
    const Margins& b = mBackgroundInsets;
    const Margins& c = mContentInsets;
    g->PushState();
    // Drawn first, so the darkening lies under the box.
    mBackdrop.Draw(g, *this, mApp);
    EnsureFonts();

    // The box fills the bounds minus the background insets.
    DrawBox(g, mComponentImage,
            Rect(b.mLeft, b.mTop, mWidth - b.mLeft - b.mRight, mHeight - b.mTop - b.mBottom));

    int y = c.mTop + b.mTop;
    if (!mHeader.empty())
    {
        g->SetFont(mHeaderFont);
        g->SetColor(GetColorAt(COLOR_HEADER));
        // The header baseline sits ascent minus padding below the content top; y then moves down
        // by the same amount plus mSpaceAfterHeader.
        DrawCenteredLine(g, y - mHeaderFont->GetAscentPadding() + mHeaderFont->GetAscent(),
                         mHeader);
        y = y + mHeaderFont->GetAscent() + mSpaceAfterHeader - mHeaderFont->GetAscentPadding();
    }

    g->SetFont(mLinesFont);
    g->SetColor(GetColorAt(COLOR_LINES));
    // The body wraps across the width inside both sets of insets and returns the height it used,
    // which places the footer.
    const int used = DrawTextWrapped(
        g, Rect(c.mLeft + b.mLeft, y, mWidth - c.mRight - b.mLeft - c.mLeft - b.mRight, 0), mLines,
        mLinesFont->GetLineSpacing() + mLineSpacingOffset, mTextJustify);

    if (!mFooter.empty())
    {
        g->SetFont(mHeaderFont);
        g->SetColor(GetColorAt(COLOR_FOOTER));
        // The footer sits one header line plus 8 pixels below the body.
        DrawCenteredLine(g, y + used + mHeaderFont->GetLineSpacing() + 8, mFooter);
    }
    g->PopState();
}

int XeThreeWayDialog::MeasureHeight(int width)
{
    // The text wraps across the whole inner width, without the plain
    // dialog's few pixels of slack.
    bool above = false;
    int h = MeasureTextHeight(width, 0, above);
    if (!mFooter.empty())
    {
        // Example: 100 pixels of text, no footer and three 40-pixel buttons give 100 + 8 + 40 + 8
        // + 8 + 40 + 8 = 212.
        h += (above ? 8 : 0) + mHeaderFont->GetLineSpacing();
        above = true;
    }
    if (mButtons[0])
    {
        h += (above ? 8 : 0) + mButtonHeight + 8;
        above = true;
    }
    if (mButtons[2])
        h += 8 + mButtonHeight + 8;
    return h;
}

void XeThreeWayDialog::Resize(int x, int y, int width, int height)
{
    // Calls Widget::Resize directly, which skips Dialog::Resize; this method places the buttons
    // itself.
    Widget::Resize(x, y, width, height);
    DialogButton* first = mButtons[0];
    if (!first)
        return;
    const Margins& c = mContentInsets;
    const int gap = mButtonGap;

    int tw = 0;
    int th = 0;
    for (DialogButton* button : {mButtons[0], mButtons[1]})
    {
        if (!button || button->mLabel.empty() || !button->mFont)
            continue;
        // Each of the first two labels asks for its width plus 18 and its font height plus 6; the
        // third button is sized separately.
        tw = std::max(tw, button->mFont->StringWidth(button->mLabel) + 18);
        th = std::max(th, button->mFont->GetHeight() + 6);
    }
    const int inner = width - c.mRight - c.mLeft;
    int bw = std::max(CelWidth(first->mComponentImage), tw);
    // Example: a width of 400 with side insets of 39 gives an inner width of 322. With gap 8, bw
    // is at least 157, and the first button starts at (322 - 314 - 8) / 2 + 39 = 39.
    bw = std::max(bw, (inner - gap) / 2);
    const int bh = std::max(CelHeight(first->mComponentImage), th);

    if (mButtons[2])
    {
        // With three buttons, the first pair sits a button height plus 6 above the bottom row, and
        // the third button is centred on the bottom row.
        first->Resize((inner - 2 * bw - gap) / 2 + c.mLeft, height - 2 * bh - 6 - c.mBottom, bw,
                      bh);
        if (mButtons[1])
            FrameworkX::LayoutRelative(first, mButtons[1], 0x4403, gap, 0);
        const int cw =
            std::max({bw, LabelWidth(mButtons[2]) + 18, inner / 2, gap + 2 * first->mWidth});
        mButtons[2]->Resize((inner - cw) / 2 + c.mLeft, height - c.mBottom - bh, cw, bh);
    }
    else if (mButtons[1])
    {
        first->Resize((inner - 2 * bw - gap) / 2 + c.mLeft, height - c.mBottom - bh, bw, bh);
        FrameworkX::LayoutRelative(first, mButtons[1], 0x4403, gap, 0);
    }
    else
        first->Resize((inner - bw) / 2 + c.mLeft, height - c.mBottom - bh, bw, bh);
}

void XeThreeWayDialog::ButtonClicked(int id)
{
    // Stored first so that a caller waiting for the answer sees it; the listener then receives the
    // dialog id and the button id.
    mResult = id;
    if (mDialogListener)
        mDialogListener->DialogButtonClicked(mId, id);
}

// --- Entry dialog -----------------------------------------------------------------------------

XeEntryDialog::XeEntryDialog(XeDialogHost* app, Image* componentImage, Image* buttonImage,
                             Font* titleFont, Font* bodyFont, Font* buttonFont, const Color& color1,
                             const Color& color3, const Color& color4, const std::string& header,
                             const std::string& lines, int dialogId,
                             FrameworkX::EditListener* listener)
    : Dialog(componentImage, buttonImage, dialogId, true, header, lines, "", BUTTONS_OK_CANCEL),
      mApp(app)
{
    mContentInsets = kContentInsets;
    mButtonHeight = CelHeight(buttonImage);
    mSpaceAfterHeader = 82;
    FrameworkX::gWidgetColorTags = true;
    UseTitleFont(titleFont);
    UseBodyFont(bodyFont);
    UseButtonFont(buttonFont);

    SetColorAt(COLOR_LINES, color1);
    SetColorAt(COLOR_BUTTON_TEXT, color3);
    SetColorAt(COLOR_BUTTON_TEXT_HILITE, color4);
    SetColorAt(COLOR_HEADER, mApp->DialogPaletteColor(kPaletteHeader));

    // The box listens to its own field unless a listener is given; the field gets id 0.
    mEdit = new FrameworkX::EditWidget(0, listener ? listener : this);
    if (bodyFont)
        mEdit->SetFont(bodyFont);
    mEdit->mMaxChars = kMaxChars;
    AddChild(mEdit);

    // Labels and cels are set only when there is a button image; these buttons come from the base
    // dialog's OK/Cancel mode.
    if (buttonImage)
    {
        mYesButton->mLabel = mApp->DialogString("MV_INTF_OK");
        mNoButton->mLabel = mApp->DialogString("MV_INTF_CANCEL");
        UseButtonCels(*mYesButton, buttonImage);
        UseButtonCels(*mNoButton, buttonImage);
    }
}

XeEntryDialog::~XeEntryDialog()
{
    DeleteOwnedChild(this, mEdit);
}

void XeEntryDialog::LayoutDialog()
{
    EnsureFonts();
    const int fieldColors[5][2] = {
        {FrameworkX::EditWidget::COLOR_BKG, kPaletteFieldBkg},
        {FrameworkX::EditWidget::COLOR_OUTLINE, kPaletteFieldOutline},
        {FrameworkX::EditWidget::COLOR_TEXT, kPaletteFieldText},
        {FrameworkX::EditWidget::COLOR_HILITE, kPaletteFieldHilite},
        {FrameworkX::EditWidget::COLOR_HILITE_TEXT, kPaletteFieldHiliteText},
    };
    // Field colours are taken from the host palette on every layout, replacing the field's
    // defaults.
    for (const auto& entry : fieldColors)
        mEdit->SetColorAt(entry[0], mApp->DialogPaletteColor(entry[1]));

    const Margins& c = mContentInsets;
    // The field starts one body line plus mSpaceAfterHeader below the top.
    const int top = mLinesFont->GetHeight() + mSpaceAfterHeader;
    const int pair =
        mButtonGap +
        2 * (CelWidth(mYesButton ? mYesButton->mComponentImage : nullptr) + mButtonSideInset);
    // Example: gap 8, a button cel of 100 and side inset 0 give a pair width of 208. The width is
    // the content insets plus the larger of that and kFieldWidth, widened further if the header
    // plus kFieldWidth needs more.
    int w = c.mLeft + c.mRight + std::max(pair, kFieldWidth);
    w = std::max(w, mHeaderFont->StringWidth(mHeader) + kFieldWidth);

    // 4 pixels taller than its font, or just 4 with no font.
    const int fieldHeight = (mEdit->mFont ? mEdit->mFont->GetHeight() : 0) + 4;
    mEdit->Resize((w - kFieldWidth) / 2, top, kFieldWidth, fieldHeight);

    const int h = mButtonHeight + fieldHeight + c.mBottom + top + 16;
    // Centres the dialog on the host screen.
    Resize((mApp->DialogScreenWidth() - w) / 2, (mApp->DialogScreenHeight() - h) / 2, w, h);
}

void XeEntryDialog::SetEntryText(const std::string& text)
{
    // A non-empty text is selected whole, and the caret and selection show even before focus
    // arrives; an empty text leaves the field as it is.
    if (!text.empty())
    {
        mEdit->SetText(text, true);
        mEdit->mCaretVisible = true;
        mEdit->mSelectionAlwaysShown = true;
    }
    // Focus goes to the field whenever the host has a widget manager.
    if (FrameworkX::WidgetManager* manager = mApp->DialogWidgetManager())
        manager->SetFocusWidget(mEdit);
}

std::string XeEntryDialog::GetEntryText() const
{
    // The real text, never the password mask.
    return mEdit->mString;
}

void XeEntryDialog::Update()
{
    Dialog::Update();
    mBackdrop.Update();
}

void XeEntryDialog::UpdateF(float scaleFactor)
{
    Dialog::UpdateF(scaleFactor);
    mBackdrop.UpdateF(scaleFactor);
}

void XeEntryDialog::Draw(Graphics* g)
{
    const Margins& b = mBackgroundInsets;
    const Margins& c = mContentInsets;
    g->PushState();
    mBackdrop.Draw(g, *this, mApp);
    EnsureFonts();
    // Unlike the three-way box, the box fills the whole bounds and only the header is drawn here.
    DrawBox(g, mComponentImage, Rect(0, 0, mWidth, mHeight));
    if (!mHeader.empty())
    {
        g->SetFont(mHeaderFont);
        g->SetColor(GetColorAt(COLOR_HEADER));
        DrawCenteredLine(
            g, c.mTop + b.mTop - mHeaderFont->GetAscentPadding() + mHeaderFont->GetAscent(),
            mHeader);
    }
    g->PopState();
}

void XeEntryDialog::EditTextEntered(int, const std::string&)
{
    // As if OK were clicked, without an answer stored.
    if (mDialogListener)
        mDialogListener->DialogButtonClicked(mId, ID_OK);
}
