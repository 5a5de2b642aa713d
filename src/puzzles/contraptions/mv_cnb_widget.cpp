// The code lock's widget shell: the keypad, the typed texts and the
// object-bound panel's life cycle over the rules. Timed steps count fixed
// updates; the fades and the typing advance by drawn frames.

#include "puzzles/contraptions/mv_cnb_widget.h"

#include "gamedata/xe_custom_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_game_object.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{

// The keypad, relative to the panel's corner: digit 1 + 3r + c at
// (48 + 87c, 165 + 87r), enter below.
constexpr float kKeyLeft = 48;
constexpr float kKeyTop = 165;
constexpr float kKeyStep = 87;
constexpr float kEnterX = 48;
constexpr float kEnterY = 436;
// The panel is centred in the level less this band, raised by kRaise / 2.
constexpr float kBottomBand = 80;
constexpr float kRaise = 10;
constexpr float kStartText = 1; // one letter per update

} // namespace

MvCnBWidget::MvCnBWidget(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                         const std::string& key, const std::string& bgImageId,
                         const std::string& closeImageId)
    : MvPuzzleWidget(std::move(host), key, bgImageId, closeImageId), mObject(object),
      mRules(object ? object->mCsData.GetInt("Answer") : 0)
{
    mHost->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
}

MvCnBWidget* MvCnBWidget::OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                   const std::string& key)
{
    // A missing host throws before any lookup.
    if (!host)
        throw std::runtime_error("AddCnBLockWidget(): no level");
    // Nothing is made while a picture or font is missing.
    for (const char* id : {kBgImage, kCloseImage, kEnterImage})
        host->PuzzleImage(id);
    for (int digit = 1; digit <= 9; ++digit)
        host->PuzzleImage(DigitImage(digit));
    host->PuzzleFont(kEntryFont);
    host->PuzzleFont(kCountsFont);
    // A code the keypad cannot enter would lock the player out.
    if (object)
        if (const std::string why = MvCnBRules::CheckAnswer(object->mCsData.GetInt("Answer"));
            !why.empty())
            throw std::runtime_error("AddCnBLockWidget(): " + why);

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    // CreateButtons reads the mPanelPos that Open sets, so Open must come first.
    auto lock = std::make_unique<MvCnBWidget>(host, object, key, kBgImage, kCloseImage);
    lock->Resize(0, 0, level.mWidth, level.mHeight);
    lock->Open();
    // From here the level gets the raw pointer; the unique_ptr only guarded the widget while
    // Resize and Open ran.
    MvCnBWidget* added = lock.release();
    level.AddChild(added);
    added->CreateButtons();
    added->Invalidate();
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

void MvCnBWidget::Open()
{
    mCloseTime = kPanelCloseUpdates;
    FrameworkX::Image* panel = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = panel->GetCelWidth();
    mPanelHeight = panel->GetCelHeight();
    const FrameworkX::Widget& level = mHost->PuzzleLevel();
    // A level 600 high with a panel 480 high gives ((600 - 80) - 480 - 10) / 2 = 15.
    mPanelPos = XeVector2d(CentredPanelX(), ((float(level.mHeight) - kBottomBand) -
                                             float(mPanelHeight) - kRaise) /
                                                2.0f);
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The close button hangs below the panel, its right edge on the panel's right edge.
    CreateCloseButton(mPanelPos.x + float(mPanelWidth - close->GetCelWidth()),
                      mPanelPos.y + float(mPanelHeight));
    OpenPanel(kOpening, kPanelOpenUpdates);

    mFontId = kEntryFont;
    // Each opening starts a fresh game with the same answer and no guesses.
    mRules = MvCnBRules(mRules.mAnswer);
    mTextDirty = false;
    FrameworkX::Font* font = mHost->PuzzleFont(mFontId);
    mEntryText.SetText("0", font, 87);
    mEntryText.Start(kStartText);
    // The list starts empty: no guess yet.
    mFeedbackText.Reset();
    mEntryMode = true;
    mFeedbackKind = 0;
}

void MvCnBWidget::CreateButtons()
{
    // Only buttons added from here are faded; any already in mButtons are left as they are.
    const size_t first = mButtons.size();
    AddPuzzleButton(kEnterImage, kEnterId, mPanelPos.x + kEnterX, mPanelPos.y + kEnterY);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // Button ids equal the digits, so ButtonClicked passes the id straight to PressDigit;
            // digit 5 (r 1, c 1) sits at (135, 252) from the panel's corner.
            const int digit = 1 + 3 * r + c;
            AddPuzzleButton(DigitImage(digit), digit, mPanelPos.x + kKeyLeft + kKeyStep * float(c),
                            mPanelPos.y + kKeyTop + kKeyStep * float(r));
        }
    for (size_t i = first; i < mButtons.size(); ++i)
        mButtons[i]->StartAlphaFade(0, 255, std::max(1, mTimer));
}

std::string MvCnBWidget::DigitImage(int digit)
{
    return "cnb_" + std::to_string(digit);
}

const char* MvCnBWidget::FeedbackText(int kind)
{
    static const char* const kTexts[] = {"s04_sc05_cnb2", "s04_sc05_cnb3", "s04_sc05_cnb4",
                                         "s04_sc05_cnb5"};
    // kind & 3 keeps any kind within the four sentences.
    return kTexts[kind & 3];
}

std::string MvCnBWidget::GuessLine(const MvCnBGuess& guess) const
{
    return MvCnBGuessLine(guess, MvCnBLabels::Split(mHost->PuzzleString(
                                     FeedbackText(guess.mScore.FeedbackKind()))));
}

int MvCnBWidget::ListedRows(FrameworkX::Font* font)
{
    // A missing font or a height below one counts as one pixel per row.
    const int step = font ? std::max(1, font->GetHeight()) : 1;
    // The list runs from kListTop to the window's bottom, 43 + 104 - 88 = 59 pixels, so a 20-pixel
    // font lists 2 rows; never fewer than 1.
    return std::max(1, (kWindowY + kWindowH - kListTop) / step);
}

std::vector<std::string> MvCnBWidget::ListedLines(FrameworkX::Font* font) const
{
    std::vector<std::string> lines;
    const size_t rows = size_t(ListedRows(font));
    // Walking backwards gives newest first, and the cap drops the oldest.
    for (auto it = mRules.mGuesses.rbegin(); it != mRules.mGuesses.rend() && lines.size() < rows;
         ++it)
        lines.push_back(GuessLine(*it));
    return lines;
}

// --- Keys -------------------------------------------------------------------------------

void MvCnBWidget::ButtonClicked(int id)
{
    // Update's own close after the success text goes through this check, so it must set kPlaying
    // first.
    if (mState != kPlaying)
        return;
    if (id == kCloseButtonId)
    {
        BeginClosing(kClosing);
        return;
    }
    if (id == kEnterId)
    {
        mHost->PuzzlePlaySfx(kKeySound);
        // A second enter after a check still clicks but scores nothing.
        if (!mRules.mChecked)
            CheckCode();
        return;
    }
    if (id < 1 || id > 9)
        return;
    mHost->PuzzlePlaySfx(kKeySound);
    // A rejected fourth digit changes no text, so nothing is marked dirty.
    if (mRules.PressDigit(id))
    {
        mFontId = kEntryFont;
        mEntryMode = true;
        mTextDirty = true;
    }
}

void MvCnBWidget::CheckCode()
{
    MvCnBScore score;
    // False for an enter without new digits; nothing changes then.
    if (!mRules.PressEnter(score))
        return;
    mTextDirty = true;
    mFontId = kCountsFont;
    mEntryMode = false;
    if (score.Solved())
    {
        mSolved = true;
        mTimer = kSolvedWaitUpdates;
        mState = kSolvedWait;
        // Keys stay dead through the solved wait and the success text.
        SetButtonsDisabled(true);
        mHost->PuzzlePlaySfx(kWonSound);
    }
    else
        mHost->PuzzlePlaySfx(kWrongSound);
    mFeedbackKind = score.FeedbackKind();
}

// --- Updates ----------------------------------------------------------------------------

void MvCnBWidget::RefreshText()
{
    mTextDirty = false;
    FrameworkX::Font* font = mHost->PuzzleFont(mFontId);
    mEntryText.Reset();
    // mEntryText is reset on both paths, so after a check the top line is blank until the next
    // digit.
    if (mEntryMode)
    {
        mEntryText.SetText(mRules.mEntry, font, kEntryWidth);
    }
    else if (!mRules.mGuesses.empty())
    {
        // The check's counts go to the top of the list; the top line waits
        // for the next digits.
        mFeedbackText.Reset();
        // The width is the window less its padding on both sides: 259 - 20 = 239.
        mFeedbackText.SetText(GuessLine(mRules.mGuesses.back()), mHost->PuzzleFont(kCountsFont),
                              kWindowW - 2 * kWindowPad);
        mFeedbackText.Start(kStartText);
    }
    mEntryText.Start(kStartText);
}

void MvCnBWidget::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kOpening:
        if (CountDown())
        {
            mState = kPlaying;
            SetButtonsDisabled(false);
        }
        break;
    case kClosing:
        if (CountDown())
            FinishClosing(kGone);
        break;
    default:
        break;
    }
    // A panel not yet opened or already gone does no text or timer work.
    if (mState == kGone || mState == kBuilt)
        return;
    if (mTextDirty)
        RefreshText();
    if (mState == kSolvedWait)
    {
        if (CountDown())
        {
            // The success text takes the top line, in the counts font, in place of the keyed
            // digits.
            mFontId = kCountsFont;
            mEntryMode = true;
            mState = kSuccessText;
            mTimer = kSuccessTextUpdates;
            mEntryText.Reset();
            mEntryText.SetText(mHost->PuzzleString(kSuccessTextId), mHost->PuzzleFont(mFontId),
                               kEntryWidth);
            mEntryText.Start(kStartText);
        }
    }
    else if (mState == kSuccessText)
    {
        if (CountDown())
        {
            // ButtonClicked ignores keys outside kPlaying, so the state is set first to let the
            // close through; the result is written once closing has begun.
            mState = kPlaying;
            ButtonClicked(kCloseButtonId);
            WriteResultTrue();
        }
    }
}

void MvCnBWidget::UpdateF(float pScaleFactor)
{
    // The reveals advance by drawn frames, scaled by pScaleFactor, apart from the fixed updates
    // that drive the timers.
    mEntryText.Update(pScaleFactor);
    mFeedbackText.Update(pScaleFactor);
    MvPuzzleWidget::UpdateF(pScaleFactor);
}

// --- Drawing ----------------------------------------------------------------------------

void MvCnBWidget::Draw(FrameworkX::Graphics* g)
{
    if (mState == kBuilt || mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    const int a = DrawBackdropAndPanel(g, kBackdropMax);
    // Nothing is written while the fade leaves no alpha.
    if (a <= 0)
        return;
    // Everything written stays inside the display window.
    const float left = mPanelPos.x + float(kWindowX + kWindowPad);
    // The panel's corner is rounded to whole pixels before the window's offset is added.
    g->ClipRect(static_cast<int>(mPanelPos.x + 0.5f) + kWindowX,
                static_cast<int>(mPanelPos.y + 0.5f) + kWindowY, kWindowW, kWindowH);
    // The text follows the panel's fade through alpha a.
    g->SetColor(FrameworkX::Color(50, 50, 50, a));
    if (mEntryMode)
    {
        FrameworkX::Font* font = mHost->PuzzleFont(mFontId);
        g->SetFont(font);
        mEntryText.Draw(g, font, left, mPanelPos.y + kEntryTop);
    }
    // The guesses, newest first: the newest as it is typed in.
    FrameworkX::Font* list = mHost->PuzzleFont(kCountsFont);
    g->SetFont(list);
    float y = mPanelPos.y + kListTop;
    // lines[0] is the newest guess, which mFeedbackText draws as it types in, so the plain lines
    // start at index 1, one font height apart.
    mFeedbackText.Draw(g, list, left, y);
    const std::vector<std::string> lines = ListedLines(list);
    for (size_t row = 1; row < lines.size(); ++row)
    {
        y += float(list->GetHeight());
        g->DrawString(lines[row], static_cast<int>(left + 0.5f),
                      static_cast<int>(y + 0.5f) + list->GetAscent() - list->GetAscentPadding());
    }
}
