/*
 * A text list whose lines, colours, highlight and selection are mirrored across a chain of lists.
 * mParent leads up to the root and mChild down to the next list. Each change to line count, order,
 * colour, highlight or selection walks the chain from Root, so the rows of all lists stay aligned.
 * An attached scrollbar is told the line count and page size. Its position arrives through
 * ScrollPositionChanged and is passed down the chain. Drawing covers only the rows from the scroll
 * position to one past a page, inside a 4-pixel margin.
 */
#include "widgets/xe_list_widget.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "widgets/xe_scrollbar.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>
#include <numeric>

namespace FrameworkX
{

namespace
{

const int kListColors[][3] = {
    {255, 255, 255}, // background
    {255, 255, 255}, // outline
    {0, 0, 0},       // new lines
    {0, 192, 0},     // hovered line
    {0, 0, 128},     // selection bar
    {255, 255, 255}, // selected line
};

bool InRange(int index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

} // namespace

ListWidget::ListWidget(int id, Font* font, ListListener* listener)
    : mId(id), mFont(font), mListener(listener), mItemHeight(font ? font->GetHeight() : -1)
{
    SetColorsRGB(kListColors, 6);
}

ListWidget* ListWidget::Root()
{
    ListWidget* root = this;
    while (root->mParent)
        root = root->mParent;
    return root;
}

int ListWidget::GetLineHeight() const
{
    if (mItemHeight != -1)
        return mItemHeight;
    // With no font the height is 0, which Resize and MouseMove treat as no lines to page or hit.
    return mFont ? mFont->GetHeight() : 0;
}

void ListWidget::SetCursor(int cursor)
{
    (mManager ? mManager->App() : GetWidgetAppHost())->ChangeCursor(cursor);
}

std::string ListWidget::GetSortKey(int index)
{
    std::string key = GetLine(index);
    // Pads with leading zeros so numbers sort by value: with a minimum of 4, "42" becomes "0042"
    // and sorts after "0007".
    if (mMinSortKeyLength > 0 && key.size() < static_cast<size_t>(mMinSortKeyLength))
        key.insert(0, static_cast<size_t>(mMinSortKeyLength) - key.size(), '0');
    if (mChild)
    {
        const std::string childKey = mChild->GetSortKey(index);
        // The child's key for the same row is put before or after this one, recursing down the
        // chain, so the sort uses one combined key per row.
        key = mSortFromChild ? childKey + key : key + childKey;
    }
    return key;
}

void ListWidget::Sort(bool ascending)
{
    const size_t count = mLines.size();
    std::vector<std::string> keys(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = GetSortKey(static_cast<int>(i));
    // order[i] becomes the original index of the row that ends at position i.
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    // A bubble sort over n - 1 passes: equal keys keep their order.
    for (size_t pass = 1; pass < count; ++pass)
        for (size_t j = 0; j + 1 < count; ++j)
        {
            const std::string& a = keys[order[j]];
            const std::string& b = keys[order[j + 1]];
            // Swapping only on a strict comparison keeps equal keys in input order: ascending
            // "b","a","b" gives "a","b","b" with the two b's in their original order.
            if (ascending ? a > b : a < b)
                std::swap(order[j], order[j + 1]);
        }
    for (ListWidget* list = Root(); list; list = list->mChild)
    {
        // A list whose line or colour count differs from this one's is left as it is, since the
        // permutation would not fit it.
        if (list->mLines.size() != count || list->mLineColors.size() != count)
            continue;
        std::vector<std::string> lines(count);
        std::vector<Color> colors(count);
        for (size_t i = 0; i < count; ++i)
        {
            lines[i] = list->mLines[order[i]];
            colors[i] = list->mLineColors[order[i]];
        }
        list->mLines.swap(lines);
        list->mLineColors.swap(colors);
        list->Invalidate();
    }
}

std::string ListWidget::GetLine(int index)
{
    return InRange(index, mLines.size()) ? mLines[static_cast<size_t>(index)] : std::string();
}

int ListWidget::AddLine(const std::string& text, bool sorted)
{
    // Inserts before the first line that compares greater, else at the end: "b" into "a","c" gives
    // index 1. Only this list's lines are compared.
    size_t at = mLines.size();
    if (sorted)
        for (size_t i = 0; i < mLines.size(); ++i)
            if (mLines[i] > text)
            {
                at = i;
                break;
            }
    const Color color = GetColorAt(COLOR_TEXT);
    for (ListWidget* list = Root(); list; list = list->mChild)
    {
        const size_t place = std::min(at, list->mLines.size());
        // Other lists get a "-" placeholder at the same row, clamped to their own length, so the
        // rows stay aligned.
        list->mLines.insert(list->mLines.begin() + static_cast<std::ptrdiff_t>(place),
                            list == this ? text : std::string("-"));
        list->mLineColors.insert(list->mLineColors.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                 place, list->mLineColors.size())),
                                 color);
        list->Invalidate();
    }
    if (mScrollbar)
        mScrollbar->SetMaxValue(GetLineCount());
    return static_cast<int>(at);
}

void ListWidget::SetLine(int index, const std::string& text)
{
    if (!InRange(index, mLines.size()))
        return;
    // Changes only this list's text, unlike the colour and removal methods, which walk the chain.
    mLines[static_cast<size_t>(index)] = text;
    Invalidate();
}

int ListWidget::GetLineCount()
{
    return static_cast<int>(mLines.size());
}

int ListWidget::GetLineIdx(const std::string& text)
{
    const auto it = std::find(mLines.begin(), mLines.end(), text);
    return it == mLines.end() ? -1 : static_cast<int>(it - mLines.begin());
}

void ListWidget::SetColor(const std::string& line, const Color& color)
{
    SetLineColor(GetLineIdx(line), color);
}

void ListWidget::SetLineColor(int index, const Color& color)
{
    if (!InRange(index, mLines.size()))
        return;
    for (ListWidget* list = Root(); list; list = list->mChild)
    {
        // The range is checked against this list, but each list sets the colour only if it has
        // that row.
        if (InRange(index, list->mLineColors.size()))
            list->mLineColors[static_cast<size_t>(index)] = color;
        list->Invalidate();
    }
}

void ListWidget::RemoveLine(int index)
{
    if (!InRange(index, mLines.size()))
        return;
    for (ListWidget* list = Root(); list; list = list->mChild)
    {
        if (InRange(index, list->mLines.size()))
            list->mLines.erase(list->mLines.begin() + index);
        if (InRange(index, list->mLineColors.size()))
            list->mLineColors.erase(list->mLineColors.begin() + index);
        list->Invalidate();
    }
    if (mScrollbar)
        mScrollbar->SetMaxValue(GetLineCount());
}

void ListWidget::RemoveAll()
{
    for (ListWidget* list = Root(); list; list = list->mChild)
    {
        list->mLines.clear();
        list->mLineColors.clear();
        // Reset so highlight and selection never name rows that are gone.
        list->mHiliteIdx = -1;
        list->mSelectIdx = -1;
        list->Invalidate();
    }
    if (mScrollbar)
        mScrollbar->SetMaxValue(0);
}

int ListWidget::GetOptimalWidth()
{
    int widest = 0;
    if (mFont)
        for (const std::string& line : mLines)
            widest = std::max(widest, mFont->StringWidth(line));
    // Adds 16 pixels of margin to the widest line; with no font the result is 16.
    return widest + 16;
}

int ListWidget::GetOptimalHeight()
{
    return GetLineHeight() * GetLineCount() + 8;
}

void ListWidget::SetSelect(int index)
{
    for (ListWidget* list = Root(); list; list = list->mChild)
    {
        // The index is not range checked; every list shows the same selected row.
        list->mSelectIdx = index;
        list->Invalidate();
    }
}

void ListWidget::OnDetachedFromManager(WidgetManager* manager)
{
    Widget::OnDetachedFromManager(manager);
    if (mListener)
        mListener->ListRemoved(mId);
}

void ListWidget::OnZOrderChanged()
{
    WidgetManager* manager = GetWidgetAppHost()->GetWidgetManager();
    if (!manager)
        return;
    if (mChild)
        manager->MoveChildInFront(mChild, this);
    if (mScrollbar)
        manager->MoveChildInFront(mScrollbar, this);
}

void ListWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    const int line = GetLineHeight();
    // Lines that fit inside the 4-pixel margins, as a fraction: height 108 with 20-pixel lines
    // gives 5.0. A list too short for one line gets 1.
    if (line > 0 && line + 8 < mHeight)
        mPageSize = static_cast<double>(mHeight - 8) / line;
    else
        mPageSize = 1;
    if (mScrollbar)
        mScrollbar->SetPageSize(mPageSize);
}

void ListWidget::SetHilite(int index)
{
    for (ListWidget* list = Root(); list; list = list->mChild)
    {
        const int old = list->mHiliteIdx;
        // Only lists whose highlight actually changes call their listener; all of them repaint.
        if (old != index)
        {
            list->mHiliteIdx = index;
            if (list->mListener)
                list->mListener->ListHighlightChanged(list->mId, old, index);
        }
        list->Invalidate();
    }
}

void ListWidget::MouseMove(int, int y)
{
    const int line = GetLineHeight();
    int index = -1;
    if (line > 0)
    {
        // Drops the top margin, divides by the line height and adds the scroll position: y 50,
        // 20-pixel lines and position 2.0 give row 4.
        index = static_cast<int>(static_cast<double>(y - 4) / line + mPosition);
        if (!InRange(index, mLines.size()))
            index = -1;
    }
    // Returning on no change keeps the listener and cursor calls from repeating on every mouse
    // move.
    if (index == mHiliteIdx)
        return;
    SetHilite(index);
    SetCursor(index != -1 && mHandOverLines ? CURSOR_HAND : CURSOR_POINTER);
}

void ListWidget::MouseLeave()
{
    SetHilite(-1);
    SetCursor(CURSOR_POINTER);
}

void ListWidget::MouseButtonDown(int, int, int, int clickCount)
{
    // Reports the hovered row, not a row computed from the press point; nothing is sent while no
    // row is hovered.
    if (mHiliteIdx != -1 && mListener)
        mListener->ListItemClicked(mId, mHiliteIdx, clickCount);
}

void ListWidget::MouseWheel(int delta)
{
    if (!mScrollbar || delta == 0)
        return;
    // Each wheel event moves the scrollbar by five, upward for a positive delta.
    mScrollbar->SetValue(mScrollbar->mValue + (delta > 0 ? -5 : 5));
}

void ListWidget::ScrollPositionChanged(int id, double position)
{
    // Passed down first so every list in the chain scrolls together.
    if (mChild)
        mChild->ScrollPositionChanged(id, position);
    mPosition = position;
    Invalidate();
}

void ListWidget::Draw(Graphics* g)
{
    g->SetColor(GetColorAt(COLOR_BKG));
    g->FillRect(0, 0, mWidth, mHeight);

    const int line = GetLineHeight();
    const int count = GetLineCount();
    const int first = static_cast<int>(mPosition);
    // Position 2.5 and page 5.0 draw rows 2 through 8, as far as they exist, so partly visible
    // rows at both edges are included.
    const int last = std::min(count - 1, first + static_cast<int>(mPageSize) + 1);
    g->SetFont(mFont);
    for (int i = std::max(first, 0); i <= last; ++i)
    {
        // Row 2 at position 2.5 with 20-pixel lines starts at -6, partly above the margin, where
        // the clips below cut it.
        const int y = static_cast<int>((i - mPosition) * line) + 4;
        if (i == mSelectIdx || (mHiliteBar && i == mHiliteIdx))
        {
            // The bar is drawn on a copy clipped to the vertical margins, leaving g's own clip
            // unchanged for the later rows.
            Graphics bar(*g);
            bar.ClipRect(0, 4, mWidth, mHeight - 8);
            bar.SetColor(GetColorAt(COLOR_SELECT));
            bar.FillRect(0, y, mWidth, line);
        }
        if (!mFont)
            continue;
        // Hovered text colour wins over selected. The selected-text colour is used only when all
        // six colours are set; otherwise the line's own colour is used.
        if (i == mHiliteIdx)
            g->SetColor(GetColorAt(COLOR_HILITE));
        else if (i == mSelectIdx && mColors.size() >= 6)
            g->SetColor(GetColorAt(COLOR_SELECT_TEXT));
        else
            g->SetColor(mLineColors[static_cast<size_t>(i)]);
        const std::string& text = mLines[static_cast<size_t>(i)];
        int x = 4;
        // mJustify 0 is left-aligned at 4 pixels, 1 is centred, and any other value is
        // right-aligned 4 pixels from the edge.
        if (mJustify == 1)
            x = (mWidth - mFont->StringWidth(text)) / 2;
        else if (mJustify != 0)
            x = mWidth - mFont->StringWidth(text) - 4;
        int baseline = y + mFont->GetAscent();
        // With an explicit item height, the text is centred in the row: a 30-pixel row and a
        // 20-pixel font move the baseline 5 down.
        if (mItemHeight != -1)
            baseline += (line - mFont->GetHeight()) / 2;
        Graphics clip(*g);
        clip.ClipRect(4, 4, mWidth - 8, mHeight - 8);
        clip.DrawString(text, x, baseline);
    }

    if (mDrawOutline)
    {
        g->SetColor(GetColorAt(COLOR_OUTLINE));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

} // namespace FrameworkX
