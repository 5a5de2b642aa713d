/*
 * Runs the modal player-profile dialog. The constructor builds a header, a scrolling list and four
 * buttons, all hidden and disabled; Open centres the box, starts the frame and backdrop fades and
 * fills the list; Update steps a state machine that waits for the box frame to open, reveals the
 * controls one by one, and after Done hides them again, closes the box and removes itself. Button
 * clicks open child dialogs whose answers arrive in DialogButtonClicked, which creates, renames or
 * deletes profiles through the profile manager and saves them. mControls keeps the creation order
 * that both reveal and hide walk through.
 */
#include "screens/mv_profile_dialog.h"

#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "gamedata/xe_profile_manager.h"
#include "gamedata/xe_xml_data.h"
#include "graphics/xe_font.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image.h"
#include "level/xe_level_dialogs.h"
#include "level/xe_level_host.h"
#include "screens/vu_text_widget.h"
#include "scripting/xe_script_app.h"
#include "widgets/xe_dialog_button.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_list_widget.h"
#include "widgets/xe_scrollbar.h"

#include <tinyxml.h>

#include <algorithm>
#include <iterator>

using FrameworkX::DialogButton;
using FrameworkX::ListWidget;
using FrameworkX::Widget;

namespace
{

const char* const kHeaderFont = "MV_FONT_DLG_HEADER";
const char* const kListFont = "XE_FNT_DEFAULT";
const char* const kButtonFont = "MV_FONT_DLG_BUTTON";

// Button id of a yes or ok answer in the child dialogs; any other id counts as no.
constexpr int kAnswerYes = 1000;

// Palette entries.
constexpr unsigned kHeaderColor = 0;
constexpr unsigned kButtonLabelColor = 6;
constexpr unsigned kButtonHoverColor = 7;
// The list's background, outline, text, hovered text, selection bar and
// selected text.
constexpr unsigned kListColors[] = {8, 9, 11, 12, 10, 13};

constexpr int kButtonGapX = 20;
constexpr int kButtonGapY = 10;
constexpr int kButtonsBelowList = 30;

// Only the ASCII letters A..Z are folded; names of different lengths never match.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

// A message naming the player: the name stands at "%s", or at the end.
std::string WithName(const std::string& text, const std::string& name)
{
    // Only the first "%s" is replaced: "Hello %s!" with "Player1" gives "Hello Player1!", and
    // "Hello " gives "Hello Player1".
    const size_t at = text.find("%s");
    return at == std::string::npos ? text + name : text.substr(0, at) + name + text.substr(at + 2);
}

std::string TrimSpaces(const std::string& text)
{
    // Only the space character is trimmed. "  ab " has first 2 and last 3, giving substr(2, 2) =
    // "ab"; a text of spaces only gives the empty string.
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos
               ? std::string()
               : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

MvProfileDialog::MvProfileDialog(XeLevelHost* gobj, FrameworkX::Image* buttonImage)
    : mGobj(gobj), mApp(gobj->LevelApp())
{
    mFrame.Init();
    mBackdropAlpha.Reset();
    // Insets inside the box: Layout centres the header within the first and the list and buttons
    // within the second.
    mHeaderMargins = {61, 29, 61, 36};
    mBodyMargins = {54, 97, 54, 48};
    // Overlays queued below a dialog are drawn before it.
    mPriority = 1;
    try
    {
        CreateControls(buttonImage);
    }
    catch (...)
    {
        // A missing font: the controls made so far are ours to free.
        RemoveAllChildren(true, false);
        throw;
    }
}

MvProfileDialog::~MvProfileDialog()
{
    CloseListenedDialogs(mApp, this,
                         {kNewDialog, kRenameDialog, kDeleteDialog, kCannotDeleteDialog,
                          kNameNoticeDialog});
    RemoveAllChildren(true, false);
    mControls.clear();
}

void MvProfileDialog::CreateControls(FrameworkX::Image* buttonImage)
{
    MvDataManager& data = mGobj->LevelData();

    // The header must stay first in mControls: Layout casts mControls[0] back to a text widget.
    auto* header = new VuTextWidget(data.GetColor(kHeaderColor), 0, 0, kHeaderFont,
                                    data.GetString("MV_INTF_SELPLR"));
    AddChild(header);
    mControls.push_back(header);

    FrameworkX::Font* listFont = XeGetFont(kListFont);
    mList = new ListWidget(kListId, listFont, this);
    AddChild(mList);
    mControls.push_back(mList);
    mList->mDrawOutline = true;
    for (int i = 0; i < int(std::size(kListColors)); ++i)
        mList->SetColorAt(i, data.GetColor(kListColors[i]));
    // The scrollbar is a child but not in mControls, so the reveal and hide steps never touch it;
    // it shows itself only when the list can scroll.
    mScrollbar = new FrameworkX::ScrollbarWidget(0, mList);
    AddChild(mScrollbar);
    mList->mScrollbar = mScrollbar;
    mScrollbar->SetInvisibleIfNoScroll(true);

    FrameworkX::Font* buttonFont = XeGetFont(kButtonFont);
    auto addButton = [&](int id, const char* labelId)
    {
        auto* button = new DialogButton(buttonImage, id, this);
        AddChild(button);
        mControls.push_back(button);
        button->SetFont(buttonFont);
        button->mLabel = data.GetString(labelId);
        button->SetColorAt(FrameworkX::ButtonWidget::COLOR_LABEL, data.GetColor(kButtonLabelColor));
        button->SetColorAt(FrameworkX::ButtonWidget::COLOR_LABEL_HILITE,
                           data.GetColor(kButtonHoverColor));
        // Without a button picture the cels keep their defaults, and Layout sizes the buttons from
        // their labels alone with zero height.
        if (buttonImage)
        {
            button->mNormalCel = buttonImage->GetCelRect(0);
            button->mOverCel = buttonImage->GetCelRect(1);
            button->mDownCel = buttonImage->GetCelRect(2);
        }
        return button;
    };
    mNewButton = addButton(kNewButton, "MV_INTF_NEW");
    mDeleteButton = addButton(kDeleteButton, "MV_INTF_DELETE");
    mRenameButton = addButton(kRenameButton, "MV_INTF_RENAME");
    mDoneButton = addButton(kDoneButton, "MV_INTF_DONE");

    // Hidden and disabled until Update reveals them one at a time after the box has opened.
    for (Widget* control : mControls)
    {
        control->SetDisabled(true);
        control->SetVisible(false);
    }
}

void MvProfileDialog::Open()
{
    mState = kWaitingForBox;
    // Built only for its check, so a missing picture fails before the frame is set up.
    XeImageWrap box(kBoxImage); // throws for a missing box picture

    // Centred on the dialog: body 352 plus margins 54 + 54 makes the box 460 wide, so an 800-wide
    // dialog puts it at x = 170.
    const int x = (mWidth - kBoxWidth) / 2;
    const int y = (mHeight - kBoxHeight) / 2;
    mFrame.Setup(x, y, kBoxWidth, kBoxHeight, kBoxStartWidth, kBoxStartHeight, kBoxImage);
    mFrame.StartOpen();

    mBackdropAlpha.SetChangeMode(XE_ANCM_LINEAR);
    mBackdropAlpha.SetValues(0, float(kBackdropMax));
    mBackdropAlpha.StartChange(kBackdropInUpdates);
    // The reveal starts again from the first control.
    mShown = 0;

    Layout();
    FillList();
}

void MvProfileDialog::Layout()
{
    const int boxX = (mWidth - kBoxWidth) / 2;
    const int boxY = (mHeight - kBoxHeight) / 2;

    auto* header = static_cast<VuTextWidget*>(mControls[0]);
    const int tw = header->mFont->StringWidth(header->mText);
    const int th = header->mFont->GetHeight();
    // Centred between the header margins across and within a band of mBottom below mTop; with
    // margins 61 and a 200-wide text, (460 − 122 − 200) / 2 = 69, so the text starts 130 past the
    // box's left edge.
    header->Resize(boxX + mHeaderMargins.mLeft +
                       (kBoxWidth - mHeaderMargins.mLeft - mHeaderMargins.mRight - tw) / 2,
                   boxY + mHeaderMargins.mTop + (mHeaderMargins.mBottom - th) / 2, tw, th);

    const int body = kBoxWidth - mBodyMargins.mLeft - mBodyMargins.mRight; // 352
    // Centred in the body, tall enough for kVisibleLines lines plus 8 for the outline.
    mList->Resize(boxX + mBodyMargins.mLeft + (body - kListWidth) / 2, boxY + mBodyMargins.mTop,
                  kListWidth, kVisibleLines * mList->GetLineHeight() + 8);

    FrameworkX::Image* image = mNewButton->mComponentImage;
    const int celW = image ? image->GetCelWidth() : 0;
    const int celH = image ? image->GetCelHeight() : 0;
    int widest = 0;
    for (DialogButton* button : {mNewButton, mDeleteButton, mRenameButton, mDoneButton})
        if (button->mFont)
            widest = std::max(widest, button->mFont->StringWidth(button->mLabel));
    // The wider of label and cel plus celW / 2.5 rounded: cel 100 and labels up to 80 give 140.
    // Two columns with a 20 gap then take 300, so left is boxX + 54 + 26.
    const int w = std::max(widest, celW) + int(celW / 2.5 + 0.5);
    const int h = celH;
    const int left = boxX + mBodyMargins.mLeft + (body - (2 * w + kButtonGapX)) / 2;
    const int right = left + w + kButtonGapX;
    // Rows stack 30 below the list and 10 apart: New and Delete above, Rename and Done below.
    const int top = mList->mY + mList->mHeight + kButtonsBelowList;
    const int second = top + h + kButtonGapY;
    mNewButton->Resize(left, top, w, h);
    mDeleteButton->Resize(right, top, w, h);
    mRenameButton->Resize(left, second, w, h);
    mDoneButton->Resize(right, second, w, h);
}

void MvProfileDialog::FillList()
{
    XeProfileManager& profiles = mGobj->LevelProfiles();
    std::vector<TiXmlDocument*> docs;
    profiles.get_all_profiles(docs);
    TiXmlDocument* current = profiles.get_current_profile();

    mList->RemoveAll();
    std::string currentName;
    for (TiXmlDocument* doc : docs)
    {
        std::string name;
        XeXmlData::get_string(*doc, "Name", name);
        mList->AddLine(name, true);
        if (doc == current)
            currentName = name;
    }
    // Found by name once all are in: a sorted insert may move earlier lines.
    const int selected = current ? mList->GetLineIdx(currentName) : -1;
    mList->SetSelect(selected);

    // The current player at the top, or the last page when it is near the end.
    const int n = mList->GetLineCount();
    const int s = selected;
    const int p = kVisibleLines;
    mScrollbar->SetValue(s + p - 1 < n ? s : s - (s + p - n));
}

void MvProfileDialog::Update()
{
    Widget::Update();
    // Backdrop and frame advance once per fixed update; UpdateF moves them by the frame's fraction
    // in between.
    mBackdropAlpha.Update(1);
    mFrame.Update();

    switch (mState)
    {
    case kWaitingForBox:
        // The reveal only begins once the frame reports the box fully open.
        if (mFrame.IsOpen())
        {
            mState = kRevealing;
            mTimer = kRevealUpdates;
        }
        break;
    case kRevealing:
        --mTimer;
        if (mTimer <= 0)
            mState = kOpen;
        // Runs on the update that ends the reveal too, so the last control can still be shown.
        ShowNextControl(mControls, mTimer, kRevealStep, mShown);
        break;
    case kHiding:
        --mTimer;
        if (mTimer <= 0)
        {
            mState = kWaitingForClose;
            mFrame.StartClose(kBoxCloseUpdates);
            mBackdropAlpha.SetupChange(mBackdropAlpha.GetVal(), 0, kBackdropOutUpdates,
                                       XE_ANCM_DECCEL);
        }
        // Hiding walks back from the last control: each time the timer is a multiple of
        // kRevealStep one control is hidden and disabled. The check also runs on the update that
        // starts the close.
        if (mTimer % kRevealStep == 0 && mShown >= 0)
        {
            mControls[size_t(mShown)]->SetDisabled(true);
            mControls[size_t(mShown)]->SetVisible(false);
            --mShown;
        }
        break;
    case kWaitingForClose:
        if (mFrame.IsClosed())
        {
            mState = kRemoved;
            // Detached first, then handed to the application for deletion later instead of being
            // freed inside its own Update.
            if (mParent)
                mParent->RemoveChild(this);
            mApp.DeferWidgetDelete(this);
        }
        break;
    default: // built, open, removed
        break;
    }
}

void MvProfileDialog::UpdateF(float frac)
{
    mBackdropAlpha.Change(frac);
    mFrame.Move(frac);
    // The box animates: the menu beneath may not redraw on its own.
    Invalidate();
}

void MvProfileDialog::Draw(FrameworkX::Graphics* g)
{
    FrameworkX::GraphicsStateScope scope(g);
    if (!mBackdropInCopy)
        DrawBackdrop(g);
}

bool MvProfileDialog::BackdropSteady() const
{
    // The state in which neither the backdrop nor the box changes from frame to frame.
    return mState == kOpen && !mBackdropAlpha.IsChanging() && mFrame.IsStill();
}

void MvProfileDialog::DrawBackdrop(FrameworkX::Graphics* g)
{
    {
        FrameworkX::GraphicsStateScope scope(g);
        // The fade's float value is clamped into 0..255 before it becomes a colour.
        const int alpha = std::clamp(int(mBackdropAlpha.GetVal()), 0, 255);
        g->SetColor(FrameworkX::Color(0, 0, 0, alpha));
        FrameworkX::LumoAppBase& app = mGobj->LevelApp();
        g->FillRect(0, 0, app.mWidth, app.mHeight);
    }
    // The box too, which stands still while the dialog is open.
    FrameworkX::GraphicsStateScope frame(g);
    mFrame.Draw(*g);
}

void MvProfileDialog::ListItemClicked(int id, int index, int)
{
    // Clicks from other lists or outside the line range leave the selection as it is.
    if (id == kListId && index >= 0 && index < mList->GetLineCount())
        mList->SetSelect(index);
}

std::string MvProfileDialog::SelectedName()
{
    const int selected = mList->mSelectIdx;
    // The empty string stands for no selection; ButtonClicked, RenameSelected and DeleteSelected
    // all stop on it.
    if (selected < 0 || selected >= mList->GetLineCount())
        return std::string();
    return mList->GetLine(selected);
}

void MvProfileDialog::PlayClick()
{
    mGobj->LevelApp().PlaySoundById(XeGetSound(kClickSound));
}

int MvProfileDialog::ProfileCount()
{
    std::vector<TiXmlDocument*> docs;
    mGobj->LevelProfiles().get_all_profiles(docs);
    // Counts the store's profiles, not the list's lines.
    return int(docs.size());
}

void MvProfileDialog::StartHiding()
{
    mState = kHiding;
    // All controls are disabled at once, so no click lands while they disappear one by one from
    // the last.
    mShown = kControlCount - 1;
    mTimer = kRevealUpdates;
    DisableControls(mControls);
}

void MvProfileDialog::ButtonClicked(int id)
{
    PlayClick();
    MvDataManager& data = mGobj->LevelData();
    if (id == kNewButton)
    {
        // New needs no selection; its entry dialog opens empty.
        MakeEntryDlg(*mGobj, data.GetString("MV_INTF_NEW_PLAYER"), kNewDialog, this, "", true,
                     kEntryBackdropUpdates);
        return;
    }

    // The others act on the selected player; without one they do nothing.
    const std::string selected = SelectedName();
    if (selected.empty())
        return;
    switch (id)
    {
    case kDeleteButton:
        // The last profile cannot be deleted: an ok dialog explains instead, and DeleteSelected
        // checks the count again.
        if (ProfileCount() > 1)
            MakeYesNoDlg(*mGobj, data.GetString("MV_INTF_ARESURE"),
                         data.GetString("MV_INTF_PLAYERINFDEL"), kDeleteDialog, this);
        else
            MakeOkDlg(*mGobj, data.GetString("MV_INTF_CANTDEL"),
                      data.GetString("MV_INTF_CANTDELSTR"), kCannotDeleteDialog, this);
        break;
    case kRenameButton:
        MakeEntryDlg(*mGobj, data.GetString("MV_INTF_RENAME_PLAYER"), kRenameDialog, this, selected,
                     true, kEntryBackdropUpdates);
        break;
    case kDoneButton:
        // Done makes the highlighted player current and saves before closing.
        mGobj->LevelProfiles().select_profile(selected);
        mGobj->SaveAllProfiles();
        StartHiding();
        break;
    default:
        break;
    }
}

void MvProfileDialog::DialogButtonClicked(int dialogId, int buttonId)
{
    // Ids outside kNewDialog..kNameNoticeDialog belong to other dialogs and are ignored; the
    // cannot-delete id must lie in that range to reach the default case.
    if (dialogId < kNewDialog || dialogId > kNameNoticeDialog)
        return;
    PlayClick();
    const bool yes = buttonId == kAnswerYes;
    switch (dialogId)
    {
    case kNewDialog:
    {
        bool changed = false;
        // A no answer gives an empty name: nothing is created or told. The taken name is looked up
        // before creating, since afterwards the new name would find itself. A yes with an empty,
        // untouched entry hides the dialog at once, as does a yes with nothing to tell.
        const std::string name = yes ? EnteredName(kNewDialog, &changed) : std::string();
        const std::string taken = name.empty() ? std::string() : OtherPlayerNamed(name, "");
        if (!name.empty())
            CreatePlayer(name);
        mGobj->LevelApp().CloseDialogById(kNewDialog);
        // The dialog closes once the player has read what became of the name.
        if (yes && TellName(name, changed, taken))
            mHideAfterNotice = true;
        else if (yes)
            StartHiding();
        break;
    }
    case kRenameDialog:
    {
        bool changed = false;
        const std::string name = yes ? EnteredName(kRenameDialog, &changed) : std::string();
        // The selected player's own name is skipped, so a rename that changes only letter case is
        // not taken.
        const std::string taken =
            name.empty() ? std::string() : OtherPlayerNamed(name, SelectedName());
        if (!name.empty() && taken.empty())
            RenameSelected(name);
        mGobj->LevelApp().CloseDialogById(kRenameDialog);
        // A rename notice never closes the profile dialog.
        if (yes)
            TellName(name, changed, taken);
        break;
    }
    case kNameNoticeDialog:
        mGobj->LevelApp().CloseDialogById(kNameNoticeDialog);
        if (mHideAfterNotice)
        {
            mHideAfterNotice = false;
            StartHiding();
        }
        break;
    case kDeleteDialog:
        if (yes)
            DeleteSelected();
        mGobj->LevelApp().CloseDialogById(kDeleteDialog);
        break;
    default: // cannot delete: any answer closes it
        mGobj->LevelApp().CloseDialogById(dialogId);
        break;
    }
}

std::string MvProfileDialog::EnteredName(int dialogId, bool* changed)
{
    // The dialog may be gone or of another kind; the name is then empty and changed stays false.
    auto* entry = dynamic_cast<XeEntryDialog*>(mGobj->LevelApp().FindDialog(dialogId));
    if (!entry)
        return std::string();
    const std::string typed = entry->GetEntryText();
    const std::string name = CleanProfileName(typed);
    // Spaces at the ends go without a word: nobody sees them.
    *changed = name != TrimSpaces(typed.substr(0, kMaxProfileNameBytes));
    return name;
}

std::string MvProfileDialog::OtherPlayerNamed(const std::string& name, const std::string& except)
{
    std::vector<TiXmlDocument*> docs;
    mGobj->LevelProfiles().get_all_profiles(docs);
    for (TiXmlDocument* doc : docs)
    {
        std::string other;
        XeXmlData::get_string(*doc, "Name", other);
        // The store's own spelling is returned for the notice.
        if (other != except && SameIgnoringCase(other, name))
            return other;
    }
    return std::string();
}

bool MvProfileDialog::TellName(const std::string& name, bool changed, const std::string& taken)
{
    MvDataManager& data = mGobj->LevelData();
    std::string header;
    std::string body;
    // An unusable name is told before a taken one, and a taken one before a changed one; false
    // means nothing was shown, so the caller may act at once.
    if (name.empty() && changed)
    {
        header = data.GetString("MV_INTF_NAME_UNUSABLE");
        body = data.GetString("MV_INTF_NAME_UNUSABLESTR");
    }
    else if (!taken.empty())
    {
        header = data.GetString("MV_INTF_NAME_TAKEN");
        body = WithName(data.GetString("MV_INTF_NAME_TAKENSTR"), taken);
    }
    else if (changed)
    {
        header = data.GetString("MV_INTF_NAME_CHANGED");
        body = WithName(data.GetString("MV_INTF_NAME_CHANGEDSTR"), name);
    }
    else
        return false;
    MakeOkDlg(*mGobj, header, body, kNameNoticeDialog, this);
    return true;
}

void MvProfileDialog::CreatePlayer(const std::string& name)
{
    XeProfileManager& profiles = mGobj->LevelProfiles();
    // A name the store knows (in any case) makes no second line.
    if (profiles.create_profile(name, false))
        mList->AddLine(name, false);
    // Selected even when the name already existed, so an existing player becomes current and gets
    // AddProfileDefaults applied.
    profiles.select_profile(name);
    if (TiXmlDocument* current = profiles.get_current_profile())
        AddProfileDefaults(*current);
    mGobj->SaveAllProfiles();
}

std::string MvProfileDialog::ProfileFolder()
{
    XeProfileManager& profiles = mGobj->LevelProfiles();
    // An unknown folder gets one save to set it; if still empty, the empty result makes
    // RenameSelected and DeleteSelected change nothing.
    if (profiles.get_profile_folder().empty())
        mGobj->SaveAllProfiles();
    if (profiles.get_profile_folder().empty())
        mGobj->LevelApp().LogLine(
            "MvProfileDialog: the profile folder is not known; no profile file is changed");
    return profiles.get_profile_folder();
}

void MvProfileDialog::RenameSelected(const std::string& name)
{
    const int selected = mList->mSelectIdx;
    const std::string old = SelectedName();
    // No selection, or the same name, changes nothing.
    if (old.empty() || old == name)
        return;
    XeProfileManager& profiles = mGobj->LevelProfiles();
    const std::string folder = ProfileFolder();
    if (folder.empty())
        return;
    // Refused onto another player's name: the line stays as it was.
    if (!profiles.rename_profile(old, name, folder, profiles.get_separator()))
        return;
    mList->SetLine(selected, name);
    mGobj->SaveAllProfiles();
}

void MvProfileDialog::DeleteSelected()
{
    const int selected = mList->mSelectIdx;
    const std::string name = SelectedName();
    XeProfileManager& profiles = mGobj->LevelProfiles();
    if (name.empty() || ProfileCount() <= 1)
        return;
    TiXmlDocument* doc = profiles.find_profile(name);
    if (!doc)
        return; // not a player of the store: the list is left as it is
    const std::string folder = ProfileFolder();
    if (folder.empty())
        return;

    // The same index, or one up when the last line goes: with 4 lines, deleting index 3 selects 2.
    const int next = selected == mList->GetLineCount() - 1 ? selected - 1 : selected;
    mList->RemoveLine(selected);
    mList->SetSelect(next);
    profiles.select_profile(mList->GetLine(next));
    mGobj->SaveAllProfiles();
    // Only a bare file name inside the save folder is deleted.
    DeleteSaveGameFile(mGobj->LevelSaveFolder(), *doc);
    profiles.delete_profile(name, folder, profiles.get_separator());
}
