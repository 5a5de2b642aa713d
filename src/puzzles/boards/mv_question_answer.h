#pragma once
// The typed answer: a data dialog over the level showing a question, a
// one-line edit box and an OK button. Return in the box or the OK button
// judges the typed text (mv_answer_rules.h) and closes the panel: one try
// per opening. 25 updates of fading later a right answer writes the bool
// true under the key into the level's custom data, an empty or wrong one
// shows its remark as the level's information line instead. The close
// button closes without either. The panel does not darken the level, and
// the cursor is left as it was.

#include "graphics/xe_geometry.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"
#include "widgets/xe_listeners.h"

namespace FrameworkX
{
class Font;
}
class XeWidgetEdit;

class MvQuestionAnswer : public MvPuzzleWidget, public FrameworkX::EditListener
{
public:
    enum State
    {
        kOpening = 0,
        kPlaying = 1,
        kClosing = 2,
        kGone = 3,
    };
    static constexpr int kOkButtonId = 1;
    static constexpr int kBottomGap = 80;
    // How long the remark stays on the information line, in updates.
    static constexpr int kRemarkTime = 200;
    static constexpr const char* kBgImage = "MV_IMG_INTF_MV_DIALOG_BOX";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_PUZZLE_DIALOG_CLOSE";
    static constexpr const char* kButtonImage = "MV_IMG_INTF_DIALOG_BUTTON";
    static constexpr const char* kEditFont = "XE_FNT_DEFAULT";
    static constexpr const char* kButtonFont = "MV_FONT_DLG_BUTTON";
    static constexpr const char* kQuestionFont = "MV_FONT_PLAYER_NAME";
    static constexpr const char* kOkLabel = "MV_INTF_CLOSE";

    std::string mQuestion;
    std::string mAnswer;
    std::string mMessage;
    bool mShowMessage = false;
    XeWidgetButton* mOkButton = nullptr; // a child, owned
    XeWidgetEdit* mEdit = nullptr;       // a child, owned
    FrameworkX::Font* mQuestionFont = nullptr;
    // The question and answer area, relative to the panel's corner.
    FrameworkX::Rect mTextRect{23, 30, 220, 142};

    // Starts the fade-in; the close and OK buttons and the edit box fade in
    // and work from the start. A missing picture or font throws.
    MvQuestionAnswer(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                     const std::string& answer, const std::string& question);

    // The script's opening: every picture and font checked before anything
    // is made, then the widget over the level, added, Layout, invalidated.
    static MvQuestionAnswer* OpenOver(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                                      const std::string& answer, const std::string& question);

    // The panel centred across the level, its bottom kBottomGap above the
    // level's; the controls on it; the keyboard focus to the edit box.
    void Layout();
    // Judges the typed text and closes; nothing once closing.
    void SubmitAnswer(const std::string& typed);
    void Close();

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;
    void DrawOverlay(FrameworkX::Graphics* g) override;
    void MouseLeave() override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void ButtonClicked(int id) override;
    void EditTextEntered(int id, const std::string& text) override;
};
