// The riddle panel: see mv_riddle_dlg.h.

#include "puzzles/boards/mv_riddle_dlg.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"
#include "widgets/xe_widget_hlink.h"

#include <memory>
#include <stdexcept>

namespace
{
// These are the colours of the response links, plain and under the pointer.
const FrameworkX::Color kLineColor(246, 206, 133);
const FrameworkX::Color kLineHoverColor(255, 235, 200);
const FrameworkX::Color kQuestionColor(234, 181, 89);
} // namespace

MvRiddleDlg::MvRiddleDlg(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                         const std::string& closeImageId)
    : MvPuzzleWidget(std::move(host), key, kBgImage, closeImageId)
{
    // The closing fade lasts as long as the opening one.
    mCloseTime = kFadeUpdates;
    StartFadeIn(kOpening, kFadeUpdates);
    CreateCloseButton(0, 0);
    mCloseButton->SetDisabled(false);
    mCloseButton->StartAlphaFade(0, 255, kFadeUpdates);
    // The panel starts at the background's size, and SetRiddle may widen it but never changes the
    // height.
    FrameworkX::Image* bg = mHost->PuzzleImage(kBgImage);
    mPanelWidth = bg->GetCelWidth();
    mPanelHeight = bg->GetCelHeight();
}

MvRiddleDlg* MvRiddleDlg::OpenOver(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                                   const MvRiddleInfo* record)
{
    if (!host)
        throw std::runtime_error("AddRiddleWidget(): no level");
    // A riddle that is not there leaves the level untouched: an empty panel
    // over it would only write -1.
    if (!record)
        throw std::runtime_error(kMissingRecord);
    // Each picture and the font is looked up before anything is made, so a missing one throws with
    // the level unchanged.
    host->PuzzleImage(kBgImage);
    host->PuzzleImage(kCloseImage);
    host->PuzzleFont(kFont);

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    // The unique_ptr frees the dialog if Resize throws before AddChild takes it.
    auto dialog = std::make_unique<MvRiddleDlg>(host, key, kCloseImage);
    dialog->Resize(0, 0, level.mWidth, level.mHeight);
    MvRiddleDlg* added = dialog.release();
    level.AddChild(added);
    // SetRiddle must come after Resize, since it places the lines from mWidth and mHeight, and
    // before Layout, which centres the panel with the width SetRiddle may have widened.
    added->SetRiddle(*record);
    added->Layout();
    added->Invalidate();
    return added;
}

void MvRiddleDlg::SetRiddle(const MvRiddleInfo& record)
{
    FrameworkX::Font* font = mHost->PuzzleFont(kFont);
    mRules.Load(record);
    int widest = 0;
    for (const std::string& label : mRules.Labels())
        widest = std::max(widest, font->StringWidth(label));
    // For example, a widest label of 500 px needs 500 + 2 * 52 = 604. If that exceeds the
    // background's width, the panel becomes 604 and both text areas become 500 wide; otherwise
    // they stay 434.
    if (widest + 2 * kMargin > mPanelWidth)
    {
        mPanelWidth = widest + 2 * kMargin;
        mQuestionRect.mWidth = widest;
        mLinesRect.mWidth = widest;
    }
    // This is the same centring as Layout's, computed here because the lines are placed before
    // Layout runs.
    const float px = float(mWidth - mPanelWidth) * 0.5f;
    const float py = float(mHeight - mPanelHeight - kBottomGap);
    mQuestion = record.mQuestion;
    mWinText = record.mWinText;

    const int lineHeight = font->GetHeight() + 2;
    int y = static_cast<int>(py + kLinesTop);
    for (size_t i = 0; i < mRules.Labels().size(); ++i)
    {
        const std::string& label = mRules.Labels()[i];
        // Link ids count from 1 in response order. Choose subtracts 1 to compare with the answer
        // index.
        auto* line = AddPuzzleControl(new XeWidgetHyperlink(int(i) + 1, this));
        line->SetFont(font);
        line->mLabel = label;
        line->mColor = kLineColor;
        line->mOverColor = kLineHoverColor;
        line->StartAlphaFade(0, 255, kFadeUpdates);
        // Each link is as wide as its label and 2 px taller than the font. Lines step by font
        // height + 4, so with a 20 px font they start at 175, 199 and 223 below the panel's top.
        line->Resize(static_cast<int>(px + kMargin), y, font->StringWidth(label), lineHeight);
        mLines.push_back(line);
        y += font->GetHeight() + 4;
    }
}

void MvRiddleDlg::Layout()
{
    const int px = (mWidth - mPanelWidth) / 2;
    const int py = mHeight - mPanelHeight - kBottomGap;
    mPanelPos = XeVector2d(float(px), float(py));
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    mCloseButton->Resize(px + mPanelWidth - close->GetCelWidth(), py, close->GetCelWidth(),
                         close->GetCelHeight());
}

void MvRiddleDlg::Close()
{
    // A second close is ignored, so the closing fade starts only once.
    if (mState == kClosing || mState == kGone)
        return;
    BeginClosing(kClosing);
    // The first link fades with the panel. After a choice it is the only link left visible.
    if (!mLines.empty())
        mLines.front()->StartAlphaFade(255, 0, mCloseTime);
}

void MvRiddleDlg::OfferClose()
{
    FrameworkX::Font* font = mHost->PuzzleFont(kFont);
    XeWidgetHyperlink* first = mLines.front();
    // The first link becomes the close offer, resized to its new label. The others are hidden and
    // disabled, so only the first can still be clicked.
    first->mLabel = mHost->PuzzleString(kCloseLine);
    first->Resize(first->mX, first->mY, font->StringWidth(first->mLabel), first->mHeight);
    for (size_t i = 1; i < mLines.size(); ++i)
    {
        mLines[i]->SetVisible(false);
        mLines[i]->SetDisabled(true);
    }
}

void MvRiddleDlg::ButtonClicked(int id)
{
    if (mState == kClosing || mState == kGone)
        return;
    if (id == kCloseButtonId)
    {
        Close();
        return;
    }
    // Only the first choice is judged. A click after it, on the close offer, gets kClose, and that
    // link is disabled so it cannot be clicked again during the fade.
    switch (mRules.Choose(id))
    {
    case MvRiddleRules::Outcome::kClose:
        mLines.front()->SetDisabled(true);
        Close();
        return;
    case MvRiddleRules::Outcome::kRight:
        mHost->PuzzlePlaySfx(kRightSound);
        mSolved = true;
        // The win text replaces the question, and the panel draws it in the question's place.
        mQuestion = mWinText;
        break;
    case MvRiddleRules::Outcome::kWrong:
        mHost->PuzzlePlaySfx(kWrongSound);
        // The rules pick the remark from a random number, and the string id adds 2 to it. For
        // example, 0 gives "MV_HELP_RIDDLE_02".
        mQuestion = mHost->PuzzleString(kRemarkPrefix +
                                        std::to_string(MvRiddleRules::RemarkFor(mHost->PuzzleRand()) + 2));
        break;
    }
    OfferClose();
}

void MvRiddleDlg::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kOpening:
        if (CountDown())
            mState = kPlaying;
        break;
    case kClosing:
        if (CountDown())
        {
            // -1 is written first and overwritten with 1 when solved. Every close therefore leaves
            // a value, including a close before any choice.
            LevelData().SetVal(mKey, -1);
            if (mSolved)
                LevelData().SetVal(mKey, 1);
            FinishClosing(kGone);
        }
        break;
    default:
        break;
    }
}

void MvRiddleDlg::Draw(FrameworkX::Graphics* g)
{
    if (mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    const int alpha = FadeAlpha(mPanelAlpha, 255);
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, alpha));
    FrameworkX::Image* bg = mHost->PuzzleImage(kBgImage);
    const float px = mPanelPos.x, py = mPanelPos.y;
    // An unwidened panel draws the background cel as is. A widened one stretches it as a
    // nine-slice box to mPanelWidth by mPanelHeight, with its corner rounded to the nearest pixel.
    if (mPanelWidth <= bg->GetCelWidth())
        g->DrawImage(bg, static_cast<int>(px), static_cast<int>(py), bg->GetCelRect(0));
    else
        g->DrawNineSlice(FrameworkX::Rect(static_cast<int>(px + 0.5f), static_cast<int>(py + 0.5f),
                                          mPanelWidth, mPanelHeight),
                         bg->GetCelRect(0), bg);
    FrameworkX::Font* font = mHost->PuzzleFont(kFont);
    g->SetFont(font);
    g->SetColor(FrameworkX::Color(kQuestionColor.mRed, kQuestionColor.mGreen, kQuestionColor.mBlue,
                                  alpha));
    // The question's first baseline is kQuestionTop below the panel, plus the font's ascent less
    // its padding.
    const int y = static_cast<int>(py + kQuestionTop) - font->GetAscentPadding() + font->GetAscent();
    // Wrapping uses mQuestionRect's width, which follows any widening from SetRiddle.
    g->DrawStringWordWrapped(mQuestion, static_cast<int>(px + kMargin), y, mQuestionRect.mWidth, -1,
                             0, nullptr);
}
