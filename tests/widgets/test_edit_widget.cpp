/*
 * Exercises a single-line edit widget through a Field fixture: a focused widget at (10, 10), 24
 * high, with a fixed font, in a manager and host of its own, fed key, character and mouse messages
 * by an input harness. Table-driven cases run an action on a fresh Field and check the text, the
 * caret mCursorPos and the selection anchor mHilitePos, where -1 means no selection. The host's
 * mClipboardText is the clipboard the widget copies to and pastes from. Further tests cover
 * listener vetoes and Enter, mouse selection, scrolling, caret blinking and the platform
 * clipboard's text conversions.
 */
#include "widgets/widget_harness.h"

#include "graphics/xe_font.h"
#include "platform/clipboard.h"
#include "widgets/xe_edit_widget.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget_app_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace FrameworkX;
using platform::MessageRecord;
using xetest::FixedFont;
using xetest::WidgetInputHarness;

namespace
{

// Logs each Enter as "<id>:<text>". Each Allow method permits everything until a test sets its
// filter and then returns the filter's answer, so keys, characters or whole resulting texts can be
// vetoed separately.
class RecordingListener : public EditListener
{
public:
    std::vector<std::string> mEntered;
    std::function<bool(int key)> mKeyFilter;
    std::function<bool(char c)> mCharFilter;
    std::function<bool(const std::string&)> mTextFilter;

    void EditTextEntered(int id, const std::string& text) override
    {
        mEntered.push_back(std::to_string(id) + ":" + text);
    }
    bool AllowEditKey(int, int key) override { return !mKeyFilter || mKeyFilter(key); }
    bool AllowEditChar(int, char c) override { return !mCharFilter || mCharFilter(c); }
    bool AllowEditText(int, const std::string& text) override
    {
        return !mTextFilter || mTextFilter(text);
    }
};

// A field at (10, 10), 200 x 24, focused, in a manager of its own with a
// host of its own (for the clipboard).
class Field
{
public:
    // mHost, mManager, mListener and mEdit are declared before mInput, so each exists when a later
    // one is built from it. The edit's id, 7, is the one reported on Enter.
    explicit Field(int width = 200) : mManager(&mHost), mEdit(7, &mListener), mInput(mManager)
    {
        mManager.SetCoordinateMapping(Rect(0, 0, 400, 200), Rect(0, 0, 400, 200));
        FixedFont font;
        mEdit.SetFont(&font);
        mEdit.Resize(10, 10, width, 24);
        mManager.AddChild(&mEdit);
        // Focus goes to the edit so that the harness's keys and characters reach it.
        mManager.SetFocusWidget(&mEdit);
    }
    ~Field() { mManager.RemoveChild(&mEdit); }

    void Type(const std::string& text)
    {
        for (char c : text)
            mInput.Feed(WidgetInputHarness::Char(c));
    }
    // A key press as the window sends it: the key and, for some, a character.
    void Press(int vk, int ch = 0)
    {
        mInput.Feed(WidgetInputHarness::Key(vk, true));
        if (ch)
            mInput.Feed(WidgetInputHarness::Char(ch));
        mInput.Feed(WidgetInputHarness::Key(vk, false));
    }
    void WithModifier(int modifier, const std::function<void()>& keys)
    {
        mInput.Feed(WidgetInputHarness::Key(modifier, true));
        keys();
        mInput.Feed(WidgetInputHarness::Key(modifier, false));
    }
    // The character is the letter's control code: 'C' gives 3, 'V' 22, 'X' 24 and 'Z' 26, sent
    // between the Ctrl key's down and up.
    void Ctrl(char letter) // Ctrl+letter types the control character
    {
        WithModifier(platform::VK_CONTROL, [&] { Press(letter, letter - 'A' + 1); });
    }
    // x is relative to the field's left edge at 10; y 20 lies within the field's rows 10 to 33.
    void Mouse(uint32_t message, int localX)
    {
        mInput.Feed(WidgetInputHarness::Mouse(message, 10 + localX, 20));
    }

    DefaultWidgetAppHost mHost;
    WidgetManager mManager;
    RecordingListener mListener;
    EditWidget mEdit;
    WidgetInputHarness mInput;
};

// --- Keys, selection, clipboard and undo -----------------------------------

TEST(EditWidget, KeySequences)
{
    using platform::VK_BACK;
    using platform::VK_DELETE;
    using platform::VK_END;
    using platform::VK_HOME;
    using platform::VK_LEFT;
    using platform::VK_RIGHT;
    using platform::VK_SHIFT;
    struct Case
    {
        const char* name;
        std::function<void(Field&)> act;
        const char* text;
        int caret;
        int hilite;
    };
    auto shift = [](Field& f, int vk) { f.WithModifier(VK_SHIFT, [&] { f.Press(vk); }); };
    auto ctrlKey = [](Field& f, int vk)
    { f.WithModifier(platform::VK_CONTROL, [&] { f.Press(vk); }); };
    const Case cases[] = {
        {"typing", [](Field& f) { f.Type("abc"); }, "abc", 3, -1},
        {"a typed run undoes in one step",
         [](Field& f)
         {
             f.Type("abc");
             f.Ctrl('Z');
         },
         "", 0, -1},
        {"undo again redoes",
         [](Field& f)
         {
             f.Type("abc");
             f.Ctrl('Z');
             f.Ctrl('Z');
         },
         "abc", 3, -1},
        {"typing after a move starts a new undo step",
         [](Field& f)
         {
             f.Type("abc");
             f.Press(VK_HOME);
             f.Type("x");
             // Home ends the typed run, so this undo takes out only the x, which was typed at
             // position 0.
             f.Ctrl('Z');
         },
         "abc", 0, -1},
        {"a Backspace run undoes in one step",
         [](Field& f)
         {
             f.mEdit.SetText("hello world");
             f.Press(VK_END);
             // Left from the end puts the caret at 10, so the three Backspaces remove positions 7
             // to 9 as one run. The undo restores them all and puts the caret back at 10.
             f.Press(VK_LEFT);
             for (int i = 0; i < 3; ++i)
                 f.Press(VK_BACK, 8);
             f.Ctrl('Z');
         },
         "hello world", 10, -1},
        {"a Delete run at one place",
         [](Field& f)
         {
             f.mEdit.SetText("hello");
             f.Press(VK_HOME);
             f.Press(VK_DELETE);
             // Delete removes the characters after the caret, so the caret stays at 0 while 'h'
             // and 'e' go.
             f.Press(VK_DELETE);
         },
         "llo", 0, -1},
        {"Backspace at the start deletes nothing",
         [](Field& f)
         {
             f.mEdit.SetText("ab");
             f.Press(VK_HOME);
             f.Press(VK_BACK, 8);
         },
         "ab", 0, -1},
        {"Shift+Left selects the last letter",
         [&](Field& f)
         {
             f.mEdit.SetText("hello");
             f.Press(VK_END);
             // Shift+Left moves the caret to 4 and leaves the anchor at 5, the caret's previous
             // place.
             shift(f, VK_LEFT);
         },
         "hello", 4, 5},
        {"then Left goes before it and clears",
         [&](Field& f)
         {
             f.mEdit.SetText("hello");
             f.Press(VK_END);
             shift(f, VK_LEFT);
             // Left with a selection only clears it, because the caret is already before the last
             // letter.
             f.Press(VK_LEFT);
         },
         "hello", 4, -1},
        {"Right with a selection goes to its end",
         [&](Field& f)
         {
             f.mEdit.SetText("hello");
             f.Press(VK_HOME);
             shift(f, VK_RIGHT);
             shift(f, VK_RIGHT);
             // Two Shift+Rights give caret 2 with anchor 0. Right then collapses to the
             // selection's end, 2, instead of moving on to 3.
             f.Press(VK_RIGHT);
         },
         "hello", 2, -1},
        {"Ctrl+Right from the start",
         [&](Field& f)
         {
             f.mEdit.SetText("abc def");
             f.Press(VK_HOME);
             // Both Ctrl+Right from the start and Ctrl+Left from the end land at 4 in "abc def",
             // the start of the second word.
             ctrlKey(f, VK_RIGHT);
         },
         "abc def", 4, -1},
        {"Ctrl+Left from the end",
         [&](Field& f)
         {
             f.mEdit.SetText("abc def");
             f.Press(VK_END);
             ctrlKey(f, VK_LEFT);
         },
         "abc def", 4, -1},
        {"SetText selects all: typing replaces",
         [](Field& f)
         {
             f.mEdit.SetText("old");
             // SetText selects the whole text, so the first character typed replaces it.
             f.Type("n");
         },
         "n", 1, -1},
        {"Backspace deletes the selection",
         [&](Field& f)
         {
             f.mEdit.SetText("hello");
             f.Press(VK_END);
             shift(f, VK_LEFT);
             shift(f, VK_LEFT);
             f.Press(VK_BACK, 8);
         },
         "hel", 3, -1},
        {"maximum characters",
         [](Field& f)
         {
             f.mEdit.mMaxChars = 3;
             f.Type("abcd");
         },
         "abc", 3, -1},
        // Cutting the text keeps the selection's far end inside it.
        {"maximum characters with a selection to the end",
         [&](Field& f)
         {
             f.mEdit.SetText("abcdef");
             f.Press(VK_END);
             shift(f, VK_HOME);
             // After Shift+Home, the caret is 0 and the anchor 6. Once mMaxChars is 3, the next
             // edit cuts the text to "abc" and pulls the anchor in to 3, and Shift+Right moves the
             // caret to 1.
             f.mEdit.mMaxChars = 3;
             shift(f, VK_RIGHT);
         },
         "abc", 1, 3},
        {"maximum pixels",
         [](Field& f)
         {
             // Characters are 10 pixels wide, so four fit in 45 pixels and the fifth, ending at
             // 50, is refused.
             f.mEdit.mMaxPixels = 45;
             f.Type("abcdef");
         },
         "abcd", 4, -1},
        {"control characters and missing glyphs are not inserted",
         [](Field& f)
         {
             f.Type("a");
             // The first two are control characters and '~' has no glyph in the fixed font, so
             // only a and b remain.
             f.Type("\x01\x1B~");
             f.Type("b");
         },
         "ab", 2, -1},
        {"Ctrl+X cuts",
         [&](Field& f)
         {
             f.mEdit.SetText("hello");
             f.Press(VK_END);
             shift(f, VK_LEFT);
             shift(f, VK_LEFT);
             f.Ctrl('X');
         },
         "hel", 3, -1},
        {"Ctrl+C keeps the selection",
         [](Field& f)
         {
             f.mEdit.SetText("hello");
             // SetText left everything selected, and the copy keeps that selection: caret 5,
             // anchor 0.
             f.Ctrl('C');
         },
         "hello", 5, 0},
        {"paste stops at CR",
         [](Field& f)
         {
             // Only the part before the CR is pasted, after the typed x.
             f.mHost.mClipboardText = "ab\rcd";
             f.Type("x");
             f.Ctrl('V');
         },
         "xab", 3, -1},
        {"paste drops missing glyphs",
         [](Field& f)
         {
             // The '~' and the tab are dropped, and pasting stops at the line feed, so the d never
             // arrives.
             f.mHost.mClipboardText = "a~b\tc\nd";
             f.Ctrl('V');
         },
         "abc", 3, -1},
        {"paste replaces the selection",
         [](Field& f)
         {
             f.mHost.mClipboardText = "XY";
             f.mEdit.SetText("hello");
             f.Press(VK_HOME);
             f.WithModifier(VK_SHIFT, [&] { f.Press(VK_RIGHT); });
             f.Ctrl('V');
         },
         "XYello", 2, -1},
        {"a paste with nothing kept still deletes the selection",
         [](Field& f)
         {
             f.mHost.mClipboardText = "~~";
             f.mEdit.SetText("hello");
             // Nothing from "~~" is kept, yet the selection that SetText made is still deleted.
             f.Ctrl('V');
         },
         "", 0, -1},
        {"an empty clipboard pastes nothing",
         [](Field& f)
         {
             f.mEdit.SetText("hello");
             // The text is unchanged, though the expected anchor of -1 shows that the selection is
             // cleared.
             f.Ctrl('V');
         },
         "hello", 5, -1},
        {"a paste undoes",
         [](Field& f)
         {
             f.mHost.mClipboardText = "XY";
             f.Type("ab");
             f.Ctrl('V');
             // The undo takes back only the paste, so the typed "ab" remains.
             f.Ctrl('Z');
         },
         "ab", 2, -1},
        {"extended characters", [](Field& f) { f.Type("caf\xE9"); }, "caf\xE9", 4, -1},
        {"extended characters switched off",
         [](Field& f)
         {
             f.mHost.mExtendedChars = false;
             // With the host's mExtendedChars off, the character above the ASCII range is refused.
             f.Type("caf\xE9");
         },
         "caf", 3, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Field f;
        // Each case gets a fresh Field, so no text, selection, undo state or clipboard carries
        // over.
        c.act(f);
        EXPECT_EQ(f.mEdit.mString, c.text);
        EXPECT_EQ(f.mEdit.mCursorPos, c.caret);
        EXPECT_EQ(f.mEdit.mHilitePos, c.hilite);
    }
}

TEST(EditWidget, CopiesWhatIsShown)
{
    struct Case
    {
        char passwordChar;
        char key;
        const char* clipboard;
        const char* textAfter;
    };
    const Case cases[] = {
        {0, 'C', "cret", "secret"},
        {'*', 'C', "****", "secret"},
        {'*', 'X', "****", "se"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.key) + (c.passwordChar ? " password" : " plain"));
        Field f;
        f.mEdit.mPasswordChar = c.passwordChar;
        f.mEdit.SetText("secret");
        f.Press(platform::VK_HOME);
        f.Press(platform::VK_RIGHT);
        f.Press(platform::VK_RIGHT);
        f.WithModifier(platform::VK_SHIFT, [&] { f.Press(platform::VK_END); });
        // Home and two Rights put the caret at 2, and Shift+End selects the last four characters.
        // With a password character, the copy holds the mask rather than the text, and a cut still
        // removes the real characters.
        f.Ctrl(c.key);
        EXPECT_EQ(f.mHost.mClipboardText, c.clipboard);
        EXPECT_EQ(f.mEdit.mString, c.textAfter);
    }
}

TEST(EditWidget, ListenerVetoesAndEnter)
{
    Field f;
    f.mListener.mCharFilter = [](char c) { return c != '9'; };
    f.mListener.mTextFilter = [](const std::string& t)
    { return t.find("xx") == std::string::npos; };
    f.mListener.mKeyFilter = [](int key) { return key != platform::VK_HOME; };
    // The character filter refuses the '9' before anything changes.
    f.Type("a9x");
    EXPECT_EQ(f.mEdit.mString, "ax");
    // The vetoed text is rolled back entirely, and the undo copy is the state
    // before the last accepted edit.
    f.Type("x");
    EXPECT_EQ(f.mEdit.mString, "ax");
    EXPECT_EQ(f.mEdit.mCursorPos, 2);
    f.Press(platform::VK_HOME);
    // The key filter vetoes Home, so the caret stays at 2.
    EXPECT_EQ(f.mEdit.mCursorPos, 2);
    f.Press(platform::VK_RETURN, 13);
    EXPECT_EQ(f.mListener.mEntered, std::vector<std::string>{"7:ax"});
    f.Ctrl('Z');
    // The typed a and x formed one undo step, so the undo empties the field.
    EXPECT_EQ(f.mEdit.mString, "");
}

// --- Mouse -----------------------------------------------------------------

TEST(EditWidget, MouseSelects)
{
    using platform::WM_LBUTTONDBLCLK;
    using platform::WM_LBUTTONDOWN;
    using platform::WM_LBUTTONUP;
    using platform::WM_MOUSEMOVE;
    // Characters are 10 pixels wide: the caret goes after character i from
    // x = 10 * i + 10 on.
    {
        SCOPED_TRACE("drag");
        Field f;
        f.mEdit.SetText("hello world");
        // By the rule above, x 30 gives caret 3 and x 75 gives 7. The drag keeps the press point,
        // 3, as the anchor.
        f.Mouse(WM_LBUTTONDOWN, 30);
        EXPECT_EQ(f.mEdit.mCursorPos, 3);
        EXPECT_EQ(f.mEdit.mHilitePos, -1);
        f.Mouse(WM_MOUSEMOVE, 75);
        f.Mouse(WM_LBUTTONUP, 75);
        EXPECT_EQ(f.mEdit.mCursorPos, 7);
        EXPECT_EQ(f.mEdit.mHilitePos, 3);
        // A plain click clears it again.
        f.Mouse(WM_LBUTTONDOWN, 50);
        f.Mouse(WM_LBUTTONUP, 50);
        EXPECT_EQ(f.mEdit.mCursorPos, 5);
        EXPECT_EQ(f.mEdit.mHilitePos, -1);
    }
    {
        SCOPED_TRACE("double click selects a word without what follows it");
        Field f;
        f.mEdit.SetText("abc, def");
        f.Mouse(WM_LBUTTONDOWN, 20);
        f.Mouse(WM_LBUTTONUP, 20);
        // The double click selects "abc" from 0 to 3, leaving out the comma and space after it.
        f.Mouse(WM_LBUTTONDBLCLK, 20);
        f.Mouse(WM_LBUTTONUP, 20);
        EXPECT_EQ(f.mEdit.mHilitePos, 0);
        EXPECT_EQ(f.mEdit.mCursorPos, 3);
        f.Ctrl('C');
        EXPECT_EQ(f.mHost.mClipboardText, "abc");
    }
    {
        SCOPED_TRACE("a click left of a scrolled field scrolls back");
        Field f(60);
        f.Type("abcdefghijkl");
        // A 60-pixel field cannot show twelve 10-pixel characters, so the typing scrolled it.
        EXPECT_GT(f.mEdit.mLeftPos, 0);
        f.Mouse(WM_LBUTTONDOWN, 0);
        f.Mouse(WM_LBUTTONUP, 0);
        EXPECT_EQ(f.mEdit.mCursorPos, 0);
        EXPECT_EQ(f.mEdit.mLeftPos, 0);
    }
}

TEST(EditWidget, ScrollingStopsAtACharacterWiderThanTheField)
{
    // A field narrower than one character must not scroll forever.
    Field f(12);
    f.Type("abc");
    EXPECT_EQ(f.mEdit.mString, "abc");
    // Each character is wider than the 12-pixel field, so scrolling stops at 2, leaving the last
    // letter at the left.
    EXPECT_EQ(f.mEdit.mLeftPos, 2);
}

TEST(EditWidget, CaretBlinksOnlyWithFocus)
{
    Field f;
    // With focus, the caret is hidden after 41 update passes and shown again after 82.
    for (int i = 0; i < 41; ++i)
        f.mManager.RunUpdatePass();
    EXPECT_FALSE(f.mEdit.mCaretVisible);
    for (int i = 0; i < 41; ++i)
        f.mManager.RunUpdatePass();
    EXPECT_TRUE(f.mEdit.mCaretVisible);
    // Taking focus away hides the caret at once, and later passes do not bring it back.
    f.mManager.SetFocusWidget(nullptr);
    EXPECT_FALSE(f.mEdit.mCaretVisible);
    for (int i = 0; i < 100; ++i)
        f.mManager.RunUpdatePass();
    EXPECT_FALSE(f.mEdit.mCaretVisible);
}

// --- The platform clipboard's conversions ------------------------------------

TEST(Clipboard, ConvertsBetweenCp1252AndUtf8)
{
    struct Case
    {
        std::string cp1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"plain\r\nline", "plain\r\nline"},
        {"caf\xE9 \x80 \x93q\x94", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"},
    };
    for (const Case& c : cases)
    {
        // Each pair converts in both directions; CR LF and plain ASCII pass through unchanged.
        EXPECT_EQ(platform::ClipboardCp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(platform::ClipboardUtf8ToCp1252(c.utf8), c.cp1252);
    }
    // What cp1252 lacks, and broken sequences, become '?'.
    EXPECT_EQ(platform::ClipboardUtf8ToCp1252("\xE2\x82\xAA x \xFF"), "? x ?");
    // Without a window the process keeps a clipboard of its own.
    ASSERT_TRUE(platform::SetClipboardText("na\xEFve\r\n"));
    EXPECT_EQ(platform::GetClipboardText(), "na\xEFve\r\n");
}

} // namespace
