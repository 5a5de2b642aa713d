/*
 * Implements the single-line text field. Keys and typed characters both funnel into ProcessKey,
 * which edits mString and moves the caret (mCursorPos) and the selection anchor (mHilitePos). It
 * then applies the character and pixel limits, keeps both positions inside the text, scrolls
 * through ScrollToCursor and lets the listener veto the result. Drawing, hit testing and word
 * selection all work on GetDisplayString, so password mode measures the masked text. mLeftPos, the
 * first visible character, is shared by Draw, GetCharAt and ScrollToCursor.
 */
#include "widgets/xe_edit_widget.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_sys_font.h"
#include "platform/window.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <cstdlib>

namespace FrameworkX
{

namespace
{

const int kDefaultColors[][3] = {
    {255, 255, 255}, // background
    {0, 0, 0},       // border
    {0, 0, 0},       // text
    {0, 0, 0},       // selection and caret
    {255, 255, 255}, // selected text
};

// Control codes of the Ctrl+letter combinations; they reach ProcessKey as characters through
// CharTyped.
constexpr char kCtrlC = 3;
constexpr char kCtrlV = 22;
constexpr char kCtrlX = 24;
constexpr char kCtrlZ = 26;

int Length(const std::string& s)
{
    return static_cast<int>(s.size());
}

// s[from, from + count) with both ends kept inside the text.
std::string Slice(const std::string& s, int from, int count)
{
    // Example: Slice("hello", 3, 10) clamps the count to 2 and gives "lo"; a negative start is
    // moved to 0.
    const int len = Length(s);
    from = std::clamp(from, 0, len);
    count = std::clamp(count, 0, len - from);
    return s.substr(static_cast<size_t>(from), static_cast<size_t>(count));
}

WidgetAppHost* HostOf(WidgetManager* manager)
{
    // A widget without a manager falls back to the global host, so cursor and clipboard calls
    // still have a target.
    return manager ? manager->App() : GetWidgetAppHost();
}

} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mListener(listener)
{
    SetColorsRGB(kDefaultColors, 5);
}

EditWidget::~EditWidget()
{
    DeleteFonts();
}

void EditWidget::DeleteFonts()
{
    // Also releases the width-check fonts and empties their list, so no dangling pointers stay
    // behind.
    delete mFont;
    mFont = nullptr;
    for (WidthCheck& check : mWidthChecks)
        delete check.mFont;
    mWidthChecks.clear();
}

Font* EditWidget::EnsureFont()
{
    // The fallback is stored in mFont, so it is owned like a set font and released by DeleteFonts.
    if (!mFont)
        mFont = new SysFont(nullptr, "Arial Unicode MS", 10, ANSI_CHARSET);
    return mFont;
}

int EditWidget::PrefixWidth(const std::string& s, int length)
{
    // Out-of-range lengths are clamped by Slice, so a negative length measures 0.
    return EnsureFont()->StringWidth(Slice(s, 0, length));
}

bool EditWidget::ShiftHeld() const
{
    // Without a manager, no modifier counts as held.
    return mManager && mManager->IsKeyDown(platform::VK_SHIFT);
}

bool EditWidget::CtrlHeld() const
{
    return mManager && mManager->IsKeyDown(platform::VK_CONTROL);
}

const std::string& EditWidget::GetDisplayString()
{
    if (mPasswordChar == 0)
        return mString;
    // The mask is rebuilt when its length differs or its first character no longer matches
    // mPasswordChar, as after the password character changes; an empty text gives an empty mask.
    if (mPasswordDisplay.size() != mString.size() ||
        (!mPasswordDisplay.empty() && mPasswordDisplay[0] != mPasswordChar))
        mPasswordDisplay.assign(mString.size(), mPasswordChar);
    return mPasswordDisplay;
}

void EditWidget::Invalidate()
{
    if (!mParent)
    {
        // Without a parent there is nothing to ask for a repaint, so only the flag is set.
        mDirty = true;
        return;
    }
    // What shows through a see-through background must be redrawn too.
    if (GetDrawColor(COLOR_BKG).mAlpha == 255)
        mParent->InvalidateChild(this);
    else
        mParent->InvalidateChildFully(this);
}

Color EditWidget::GetDrawColor(int index)
{
    return GetColorAt(index);
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    // With the default delay of 40, the caret toggles on every 41st update while focused;
    // unfocused fields do not count.
    if (++mBlinkCount > mBlinkDelay)
    {
        Invalidate();
        mBlinkCount = 0;
        mCaretVisible = !mCaretVisible;
    }
}

void EditWidget::Draw(Graphics* g)
{
    Font* font = EnsureFont();
    const std::string& s = GetDisplayString();
    g->SetColor(GetDrawColor(COLOR_BKG));
    g->FillRect(0, 0, mWidth, mHeight);

    const int fontHeight = font->GetHeight();
    const int top = (mHeight - fontHeight) / 2;
    const int baseline = top + font->GetAscent();
    // Only the text from the first visible character on is drawn, starting 4 pixels in and clipped
    // to the inner width.
    const std::string visible = Slice(s, mLeftPos, Length(s));
    {
        Graphics pass(*g);
        pass.SetFont(font);
        pass.ClipRect(4, 0, mWidth - 8, mHeight);
        pass.SetColor(GetDrawColor(COLOR_TEXT));
        pass.DrawString(visible, 4, baseline);
    }
    {
        // The selection, or the caret as a two-pixel bar; the text is drawn
        // again inside it.
        const int left = PrefixWidth(s, mLeftPos);
        // Positions are measured from the first visible character. Example: a caret prefix of 30
        // and a left prefix of 10 give cx 20 and, with no selection, ex 22, which is a 2-pixel bar
        // at x 24. A hidden caret moves cx to 22, so the width becomes 0.
        int cx = PrefixWidth(s, mCursorPos) - left;
        int ex = HasSelection() ? PrefixWidth(s, mHilitePos) - left : cx + 2;
        if (!mCaretVisible)
            cx += 2;
        // Both ends are clamped into the inner area, so a selection running off either side is cut
        // at the edge.
        const int limit = std::max(0, mWidth - 8);
        cx = std::clamp(cx, 0, limit);
        ex = std::clamp(ex, 0, limit);
        const int x = std::min(cx, ex) + 4;
        const int w = std::abs(ex - cx);
        Graphics pass(*g);
        pass.SetFont(font);
        pass.ClipRect(x, top, w, fontHeight);
        // An unfocused field without mSelectionAlwaysShown gets no fill, only the same text colour
        // again.
        if (mHasFocus || mSelectionAlwaysShown)
        {
            pass.SetColor(GetDrawColor(COLOR_HILITE));
            pass.FillRect(x, top, w, fontHeight);
            pass.SetColor(GetDrawColor(COLOR_HILITE_TEXT));
        }
        else
            pass.SetColor(GetDrawColor(COLOR_TEXT));
        pass.DrawString(visible, 4, baseline);
    }
    g->SetColor(GetDrawColor(COLOR_OUTLINE));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

void EditWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    // A new width can change how far the field must scroll to keep the caret in view.
    ScrollToCursor(false);
}

bool EditWidget::TakesFocusOnClick()
{
    return true;
}

void EditWidget::OnFocusGained()
{
    Widget::OnFocusGained();
    // The caret shows at once on focus, and the blink restarts from zero.
    mCaretVisible = true;
    mBlinkCount = 0;
    Invalidate();
}

void EditWidget::OnFocusLost()
{
    Widget::OnFocusLost();
    mCaretVisible = false;
    Invalidate();
}

void EditWidget::CharTyped(char c)
{
    // A typed character comes with no virtual key, so the switch in ProcessKey falls to its
    // default branch.
    ProcessKey(0, c);
}

void EditWidget::KeyDown(int key)
{
    // Letter keys arrive as typed characters.
    if ((key <= 64 || key >= 90) && (!mListener || mListener->AllowEditKey(mId, key)))
        ProcessKey(key, 0);
    // The base handler runs even when the listener refused the key.
    Widget::KeyDown(key);
}

void EditWidget::MouseEnter()
{
    HostOf(mManager)->ChangeCursor(CURSOR_TEXT);
}

void EditWidget::MouseLeave()
{
    HostOf(mManager)->ChangeCursor(CURSOR_POINTER);
}

void EditWidget::MouseButtonDown(int x, int y, int, int clickCount)
{
    // A press drops any selection and puts the caret at the clicked position; a double click then
    // selects the word there.
    mHilitePos = -1;
    mCursorPos = GetCharAt(x, y);
    if (clickCount > 1)
    {
        mWordSelecting = true;
        SelectWord();
    }
    Invalidate();
    ScrollToCursor(false);
}

void EditWidget::MouseButtonUp(int x, int y, int, int)
{
    // A click without movement leaves anchor and caret equal, and that empty selection is dropped.
    if (mHilitePos == mCursorPos)
        mHilitePos = -1;
    // After a double click, the word under the release point is selected instead.
    if (mWordSelecting)
    {
        mHilitePos = -1;
        mCursorPos = GetCharAt(x, y);
        mWordSelecting = false;
        SelectWord();
    }
    Invalidate();
}

void EditWidget::MouseDrag(int x, int y)
{
    // The first drag step anchors the selection at the press position; later steps only move the
    // caret.
    if (!HasSelection())
        mHilitePos = mCursorPos;
    mCursorPos = GetCharAt(x, y);
    Invalidate();
    ScrollToCursor(false);
}

void EditWidget::DeleteSelection()
{
    // Expects a selection. The text between the two ends is removed and the caret goes to its
    // start.
    const int start = std::min(mCursorPos, mHilitePos);
    const int end = std::max(mCursorPos, mHilitePos);
    mString = Slice(mString, 0, start) + Slice(mString, end, Length(mString));
    mCursorPos = start;
    mHilitePos = -1;
}

void EditWidget::ProcessKey(int key, char c)
{
    // A modifier key alone changes nothing; its state is read through ShiftHeld and CtrlHeld.
    if (key == platform::VK_SHIFT || key == platform::VK_CONTROL)
        return;
    const bool shift = ShiftHeld();
    const bool ctrl = CtrlHeld();
    // Without Shift, any selection is dropped after the key. With Shift and no selection, the
    // anchor is set at the caret so that the movement below extends from there.
    bool clearSelection = !shift;
    bool modified = false;
    if (shift && !HasSelection())
        mHilitePos = mCursorPos;

    // Kept for the undo state and for restoring if the listener vetoes the new text.
    const std::string oldString = mString;
    const int oldCursor = mCursorPos;
    const int oldHilite = mHilitePos;
    const int len = Length(mString);

    if (c == kCtrlC || c == kCtrlX)
    {
        if (HasSelection())
        {
            // What is shown is copied: asterisks in password mode.
            const int start = std::min(mCursorPos, mHilitePos);
            const int end = std::max(mCursorPos, mHilitePos);
            HostOf(mManager)->CopyTextToClipboard(Slice(GetDisplayString(), start, end - start));
            if (c == kCtrlC)
                clearSelection = false;
            else
            {
                DeleteSelection();
                modified = true;
            }
        }
    }
    else if (c == kCtrlV)
    {
        const std::string clip = HostOf(mManager)->PasteTextFromClipboard();
        // Pasted text stops at the first line break, and characters the font draws with zero width
        // or the listener refuses are dropped. Even when nothing is kept, the selection is still
        // removed.
        if (!clip.empty())
        {
            Font* font = EnsureFont();
            std::string kept;
            for (char ch : clip)
            {
                if (ch == '\r' || ch == '\n')
                    break;
                if (font->CharWidth(ch) != 0 && (!mListener || mListener->AllowEditChar(mId, ch)))
                    kept += ch;
            }
            if (HasSelection())
                DeleteSelection();
            const int at = std::clamp(mCursorPos, 0, Length(mString));
            mString.insert(static_cast<size_t>(at), kept);
            mCursorPos = at + Length(kept);
            mHilitePos = -1;
            modified = true;
        }
    }
    else if (c == kCtrlZ)
    {
        // Swapping rather than copying makes a second Ctrl+Z redo. mLastEditPos is set to -1, and
        // the swapped-in selection is kept.
        std::swap(mString, mUndoString);
        std::swap(mCursorPos, mUndoCursor);
        std::swap(mHilitePos, mUndoHilite);
        mLastEditPos = -1;
        clearSelection = false;
    }
    else
    {
        // Word jumps read the shown text, so in password mode they see only mask characters.
        const std::string& shown = GetDisplayString();
        switch (key)
        {
        case platform::VK_BACK:
            if (len > 0)
            {
                if (HasSelection())
                {
                    DeleteSelection();
                    modified = true;
                }
                else
                {
                    if (mCursorPos > 0 && mCursorPos <= len)
                    {
                        mString.erase(static_cast<size_t>(mCursorPos - 1), 1);
                        --mCursorPos;
                    }
                    mHilitePos = -1;
                    // Backspaces one after another make one undo step.
                    if (oldCursor != mLastEditPos + 1)
                        modified = true;
                    // Example: Backspace with the caret at 5 sets mLastEditPos to 3; the next
                    // Backspace starts at 4, which equals 3 + 1, so no new undo state is saved.
                    mLastEditPos = oldCursor - 2;
                }
            }
            break;
        case platform::VK_RETURN:
            // Enter changes nothing in the text; the listener receives the whole text.
            if (mListener)
                mListener->EditTextEntered(mId, mString);
            break;
        case platform::VK_END:
            mCursorPos = len;
            break;
        case platform::VK_HOME:
            mCursorPos = 0;
            break;
        case platform::VK_LEFT:
            if (ctrl)
            {
                // Ctrl+Left first skips non-word characters to the left, then the word itself, and
                // ends at the word's start.
                while (mCursorPos > 0 && mCursorPos <= len && !IsPartOfWord(shown[mCursorPos - 1]))
                    --mCursorPos;
                while (mCursorPos > 0 && mCursorPos <= len && IsPartOfWord(shown[mCursorPos - 1]))
                    --mCursorPos;
            }
            else if (!shift && HasSelection())
                mCursorPos = std::min(mCursorPos, mHilitePos);
            else
                --mCursorPos;
            break;
        case platform::VK_RIGHT:
            if (ctrl)
            {
                // Ctrl+Right walks past the rest of the word at caret + 1 and then past the gap
                // after it; the step below then moves one further.
                while (mCursorPos >= 0 && mCursorPos < len - 1 &&
                       IsPartOfWord(shown[mCursorPos + 1]))
                    ++mCursorPos;
                while (mCursorPos >= 0 && mCursorPos < len - 1 &&
                       !IsPartOfWord(shown[mCursorPos + 1]))
                    ++mCursorPos;
            }
            // With Shift or no selection, the caret steps right, and a step past the end is
            // clamped later; otherwise it jumps to the selection's right end.
            if (shift || !HasSelection())
                ++mCursorPos;
            else
                mCursorPos = std::max(mCursorPos, mHilitePos);
            break;
        case platform::VK_DELETE:
            if (len > 0)
            {
                if (HasSelection())
                {
                    DeleteSelection();
                    modified = true;
                }
                else
                {
                    if (mCursorPos >= 0 && mCursorPos < len)
                        mString.erase(static_cast<size_t>(mCursorPos), 1);
                    // Deletes at one place make one undo step.
                    if (mCursorPos != mLastEditPos)
                        modified = true;
                    // Example: Delete at 4 sets mLastEditPos to 4; further Deletes leave the caret
                    // at 4 and join the same undo step.
                    mLastEditPos = mCursorPos;
                }
            }
            break;
        default:
        {
            const unsigned char code = static_cast<unsigned char>(c);
            // Only codes from 32 up to 127, or up to 255 when the host allows extended characters,
            // are inserted, and only if the font can draw them and the listener accepts them.
            const int top = HostOf(mManager)->AllowsExtendedChars() ? 255 : 127;
            if (code >= 32 && code <= top && EnsureFont()->CharWidth(c) > 0 &&
                (!mListener || mListener->AllowEditChar(mId, c)))
            {
                if (HasSelection())
                {
                    DeleteSelection();
                    modified = true;
                }
                else
                {
                    // Characters typed one after another make one undo step.
                    if (mCursorPos != mLastEditPos + 1)
                        modified = true;
                    // Example: typing at 3 records 3 and moves the caret to 4; the next character,
                    // typed at 4, equals 3 + 1 and joins the same step.
                    mLastEditPos = mCursorPos;
                }
                const int at = std::clamp(mCursorPos, 0, Length(mString));
                mString.insert(static_cast<size_t>(at), 1, c);
                mCursorPos = at + 1;
                mHilitePos = -1;
                ScrollToCursor(false);
            }
            else
                clearSelection = false;
            break;
        }
        }
    }

    // A negative limit other than -1 counts as 0 and empties the text.
    if (mMaxChars != -1 && Length(mString) > std::max(mMaxChars, 0))
        mString.resize(static_cast<size_t>(std::max(mMaxChars, 0)));

    // The main font limits the width only when there are no width-check fonts; each check font
    // then applies its own limit, or mMaxPixels. Characters are cut from the end until the text
    // fits.
    if (mFont && mMaxPixels > 0 && mWidthChecks.empty())
        while (!mString.empty() && mFont->StringWidth(mString) > mMaxPixels)
            mString.pop_back();
    for (WidthCheck& check : mWidthChecks)
    {
        const int limit = check.mMaxPixels > 0 ? check.mMaxPixels : mMaxPixels;
        if (limit <= 0 || !check.mFont)
            continue;
        while (!mString.empty() && check.mFont->StringWidth(mString) > limit)
            mString.pop_back();
    }

    // A cut text must not leave either end of the selection beyond it.
    mCursorPos = std::clamp(mCursorPos, 0, Length(mString));
    if (mHilitePos != -1)
        mHilitePos = std::clamp(mHilitePos, 0, Length(mString));
    // Any caret move makes the caret visible and restarts its blink.
    if (mCursorPos != oldCursor)
    {
        mBlinkCount = 0;
        mCaretVisible = true;
    }
    ScrollToCursor(true);
    // Runs after the clamps, so an anchor that has ended up at the caret is dropped too.
    if (clearSelection || mHilitePos == mCursorPos)
        mHilitePos = -1;

    // A vetoed text restores the text, caret and anchor. The undo state is saved only for an
    // accepted modifying edit, so vetoed edits and plain caret moves leave it untouched.
    if (!mListener || mListener->AllowEditText(mId, mString))
    {
        if (modified)
        {
            mUndoString = oldString;
            mUndoCursor = oldCursor;
            mUndoHilite = oldHilite;
        }
    }
    else
    {
        mString = oldString;
        mCursorPos = oldCursor;
        mHilitePos = oldHilite;
        // The first visible character may lie beyond the restored text.
        ScrollToCursor(true);
    }
    Invalidate();
}

void EditWidget::SelectWord()
{
    const std::string& s = GetDisplayString();
    const int len = Length(s);
    // Nothing is selected when the caret is not on a character, as at the end of the text.
    if (mCursorPos < 0 || mCursorPos >= len)
        return;
    // Example: in "ab cd" with the caret at 3, the anchor stays at 3 and the caret ends at 5,
    // which selects "cd".
    mHilitePos = mCursorPos;
    while (mHilitePos > 0 && IsPartOfWord(s[mHilitePos - 1]))
        --mHilitePos;
    while (mCursorPos < len - 1 && IsPartOfWord(s[mCursorPos + 1]))
        ++mCursorPos;
    if (mCursorPos < len)
        ++mCursorPos;
}

void EditWidget::SetFont(Font* font, Font* widthCheckFont)
{
    // Any earlier font and every width-check font are released first; a null font leaves the field
    // on the system fallback.
    DeleteFonts();
    mFont = font ? font->Clone() : nullptr;
    if (widthCheckFont)
        AddWidthCheckFont(widthCheckFont);
}

void EditWidget::AddWidthCheckFont(Font* font)
{
    if (font)
        mWidthChecks.push_back({font->Clone(), -1});
}

void EditWidget::SetText(const std::string& text, bool leftPosToZero)
{
    mString = text;
    mCursorPos = Length(mString);
    // An anchor at 0 with the caret at the end selects everything; an empty text therefore gives
    // no selection.
    mHilitePos = 0;
    if (leftPosToZero)
        mLeftPos = 0;
    else
        ScrollToCursor(true);
    Invalidate();
}

bool EditWidget::IsPartOfWord(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    // Every byte from 192 up counts as a word character, along with ASCII letters, digits and
    // underscore.
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u >= 192;
}

int EditWidget::GetCharAt(int x, int)
{
    const std::string& s = GetDisplayString();
    const int len = Length(s);
    int result = 0;
    // The result is the index after the last character whose midpoint, plus 5 pixels, lies at or
    // left of x. Example: with 10-pixel characters from mLeftPos 0, the first test point is 10, so
    // x = 12 gives 1.
    for (int i = std::max(mLeftPos, 0); i < len; ++i)
    {
        const int w1 = EnsureFont()->StringWidth(Slice(s, mLeftPos, i - mLeftPos));
        const int w2 = EnsureFont()->StringWidth(Slice(s, mLeftPos, i - mLeftPos + 1));
        if (x >= (w1 + w2) / 2 + 5)
            result = i + 1;
    }
    return result;
}

void EditWidget::ScrollToCursor(bool bigSteps)
{
    const int step = bigSteps ? 10 : 1;
    // Example: with step 10, mLeftPos 25 and the caret at 12, mLeftPos goes to 15 and then to 5.
    while (mCursorPos < mLeftPos && mLeftPos > 0)
    {
        mLeftPos = std::max(mLeftPos - step, 0);
        Invalidate();
    }
    // Scrolling right needs mFont to exist, either set or already created by EnsureFont, and a
    // width of at least 9 pixels.
    if (!mFont || mWidth < 9)
        return;
    const std::string& s = GetDisplayString();
    const int last = std::max(Length(s) - 1, 0);
    // Keeps moving right while the caret lies at or beyond the inner width of mWidth - 8.
    while (PrefixWidth(s, mCursorPos) - PrefixWidth(s, mLeftPos) >= mWidth - 8)
    {
        // A single character wider than the field cannot be scrolled past.
        const int next = std::min(mLeftPos + step, last);
        if (next <= mLeftPos)
            break;
        mLeftPos = next;
        Invalidate();
    }
}

} // namespace FrameworkX
