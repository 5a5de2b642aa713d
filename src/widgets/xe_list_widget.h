#pragma once
// Lines of text with a hover highlight, a selection bar, sorting and linked
// columns, scrolled by a scroll bar its owner sets. Lists joined through
// mParent and mChild form one chain of columns: adding, removing, sorting,
// hovering, selecting and line colours act on the whole chain, the list that
// is called storing the text and the others "-".

#include "graphics/xe_color.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

#include <string>
#include <vector>

namespace FrameworkX
{

class Font;
class ScrollbarWidget;

class ListWidget : public Widget, public ScrollListener
{
public:
    enum ListColor
    {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,        // given to new lines
        COLOR_HILITE = 3,      // text of the hovered line
        COLOR_SELECT = 4,      // selection bar
        COLOR_SELECT_TEXT = 5, // text of the selected line
    };

    int mId;
    Font* mFont; // not owned
    // Set by the owner; not owned.
    ScrollbarWidget* mScrollbar = nullptr;
    // 0 left, 1 centred, anything else right.
    int mJustify = 0;
    std::vector<std::string> mLines;
    std::vector<Color> mLineColors;
    // First visible line, fractional.
    double mPosition = 0;
    // Visible lines, fractional.
    double mPageSize = 0;
    // Line under the mouse, -1 for none.
    int mHiliteIdx = -1;
    int mSelectIdx = -1;
    ListListener* mListener;
    // The column chain. mParent hides the tree parent of the same name: reach
    // that one as WidgetContainer::mParent.
    ListWidget* mParent = nullptr;
    ListWidget* mChild = nullptr;
    // The child's sort key goes in front of this list's.
    bool mSortFromChild = false;
    bool mDrawOutline = true;
    // Keys are padded with leading zeros to this length.
    int mMinSortKeyLength = 0;
    // -1: the font's height.
    int mItemHeight;
    // The selection bar is drawn under the hovered line too.
    bool mHiliteBar = false;
    bool mHandOverLines = true;

    ListWidget(int id, Font* font, ListListener* listener);

    virtual std::string GetSortKey(int index);
    virtual void Sort(bool ascending);
    virtual std::string GetLine(int index);
    // With sorted, before the first line that compares greater (byte-wise).
    virtual int AddLine(const std::string& text, bool sorted);
    virtual void SetLine(int index, const std::string& text);
    virtual int GetLineCount();
    // The first line equal to the text; -1 when none.
    virtual int GetLineIdx(const std::string& text);
    virtual void SetColor(const std::string& line, const Color& color);
    virtual void SetLineColor(int index, const Color& color);
    // -1 removes nothing.
    virtual void RemoveLine(int index);
    virtual void RemoveAll();
    virtual int GetOptimalWidth();
    virtual int GetOptimalHeight();
    // No range check and no listener call: the selection is the owner's.
    virtual void SetSelect(int index);

    void OnDetachedFromManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    // The linked column and the scroll bar, top-level widgets, follow the
    // list just in front of it.
    void OnZOrderChanged() override;
    void Resize(int x, int y, int width, int height) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    void MouseWheel(int delta) override;

    void ScrollPositionChanged(int id, double position) override;

    // The height of a line: mItemHeight, else the font's; 0 without either.
    int GetLineHeight() const;

private:
    ListWidget* Root();
    void SetHilite(int index);
    void SetCursor(int cursor);
};

} // namespace FrameworkX
