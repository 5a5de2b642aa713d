// The typed answer's widget shell: the data dialog's life cycle, the edit
// box and the two buttons, and the drawing. Timed steps count fixed updates.

#include "puzzles/boards/mv_question_answer.h"

#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "puzzles/boards/mv_answer_rules.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "widgets/xe_widget_button.h"
#include "widgets/xe_widget_edit.h"

#include <memory>
#include <stdexcept>

namespace
{

// The edit box's colour slots 0..4.
const int kEditColors[5][3] = {
    {68, 78, 61}, {43, 51, 36}, {200, 200, 200}, {200, 200, 200}, {82, 92, 75}};

} // namespace

MvQuestionAnswer::MvQuestionAnswer(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                                   const std::string& answer, const std::string& question)
    : MvPuzzleWidget(std::move(host), key, kBgImage, kCloseImage), mQuestion(question),
      mAnswer(answer)
{
    // Closing fades for as long as opening did.
    mCloseTime = kDialogFadeUpdates;
    mQuestionFont = mHost->PuzzleFont(kQuestionFont);
    FrameworkX::Font* buttonFont = mHost->PuzzleFont(kButtonFont);
    FrameworkX::Font* editFont = mHost->PuzzleFont(kEditFont);
    StartFadeIn(kOpening, kDialogFadeUpdates);
    // The controls are made at 0,0, and Layout moves them onto the panel.
    CreateCloseButton(0, 0);
    mOkButton = AddPuzzleButton(kButtonImage, kOkButtonId, 0, 0);
    mOkButton->SetFont(buttonFont);
    mOkButton->mLabel = mHost->PuzzleString(kOkLabel);
    SetButtonsDisabled(false);
    FadeButtons(0, 255, kDialogFadeUpdates);
    // The edit box fades in together with the buttons. Its five colour slots come from
    // kEditColors.
    mEdit = AddPuzzleControl(new XeWidgetEdit(this));
    mEdit->SetFont(editFont);
    mEdit->SetColorsRGB(kEditColors, 5);
    mEdit->StartAlphaFade(0, 255, kDialogFadeUpdates);
}

MvQuestionAnswer* MvQuestionAnswer::OpenOver(std::shared_ptr<MvPuzzleHost> host,
                                             const std::string& key, const std::string& answer,
                                             const std::string& question)
{
    if (!host)
        throw std::runtime_error("AddAnswerWidget(): no level");
    // Nothing is made while a picture or a font is missing.
    for (const char* id : {kBgImage, kCloseImage, kButtonImage})
        host->PuzzleImage(id);
    for (const char* id : {kEditFont, kButtonFont, kQuestionFont})
        host->PuzzleFont(id);

    FrameworkX::Widget& level = host->PuzzleLevel();
    // The widget is held by unique_ptr until AddChild takes it, so a throw from Resize frees it
    // and leaves the level untouched.
    auto puzzle = std::make_unique<MvQuestionAnswer>(host, key, answer, question);
    puzzle->Resize(0, 0, level.mWidth, level.mHeight);
    MvQuestionAnswer* added = puzzle.release();
    level.AddChild(added);
    // Layout runs after Resize and AddChild because it centres on mWidth and mHeight and gives the
    // edit box the keyboard focus.
    added->Layout();
    added->Invalidate();
    return added;
}

void MvQuestionAnswer::Layout()
{
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    // For example, an 800x600 level and a 266x190 panel give x = 267 and y = 600 - 190 - 80 = 330.
    const int x = (mWidth - mPanelWidth) / 2;
    const int y = mHeight - mPanelHeight - kBottomGap;
    mPanelPos = XeVector2d(float(x), float(y));

    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    mCloseButton->Resize(x + mPanelWidth - close->GetCelWidth(), y, close->GetCelWidth(),
                         close->GetCelHeight());

    FrameworkX::Image* button = mHost->PuzzleImage(kButtonImage);
    const int bw = button->GetCelWidth(), bh = button->GetCelHeight();
    // The OK button's bottom sits on the text area's bottom. With y 330 and a 30-high button, okY
    // = 330 + 30 + 142 - 30 = 472, and the button is centred in the 220-wide area.
    const int okY = y + mTextRect.mY + mTextRect.mHeight - bh;
    mOkButton->Resize(x + mTextRect.mX + (mTextRect.mWidth - bw) / 2, okY, bw, bh);

    const int editHeight = mHost->PuzzleFont(kEditFont)->GetHeight() + 4;
    // The edit box is 4 px taller than its font and sits 10 px above the OK button, inset 5 px on
    // each side of the text area.
    mEdit->Resize(x + mTextRect.mX + 5, okY - editHeight - 10, mTextRect.mWidth - 10, editHeight);
    mHost->PuzzleSetFocus(mEdit);
}

void MvQuestionAnswer::SubmitAnswer(const std::string& typed)
{
    // Once closing, a later Return or OK is ignored, which keeps it to one try per opening.
    if (mState >= kClosing)
        return;
    const MvAnswerVerdict verdict = MvJudgeAnswer(typed, mAnswer);
    // Only one of mSolved and mShowMessage is set. The write or the remark waits until the fade
    // ends in Update.
    if (verdict == MvAnswerVerdict::kRight)
        mSolved = true;
    else
    {
        mShowMessage = true;
        mMessage = MvAnswerRemark(verdict);
    }
    Close();
}

void MvQuestionAnswer::Close()
{
    if (mState >= kClosing)
        return;
    BeginClosing(kClosing);
    // The edit box fades out over the same mCloseTime as the panel.
    mEdit->StartAlphaFade(255, 0, mCloseTime);
}

void MvQuestionAnswer::ButtonClicked(int id)
{
    // Any other id, that is the close button, closes without judging, so neither flag is set.
    if (id == kOkButtonId)
        SubmitAnswer(mEdit->mString);
    else
        Close();
}

void MvQuestionAnswer::EditTextEntered(int, const std::string& text)
{
    // Return in the edit box submits the text the box hands over, just as OK does.
    SubmitAnswer(text);
}

void MvQuestionAnswer::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kOpening:
        // Playing begins once the opening countdown runs out.
        if (CountDown())
            mState = kPlaying;
        break;
    case kClosing:
        if (CountDown())
        {
            // The result comes only after the closing fade: true for a right answer, or the remark
            // on the info line for 200 updates. Closing with the close button does neither.
            if (mSolved)
                WriteResultTrue();
            if (mShowMessage)
                mHost->PuzzleShowInfo(mMessage, 0, kRemarkTime);
            FinishClosing(kGone);
        }
        break;
    default:
        break;
    }
}

// Clicks beside the controls go nowhere.
void MvQuestionAnswer::MouseLeave() {}

void MvQuestionAnswer::MouseUp(int, int, int) {}

void MvQuestionAnswer::MouseDrag(int, int) {}

void MvQuestionAnswer::DrawOverlay(FrameworkX::Graphics*) {}

void MvQuestionAnswer::Draw(FrameworkX::Graphics* g)
{
    // Once gone, nothing is drawn.
    if (mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    g->SetColorizeImages(true);
    // With colorizing on, the white colour's alpha carries the fade to the panel image.
    const FrameworkX::Color colour(255, 255, 255, FadeAlpha(mPanelAlpha, 255));
    g->SetColor(colour);
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    const int x = static_cast<int>(mPanelPos.x), y = static_cast<int>(mPanelPos.y);
    g->DrawImage(panel, x, y, panel->GetCelRect(0));
    g->SetFont(mQuestionFont);
    // The question's first baseline is the text area's top plus the font's ascent less its
    // padding, wrapped to the area's width.
    g->DrawStringWordWrapped(
        mQuestion, x + mTextRect.mX,
        y + mTextRect.mY + mQuestionFont->GetAscent() - mQuestionFont->GetAscentPadding(),
        mTextRect.mWidth, -1, 0, nullptr);
}
