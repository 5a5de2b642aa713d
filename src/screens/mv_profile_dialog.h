#pragma once
// The player profiles dialog the main menu opens: a header, the list of
// player names with the current player selected, and New, Delete, Rename and
// Done. New and Rename ask for a name in the entry dialog, Delete asks first;
// every change goes to the profile store and is saved at once.
//
// The box opens in a MvDialogFrame over a darkening backdrop; the six
// controls then appear one every 5 updates and, on closing, go again in
// reverse order before the box shrinks and the dialog hands itself to the
// application's deferred delete.
//
// Names typed are cut to the entry box's 16 characters, then cleaned by the
// store's file-name filter. A rename onto another player's name, and every
// button without a selected line, change nothing. A name the cleaning
// changed or emptied, or one another player has, is told in a message
// before anything else happens: after New, the dialog closes once it is
// answered.
//
// Every control stops answering when the hiding starts, and the destructor
// closes the name, delete and cannot-delete dialogs still open, so none of
// them answers into a deleted dialog.

#include "screens/mv_dialog_frame.h"
#include "level/mv_under_dialog.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

#include <string>
#include <vector>

class XeLevelHost;

namespace FrameworkX
{
class DialogButton;
class Image;
class ListWidget;
class LumoAppBase;
class ScrollbarWidget;
} // namespace FrameworkX

class MvProfileDialog : public FrameworkX::Widget,
                        public FrameworkX::ListListener,
                        public FrameworkX::EditListener,
                        public FrameworkX::DialogListener,
                        public FrameworkX::ButtonListener,
                        public MvBackdropDialog
{
public:
    enum State
    {
        kBuilt = 0,
        kWaitingForBox = 1,
        kRevealing = 2,
        kOpen = 3,
        kHiding = 4,
        kWaitingForClose = 5,
        kRemoved = 6,
    };

    // Button and list ids.
    enum Id
    {
        kNewButton = 1,
        kDeleteButton = 2,
        kRenameButton = 3,
        kDoneButton = 4,
        kListId = 5,
    };

    // The dialogs it opens.
    enum DialogId
    {
        kNewDialog = 7,
        kRenameDialog = 8,
        kDeleteDialog = 9,
        kCannotDeleteDialog = 10,
        kNameNoticeDialog = 11,
    };

    static constexpr int kControlCount = 6; // header, list, New, Delete, Rename, Done
    static constexpr int kRevealStep = 5;
    static constexpr int kRevealUpdates = kRevealStep * (kControlCount + 2); // 40
    static constexpr int kBoxWidth = 460;
    static constexpr int kBoxHeight = 510;
    static constexpr int kBoxStartWidth = 230;
    static constexpr int kBoxStartHeight = 170;
    static constexpr int kBoxCloseUpdates = 10;
    static constexpr int kBackdropMax = 160;
    static constexpr int kBackdropInUpdates = 40;
    static constexpr int kBackdropOutUpdates = 30;
    static constexpr int kEntryBackdropUpdates = 30;
    static constexpr int kListWidth = 280;
    static constexpr int kVisibleLines = 10;

    static constexpr const char* kBoxImage = "MV_IMG_INTF_DIALOG_BOX";
    static constexpr const char* kClickSound = "MvSFX_ButtonClicked";

    // The controls are built here, hidden; an unknown font id throws the
    // resource manager's error. buttonImage (not owned) gives the buttons'
    // cels; null draws plain buttons.
    MvProfileDialog(XeLevelHost* gobj, FrameworkX::Image* buttonImage);
    // Deletes every child, the scroll bar included, and closes the dialogs
    // it opened that are still open.
    ~MvProfileDialog() override;

    // Lays the controls out in the dialog's current size, fills the list
    // from the profiles and starts opening. A missing box picture throws.
    void Open();

    void Update() override;
    void UpdateF(float frac) override;
    void Draw(FrameworkX::Graphics* g) override;
    bool BackdropSteady() const override;
    void DrawBackdrop(FrameworkX::Graphics* g) override;

    void ListItemClicked(int id, int index, int clickCount) override;
    void EditTextEntered(int, const std::string&) override {}
    void DialogButtonClicked(int dialogId, int buttonId) override;
    void ButtonClicked(int id) override;

    // The selected line's name; empty without a selection.
    std::string SelectedName();

    XeLevelHost* mGobj;
    int mState = kBuilt;
    int mTimer = 0;
    int mShown = 0;
    FrameworkX::ListWidget* mList = nullptr;
    FrameworkX::DialogButton* mNewButton = nullptr;
    FrameworkX::DialogButton* mDeleteButton = nullptr;
    FrameworkX::DialogButton* mRenameButton = nullptr;
    FrameworkX::DialogButton* mDoneButton = nullptr;
    FrameworkX::ScrollbarWidget* mScrollbar = nullptr;
    std::vector<FrameworkX::Widget*> mControls; // also children of the dialog
    MvDialogFrame mFrame;
    XeAutoNumChgr mBackdropAlpha;       // 0..255
    FrameworkX::Margins mHeaderMargins; // mBottom: the header band's height
    FrameworkX::Margins mBodyMargins;

private:
    // Held apart from mGobj: the destructor may run during the application's
    // own teardown, when the host's calls no longer are safe.
    FrameworkX::LumoAppBase& mApp;

    void CreateControls(FrameworkX::Image* buttonImage);
    void Layout();
    void FillList();
    void StartHiding();
    void PlayClick();
    // The entry dialog's text, cleaned; empty when the dialog is gone. When
    // the cleaning changed what was typed, changed is set.
    std::string EnteredName(int dialogId, bool* changed);
    // The stored name of a player other than except that equals name
    // ignoring case; empty when there is none.
    std::string OtherPlayerNamed(const std::string& name, const std::string& except);
    // Tells the player what became of a typed name (taken: the other
    // player's name); false when there is nothing to tell. Called with the
    // entry dialog closed.
    bool TellName(const std::string& name, bool changed, const std::string& taken);
    void CreatePlayer(const std::string& name);
    void RenameSelected(const std::string& name);
    void DeleteSelected();
    int ProfileCount();
    // The name message was shown after New: answering it closes the dialog.
    bool mHideAfterNotice = false;
    // Where the profile files are; asks the host to save once when the store
    // has not been told yet. Empty when still unknown.
    std::string ProfileFolder();
};
