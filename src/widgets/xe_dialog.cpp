/*
 * Implements Dialog, a draggable panel with a header, wrapped body text and a footer. It owns up
 * to two DialogButtons, with itself as their listener, but adds them to the manager as top-level
 * widgets. Because of that it keeps their position, stacking order, fonts and label colours in
 * step with its own. Resize leads to LayoutButtons, and MeasureHeight works out the height that
 * Draw uses for a given width. ButtonClicked stores the answer in mResult for RunUntilAnswered.
 */
#include "widgets/xe_dialog.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "graphics/xe_sys_font.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>

namespace FrameworkX
{

namespace
{

// Must match the number of rows in kDialogColors and the dialog's colour indices.
constexpr int kColorCount = 7;

// The defaults every dialog starts from. Each dialog loads its own copy, so
// what one dialog changes never reaches another.
const int kDialogColors[kColorCount][3] = {
    {255, 255, 255}, // header
    {255, 255, 0},   // body text
    {255, 255, 255}, // footer
    {255, 255, 255}, // button label
    {255, 255, 255}, // button label while hovered
    {80, 80, 80},    // plain frame fill
    {255, 255, 255}, // plain frame outline
};

// Falls back to the global host while the dialog is not attached.
WidgetAppHost* HostOf(WidgetManager* manager)
{
    return manager ? manager->App() : GetWidgetAppHost();
}

// The index must be below kColorCount.
Color DefaultColor(int index)
{
    return Color(kDialogColors[index][0], kDialogColors[index][1], kDialogColors[index][2]);
}

} // namespace

Dialog::Dialog(Image* componentImage, Image* buttonImage, int id, bool modal,
               const std::string& header, const std::string& lines, const std::string& footer,
               int buttonMode)
    : mDialogListener(GetWidgetAppHost()->GetDialogListener()), mComponentImage(componentImage),
      mHeader(header), mFooter(footer), mLines(lines), mButtonMode(buttonMode),
      mButtonHeight(buttonImage ? buttonImage->GetHeight() : 24), mId(id), mIsModal(modal)
{
    mNoCoverStop = true;
    mTranslucent = true;
    // Overlays of priority 0 are drawn before any dialog.
    mPriority = 1;

    // Any other mode creates no buttons.
    switch (buttonMode)
    {
    case BUTTONS_YES_NO:
    case BUTTONS_OK_CANCEL:
        mYesButton = new DialogButton(buttonImage, ID_YES, this);
        mYesButton->mLabel = buttonMode == BUTTONS_YES_NO ? "YES" : "OK";
        mNoButton = new DialogButton(buttonImage, ID_NO, this);
        mNoButton->mLabel = buttonMode == BUTTONS_YES_NO ? "NO" : "CANCEL";
        break;
    case BUTTONS_FOOTER:
        mYesButton = new DialogButton(buttonImage, ID_YES, this);
        // The footer then becomes this button's label, and Draw skips the footer text.
        mYesButton->mLabel = footer;
        break;
    default:
        break;
    }

    int colors[kColorCount][3];
    std::copy(&kDialogColors[0][0], &kDialogColors[0][0] + kColorCount * 3, &colors[0][0]);
    // Plain buttons have a light face: their labels go black, on this
    // dialog only.
    if (!buttonImage)
        for (int index : {COLOR_BUTTON_TEXT, COLOR_BUTTON_TEXT_HILITE})
            colors[index][0] = colors[index][1] = colors[index][2] = 0;
    // Loads this dialog's own table, which may have the button label colours turned black.
    SetColorsRGB(colors, kColorCount);
}

Dialog::~Dialog()
{
    // Deletes the buttons and fonts it owns.
    delete mYesButton;
    delete mNoButton;
    delete mHeaderFont;
    delete mLinesFont;
}

void Dialog::OnAttachedToManager(WidgetManager* manager)
{
    Widget::OnAttachedToManager(manager);
    // The buttons join the manager only when the dialog does.
    for (DialogButton* button : {mYesButton, mNoButton})
        if (button)
            manager->AddChild(button);
}

void Dialog::OnDetachedFromManager(WidgetManager* manager)
{
    Widget::OnDetachedFromManager(manager);
    for (DialogButton* button : {mYesButton, mNoButton})
        if (button)
            manager->RemoveChild(button);
}

void Dialog::Update()
{
    Widget::Update();
}

void Dialog::EnsureFonts()
{
    // Fonts are created on first use, so a font cleared by UseTitleFont or UseBodyFont comes back
    // as a default.
    if (!mHeaderFont)
        mHeaderFont = new SysFont(nullptr, "Arial Unicode MS", 14, ANSI_CHARSET);
    if (!mLinesFont)
        mLinesFont = new SysFont(nullptr, "Arial Unicode MS", 12, ANSI_CHARSET);
}

void Dialog::Draw(Graphics* g)
{
    EnsureFonts();
    const Margins& b = mBackgroundInsets;
    const Margins& c = mContentInsets;

    if (mComponentImage)
        g->DrawNineSlice(
            Rect(b.mLeft, b.mTop, mWidth - b.mLeft - b.mRight, mHeight - b.mTop - b.mBottom),
            mComponentImage);
    else
    {
        g->SetColor(GetColorOr(COLOR_OUTLINE, DefaultColor(COLOR_OUTLINE)));
        // The plain frame sits inside a fixed 12-pixel margin, and the shadow fills part of that
        // margin.
        g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
        g->SetColor(GetColorOr(COLOR_BKG, DefaultColor(COLOR_BKG)));
        g->FillRect(13, 13, mWidth - 26, mHeight - 26);
        // A drop shadow right and below.
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
        g->FillRect(24, mHeight - 12, mWidth - 24, 12);
    }

    int y = c.mTop + b.mTop;
    if (!mHeader.empty())
    {
        g->SetFont(mHeaderFont);
        g->SetColor(GetColorAt(COLOR_HEADER));
        // The baseline is the top, minus the font's ascent padding, plus its ascent.
        DrawCenteredLine(g, y - mHeaderFont->GetAscentPadding() + mHeaderFont->GetAscent(),
                         mHeader);
        y = y - mHeaderFont->GetAscentPadding() + mHeaderFont->GetHeight() + mSpaceAfterHeader;
    }

    g->SetFont(mLinesFont);
    g->SetColor(GetColorAt(COLOR_LINES));
    // The width is 4 pixels narrower than the content area, matching the slack of 4 in
    // MeasureHeight. The value returned positions the footer.
    const int used = DrawTextWrapped(
        g, Rect(b.mLeft + c.mLeft + 2, y, mWidth - c.mRight - b.mLeft - c.mLeft - b.mRight - 4, 0),
        mLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset, mTextJustify);

    // The footer uses the header font.
    if (!mFooter.empty() && mButtonMode != BUTTONS_FOOTER)
    {
        g->SetFont(mHeaderFont);
        g->SetColor(GetColorAt(COLOR_FOOTER));
        DrawCenteredLine(g, y + used + mHeaderFont->GetLineSpacing() + 8, mFooter);
    }
}

void Dialog::OnZOrderChanged()
{
    if (!mManager)
        return;
    // Keeps the buttons in front of the dialog after its place in the stacking order changes.
    for (DialogButton* button : {mYesButton, mNoButton})
        if (button)
            mManager->MoveChildInFront(button, this);
}

void Dialog::SetColorAt(int index, const Color& color)
{
    Widget::SetColorAt(index, color);
    // Only the two button text colours are passed on, as the buttons' label colours.
    const int buttonIndex = index == COLOR_BUTTON_TEXT          ? ButtonWidget::COLOR_LABEL
                            : index == COLOR_BUTTON_TEXT_HILITE ? ButtonWidget::COLOR_LABEL_HILITE
                                                                : -1;
    if (buttonIndex < 0)
        return;
    for (DialogButton* button : {mYesButton, mNoButton})
        if (button)
            button->SetColorAt(buttonIndex, color);
}

void Dialog::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    LayoutButtons();
}

void Dialog::LayoutButtons()
{
    // The buttons are top-level widgets: manager coordinates.
    const Margins& b = mBackgroundInsets;
    const Margins& c = mContentInsets;
    const int y = mY + mHeight - c.mBottom - b.mBottom - mButtonHeight;
    if (mYesButton && mNoButton)
    {
        // Example: width 300, all insets 0, side inset 10 and gap 20 give w = (300 - 20 - 20) / 2
        // = 130. The yes button starts 10 pixels in, the no button 150 pixels after it.
        const int w =
            (mWidth - 2 * mButtonSideInset - c.mRight - b.mRight - b.mLeft - c.mLeft - mButtonGap) /
            2;
        const int x = mX + b.mLeft + c.mLeft + mButtonSideInset;
        mYesButton->Resize(x, y, w, mButtonHeight);
        mNoButton->Resize(x + w + mButtonGap, y, w, mButtonHeight);
    }
    else if (mYesButton)
        mYesButton->Resize(mX + b.mLeft + c.mLeft, y,
                           mWidth - c.mRight - b.mRight - b.mLeft - c.mLeft, mButtonHeight);
}

void Dialog::MouseButtonDown(int x, int y, int, int clickCount)
{
    // Only single clicks start a drag.
    if (clickCount != 1)
        return;
    HostOf(mManager)->ChangeCursor(CURSOR_DRAGGING);
    mDragging = true;
    mDragGrabX = x;
    mDragGrabY = y;
}

void Dialog::MouseButtonUp(int, int, int, int)
{
    if (!mDragging)
        return;
    HostOf(mManager)->ChangeCursor(CURSOR_POINTER);
    mDragging = false;
}

void Dialog::MouseDrag(int x, int y)
{
    if (!mDragging || !mManager)
        return;
    const int screenW = mManager->mWidth;
    const int screenH = mManager->mHeight;
    // At most 8 pixels beyond each edge of the screen.
    auto clampPos = [](int pos, int size, int screen)
    {
        if (pos < -8)
            return -8;
        // Example: screen 800, size 200 and pos 620 exceed 808, so pos becomes 608.
        if (pos + size > screen + 8)
            return screen - size + 8;
        return pos;
    };
    const int nx = clampPos(mX + x - mDragGrabX, mWidth, screenW);
    const int ny = clampPos(mY + y - mDragGrabY, mHeight, screenH);
    // The grab point follows what the clamp kept, staying inside the frame.
    mDragGrabX = std::max(std::min(x + mX - nx, mWidth - 9), 8);
    mDragGrabY = std::max(std::min(y + mY - ny, mHeight - 9), 8);
    Move(nx, ny);
}

void Dialog::UseButtonFont(Font* font)
{
    // Each button keeps its own clone of the font.
    for (DialogButton* button : {mYesButton, mNoButton})
        if (button)
            button->SetFont(font);
}

void Dialog::UseTitleFont(Font* font)
{
    delete mHeaderFont;
    mHeaderFont = font ? font->Clone() : nullptr;
}

void Dialog::UseBodyFont(Font* font)
{
    delete mLinesFont;
    mLinesFont = font ? font->Clone() : nullptr;
}

int Dialog::MeasureTextHeight(int width, int textSlack, bool& above)
{
    EnsureFonts();
    const Margins& b = mBackgroundInsets;
    const Margins& c = mContentInsets;
    // Adds the insets, the header and the wrapped body. The flag above records whether anything
    // has been added, so a gap goes only between parts.
    int h = c.mTop + c.mBottom + b.mBottom + b.mTop;
    above = false;
    if (!mHeader.empty())
    {
        h += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        above = true;
    }
    if (!mLines.empty())
    {
        if (above)
            h += mSpaceAfterHeader;
        // A local Graphics used only to measure text.
        Graphics measuring;
        measuring.SetFont(mLinesFont);
        h += MeasureWrappedHeight(&measuring,
                                  width - c.mRight - c.mLeft - b.mRight - b.mLeft - textSlack,
                                  mLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset);
        above = true;
    }
    return h;
}

int Dialog::MeasureHeight(int width)
{
    bool above = false;
    // The slack of 4 matches the narrower width Draw uses for the body text.
    int h = MeasureTextHeight(width, 4, above);
    if (!mFooter.empty() && mButtonMode != BUTTONS_FOOTER)
    {
        h += (above ? 8 : 0) + mHeaderFont->GetLineSpacing();
        above = true;
    }
    // The extra 8 is the space below the button.
    if (mYesButton)
        h += (above ? 8 : 0) + mButtonHeight + 8;
    return h;
}

bool Dialog::IsModal()
{
    return mIsModal;
}

int Dialog::RunUntilAnswered(bool autoKill)
{
    WidgetAppHost* host = HostOf(mManager);
    // Keeps stepping the host until the host stops, the dialog is detached, or a button sets
    // mResult away from INT_MAX.
    while (host->AdvanceStep(nullptr) && mManager && mResult == INT_MAX)
    {
    }
    const int result = mResult;
    // When asked, the dialog is closed by its id after the answer is read.
    if (autoKill)
        host->CloseDialogById(mId);
    return result;
}

void Dialog::ButtonPressed(int id)
{
    // A press tells the listener but does not set the result.
    if ((id == ID_YES || id == ID_NO) && mDialogListener)
        mDialogListener->DialogButtonPressed(mId, id);
}

void Dialog::ButtonClicked(int id)
{
    if (id != ID_YES && id != ID_NO)
        return;
    // RunUntilAnswered stops once this is set.
    mResult = id;
    if (mDialogListener)
        mDialogListener->DialogButtonClicked(mId, id);
}

} // namespace FrameworkX
