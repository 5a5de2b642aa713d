#pragma once
// The toolkit's single-line text field: a caret, a selection, horizontal
// scrolling, clipboard copy, cut and paste, a one-step undo (pressed again it
// redoes), a password mode, limits by characters and by pixels, and a
// listener that may veto keys, characters and whole texts and hears Enter.
// Text is cp1252, one byte a character; a character goes in only when the
// font can draw it.

#include "widgets/xe_widget.h"

#include <string>
#include <vector>

namespace FrameworkX
{

class EditListener;
class Font;

class EditWidget : public Widget
{
public:
    // A further font whose width of the text also limits it; owned clone.
    struct WidthCheck
    {
        Font* mFont = nullptr;
        int mMaxPixels = -1; // <= 0: the widget's mMaxPixels
    };

    enum ColorIndex
    {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_HILITE_TEXT = 4,
    };

    int mId;
    std::string mString;
    // The text as shown in password mode, rebuilt when stale.
    std::string mPasswordDisplay;
    Font* mFont = nullptr; // owned clone
    std::vector<WidthCheck> mWidthChecks;
    EditListener* mListener; // may be null: everything is allowed
    bool mCaretVisible = false;
    // Draw the selection and the caret also without focus.
    bool mSelectionAlwaysShown = false;
    // A double click is selecting a word.
    bool mWordSelecting = false;
    int mCursorPos = 0;
    // The other end of the selection; -1 when none.
    int mHilitePos = -1;
    int mBlinkCount = 0;
    int mBlinkDelay = 40;
    // The first visible character.
    int mLeftPos = 0;
    int mMaxChars = -1;  // -1: none
    int mMaxPixels = -1; // <= 0: none
    // Not 0: every character is shown as this one.
    char mPasswordChar = 0;
    // The state before the last edit.
    std::string mUndoString;
    int mUndoCursor = 0;
    int mUndoHilite = 0;
    // Where the last single-character edit happened: runs of typing,
    // Backspace or Delete there make one undo step.
    int mLastEditPos = 0;

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    void Invalidate() override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    bool TakesFocusOnClick() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void CharTyped(char c) override;
    void KeyDown(int key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    void MouseButtonUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    // A virtual key (0 for none) or a typed character (0 for none).
    virtual void ProcessKey(int key, char c);
    virtual void SelectWord();
    // The widget keeps clones; widthCheckFont may be null.
    virtual void SetFont(Font* font, Font* widthCheckFont = nullptr);
    // Selects the whole new text, so that typing replaces it.
    virtual void SetText(const std::string& text, bool leftPosToZero = true);
    virtual bool IsPartOfWord(char c);
    // The caret position nearest to a local x; y is not used.
    virtual int GetCharAt(int x, int y);
    virtual void ScrollToCursor(bool bigSteps);
    // The colour drawn for an entry of the colour table (a ColorIndex).
    virtual Color GetDrawColor(int index);

    void AddWidthCheckFont(Font* font);
    // The text, or as many password characters.
    const std::string& GetDisplayString();

    bool HasSelection() const { return mHilitePos != -1 && mHilitePos != mCursorPos; }

private:
    // The system font every field falls back to.
    Font* EnsureFont();
    int PrefixWidth(const std::string& s, int length);
    void DeleteSelection();
    bool ShiftHeld() const;
    bool CtrlHeld() const;
    void DeleteFonts();
};

} // namespace FrameworkX
