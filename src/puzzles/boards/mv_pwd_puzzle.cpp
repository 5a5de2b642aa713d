// The password grid's widget shell: the data dialog's life cycle, the letter
// buttons' looks following the rules' picks, and the drawing. Timed steps
// count fixed updates.

#include "puzzles/boards/mv_pwd_puzzle.h"

#include "gamedata/xe_puzzle_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "puzzles/contraptions/mv_puzzle_opening.h"
#include "widgets/xe_widget_app_host.h"
#include "widgets/xe_widget_button.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

// The close button is made at (0, 0) and moved by Layout once the widget has its size. It fades in
// together with the dialog, and closing is given the same number of updates.
MvPwdPuzzle::MvPwdPuzzle(std::shared_ptr<MvPuzzleHost> host, const std::string& key, int index)
    : MvPuzzleWidget(std::move(host), key, kBgImage, kCloseImage), mPuzzleIndex(index)
{
    mCloseTime = kDialogFadeUpdates;
    StartFadeIn(kOpening, kDialogFadeUpdates);
    CreateCloseButton(0, 0);
    mCloseButton->SetDisabled(false);
    mCloseButton->StartAlphaFade(0, 255, kDialogFadeUpdates);
}

MvPwdPuzzle* MvPwdPuzzle::OpenOver(std::shared_ptr<MvPuzzleHost> host, const std::string& key,
                                   int index, const MvPasswordInfo& record)
{
    if (!host)
        throw std::runtime_error("AddPasswordPuzzleWidget(): no level");
    // A bad index reads as an empty record, whose panel could only be closed.
    if (record.mRows <= 0 || record.mColumns <= 0)
        throw std::runtime_error("AddPasswordPuzzleWidget(): password " + std::to_string(index) +
                                 " has no letters");
    // The pictures and the font are looked up before anything is made.
    host->PuzzleImage(kBgImage);
    host->PuzzleImage(kCloseImage);
    host->PuzzleImage(kLetterImage);
    host->PuzzleFont(kLetterFont);

    host->PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    FrameworkX::Widget& level = host->PuzzleLevel();
    auto puzzle = std::make_unique<MvPwdPuzzle>(host, key, index);
    // Resize comes before Layout, which centres the panel in mWidth x mHeight. Layout comes before
    // BuildLetters, which places the letters from mPanelPos.
    puzzle->Resize(0, 0, level.mWidth, level.mHeight);
    MvPwdPuzzle* added = puzzle.release();
    level.AddChild(added);
    added->Layout();
    added->BuildLetters(record);
    added->Invalidate();
    MvShowHelpOnce(*host, kHelpKey, kHelpHeader, kHelpBody);
    return added;
}

void MvPwdPuzzle::Layout()
{
    FrameworkX::Image* bg = mHost->PuzzleImage(mBgImageId);
    mPanelWidth = bg->GetCelWidth();
    mPanelHeight = bg->GetCelHeight();
    // Centred: a 1024-wide widget with a 600-wide panel gives x = 212.
    const int x = (mWidth - mPanelWidth) / 2;
    const int y = (mHeight - mPanelHeight) / 2;
    mPanelPos = XeVector2d(float(x), float(y));
    FrameworkX::Image* close = mHost->PuzzleImage(mCloseImageId);
    // The close button's centre sits on the panel's right edge, and its top on the panel's bottom.
    mCloseButton->Resize(x + mPanelWidth - close->GetCelWidth() / 2, y + mPanelHeight,
                         close->GetCelWidth(), close->GetCelHeight());
}

void MvPwdPuzzle::BuildLetters(const MvPasswordInfo& record)
{
    FrameworkX::Image* image = mHost->PuzzleImage(kLetterImage);
    FrameworkX::Font* font = mHost->PuzzleFont(kLetterFont);
    const int cw = image->GetCelWidth(), ch = image->GetCelHeight();
    // Letters beyond what the grid holds side by side would only pile up
    // over each other, and a record may ask for a million of them.
    const int maxColumns = std::max(1, kGridSize / std::max(cw, 1));
    const int maxRows = std::max(1, kGridSize / std::max(ch, 1));
    MvPasswordInfo shown = record;
    if (record.mColumns > maxColumns || record.mRows > maxRows)
    {
        shown.mColumns = std::min(record.mColumns, maxColumns);
        shown.mRows = std::min(record.mRows, maxRows);
        mHost->PuzzleLog("MvPwdPuzzle: password " + std::to_string(mPuzzleIndex) + " is " +
                         std::to_string(record.mRows) + " x " + std::to_string(record.mColumns) +
                         " letters; the grid shows " + std::to_string(shown.mRows) + " x " +
                         std::to_string(shown.mColumns) + ", the rest is left out");
    }
    // Each problem the rules report is logged and loading goes on; the grid is then sized from the
    // rules, not from the record.
    for (const std::string& problem : mRules.Load(shown))
        mHost->PuzzleLog(problem);
    const int columns = mRules.Columns(), rows = mRules.Rows();
    // columns + 1 equal gaps: a grid of 400 with 5 columns of 60 leaves (400 - 300) / 6 = 16 per
    // gap.
    const int gx = (kGridSize - columns * cw) / (columns + 1);
    const int gy = (kGridSize - rows * ch) / (rows + 1);
    static const int kLabelColours[2][3] = {{246, 206, 133}, {246, 221, 167}};
    mLetters.assign(size_t(rows), {});
    for (int r = 0; r < rows; ++r)
    {
        const std::vector<MvPwdRules::Cell>& cells = mRules.Row(r);
        mLetters[size_t(r)].assign(cells.size(), nullptr);
        for (int c = 0; c < int(cells.size()); ++c)
        {
            // With those numbers column 0 starts 16 into the grid and column 1 starts 16 * 2 + 60
            // = 92; the sum is truncated to a whole pixel.
            const float x = float(int(mPanelPos.x + kGridX + gx * (c + 1) + cw * c));
            const float y = float(int(mPanelPos.y + kGridY + gy * (r + 1) + ch * r));
            // Ids are row-major from 1: with 5 columns, row 1 column 2 gets 8. Pick receives this
            // id when the button is clicked.
            XeWidgetButton* button = AddPuzzleButton(kLetterImage, columns * r + c + 1, x, y);
            button->SetFont(font);
            button->SetColorsRGB(kLabelColours, 2);
            button->mLabel = std::string(1, cells[size_t(c)].mLetter);
            // Cels 0, 1 and 3 are the unpicked looks; ShowPicks switches a chosen letter to cel 2.
            button->SetImageCels(image, 0, 1, 3);
            button->SetDisabled(false);
            button->StartAlphaFade(0, 255, kDialogFadeUpdates);
            mLetters[size_t(r)][size_t(c)] = button;
        }
    }
}

void MvPwdPuzzle::ShowPicks()
{
    FrameworkX::Image* image = mHost->PuzzleImage(kLetterImage);
    for (int r = 0; r < mRules.Rows(); ++r)
    {
        const std::vector<MvPwdRules::Cell>& cells = mRules.Row(r);
        // Once a row holds any chosen letter, all of its buttons are disabled, chosen or not.
        bool rowPicked = false;
        for (const MvPwdRules::Cell& cell : cells)
            rowPicked = rowPicked || cell.mChosen;
        for (size_t c = 0; c < cells.size(); ++c)
        {
            XeWidgetButton* button = mLetters[size_t(r)][c];
            if (cells[c].mChosen)
                button->SetImageCels(image, 2, 2, 2);
            else
                button->SetImageCels(image, 0, 1, 3);
            button->SetDisabled(rowPicked);
        }
    }
}

void MvPwdPuzzle::Close()
{
    // Closing starts once only, whether from the close button, a match or a repeated click.
    if (mState >= kClosing)
        return;
    KeepCloseLookWhenDisabled();
    BeginClosing(kClosing);
}

void MvPwdPuzzle::ButtonClicked(int id)
{
    if (id == kCloseButtonId)
    {
        Close();
        return;
    }
    // Letter clicks are ignored once closing has begun.
    if (mState >= kClosing)
        return;
    mHost->PuzzlePlaySfx(kClickSound);
    // The looks are refreshed only when Pick reports a change.
    if (mRules.Pick(id))
        ShowPicks();
}

void MvPwdPuzzle::Update()
{
    Widget::Update();
    switch (mState)
    {
    case kOpening:
        if (CountDown())
            mState = kPlaying;
        break;
    case kPlaying:
        // The rules are stepped once per update while playing. A match closes the dialog as
        // solved; a mismatch refreshes the buttons to the rules' current picks and shows the
        // wrong-answer info.
        switch (mRules.Step())
        {
        case MvPwdRules::Check::kMatched:
            mSolved = true;
            Close();
            break;
        case MvPwdRules::Check::kMismatched:
            ShowPicks();
            mHost->PuzzlePlaySfx(kWrongSound);
            mHost->PuzzleShowInfo(mHost->PuzzleString(kWrongText), kWrongInfoFlag,
                                  kWrongInfoUpdates);
            break;
        default:
            break;
        }
        break;
    case kClosing:
        if (CountDown())
        {
            // The result is written only for a solved grid, when the closing countdown ends;
            // closing unsolved writes nothing.
            if (mSolved)
                WriteResultTrue();
            FinishClosing(kGone);
        }
        break;
    default:
        break;
    }
}

void MvPwdPuzzle::Draw(FrameworkX::Graphics* g)
{
    if (mState == kGone)
        return;
    FrameworkX::GraphicsStateScope scope(g);
    // The backdrop follows the panel's fade up to kBackdropAlpha.
    const int backdrop = FadeAlpha(mPanelAlpha, kBackdropAlpha);
    if (backdrop > 0)
    {
        g->SetColor(FrameworkX::Color(0, 0, 0, backdrop));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    g->SetColorizeImages(true);
    g->SetColor(FrameworkX::Color(255, 255, 255, FadeAlpha(mPanelAlpha, 255)));
    FrameworkX::Image* bg = mHost->PuzzleImage(mBgImageId);
    g->DrawImageF(bg, mPanelPos.x, mPanelPos.y, bg->GetCelRect(0));
}
