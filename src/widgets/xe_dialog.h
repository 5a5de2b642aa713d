#pragma once
// The framework's message box: a framed, draggable window with a title line,
// a word-wrapped body, an optional footer line and up to two buttons. It
// reports through a DialogListener and, for callers that wait, through a
// stored result. Its buttons are top-level widgets of the manager kept just
// above the dialog, added and removed with it.

#include "widgets/xe_dialog_button.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

#include <climits>
#include <string>

namespace FrameworkX
{

class Font;
class Image;

class Dialog : public Widget, public ButtonListener
{
public:
    enum ButtonMode
    {
        BUTTONS_YES_NO = 1,
        BUTTONS_OK_CANCEL = 2,
        BUTTONS_FOOTER = 3, // one button labelled with the footer
    };

    enum ButtonId
    {
        ID_YES = 1000,
        ID_NO = 1001,
        ID_OK = 1000,
        ID_CANCEL = 1001,
    };

    enum ColorIndex
    {
        COLOR_HEADER = 0,
        COLOR_LINES = 1,
        COLOR_FOOTER = 2,
        COLOR_BUTTON_TEXT = 3,
        COLOR_BUTTON_TEXT_HILITE = 4,
        COLOR_BKG = 5,
        COLOR_OUTLINE = 6,
    };

    DialogListener* mDialogListener; // may be null
    // Nine-part frame; null draws the plain frame.
    Image* mComponentImage;
    DialogButton* mYesButton = nullptr; // owned
    DialogButton* mNoButton = nullptr;  // owned
    std::string mHeader;
    // In button mode 3 the label of the only button, not drawn as a line.
    std::string mFooter;
    // Word-wrapped; may hold colour tags.
    std::string mLines;
    int mButtonMode;
    // Owned clones; the header font also draws the footer.
    Font* mHeaderFont = nullptr;
    Font* mLinesFont = nullptr;
    int mTextJustify = 0;
    int mLineSpacingOffset = 0;
    int mButtonHeight;
    // The frame inside the bounds, and the text inside the frame.
    Margins mBackgroundInsets;
    Margins mContentInsets{24, 24, 24, 24};
    int mSpaceAfterHeader = 10;
    bool mDragging = false;
    // Where the dialog was grabbed, in its own coordinates.
    int mDragGrabX = 0;
    int mDragGrabY = 0;
    int mId;
    bool mIsModal;
    // The id of the clicked button; INT_MAX while unanswered.
    int mResult = INT_MAX;
    int mButtonGap = 8;
    int mButtonSideInset = 0;

    Dialog(Image* componentImage, Image* buttonImage, int id, bool modal, const std::string& header,
           const std::string& lines, const std::string& footer, int buttonMode);
    ~Dialog() override;

    void OnAttachedToManager(WidgetManager* manager) override;
    void OnDetachedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void OnZOrderChanged() override;
    // Entries 3 and 4 also colour the buttons' labels.
    void SetColorAt(int index, const Color& color) override;
    void Resize(int x, int y, int width, int height) override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    void MouseButtonUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;
    virtual void UseButtonFont(Font* font);
    virtual void UseTitleFont(Font* font);
    virtual void UseBodyFont(Font* font);
    // The height the dialog needs at this width.
    virtual int MeasureHeight(int width);
    virtual bool IsModal();
    // Steps the application's main loop until a button is clicked, the
    // dialog leaves the widget tree or the application stops; then, with
    // autoKill, closes the dialog. The clicked button's id, else INT_MAX.
    // Call it from outside an update pass: the loop runs update passes.
    virtual int RunUntilAnswered(bool autoKill);

    void ButtonPressed(int id) override;
    void ButtonClicked(int id) override;

protected:
    // The system faces stand in for fonts never given.
    void EnsureFonts();
    // The height of the insets, the header and the wrapped lines, the lines
    // wrapped textSlack pixels short of the inner width; above tells
    // whether anything was measured, for the gap before what follows.
    int MeasureTextHeight(int width, int textSlack, bool& above);

private:
    void LayoutButtons();
};

} // namespace FrameworkX
