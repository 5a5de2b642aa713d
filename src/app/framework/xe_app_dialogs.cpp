// System message boxes bracketed so that they can be seen over a full-screen
// display and leave no stale input or catch-up time behind, boxes asked for by
// other threads, and the deferred deletion of widgets.

#include "app/framework/xe_app_base.h"

#include "app/core/xe_common.h"
#include "platform/dialogs.h"
#include "widgets/xe_dialog.h"
#include "widgets/xe_widget.h"
#include "widgets/xe_widget_manager.h"

#include <algorithm>

namespace FrameworkX
{

// Only in full screen with a display object: it flips to the GDI surface so the box can be seen,
// and marks that a system box is up. In a window it does nothing.
void LumoAppBase::PreparePopup()
{
    if (!mWindowedNow && mDDInterface && mDDInterface->mDD)
    {
        mDDInterface->mDD->FlipToGDISurface();
        mSystemPopupShown = true;
    }
}

// The flag is cleared only in full screen, the one case where PreparePopup set it. The update
// clock is reset so the time spent in the box is not caught up afterwards, and held keys are
// forgotten because their key-ups went to the box.
void LumoAppBase::FinishPopup()
{
    if (!mWindowedNow)
        mSystemPopupShown = false;
    ResetUpdateClock();
    ForgetHeldKeys();
    // Input that reached the window while the box was up was meant for the
    // box, not the game.
    if (mHWnd)
        mHWnd->DiscardInput();
    // When the widget manager held the mouse for pressed buttons, both its capture and the
    // window's are released; otherwise the button-up that went to the box would leave them held.
    if (mWidgetManager->mCaptureButtons != 0)
    {
        mWidgetManager->ReleaseMouseCapture();
        if (mHWnd)
            mHWnd->SetCapture(false);
    }
}

// When the platform could not show a box, the text is logged instead, with [Yes] or [No] appended
// for those answers and nothing for any other.
int LumoAppBase::ShowSystemBox(const std::string& text, const std::string& caption, uint32_t flags)
{
    bool shown = false;
    const int answer = platform::ShowMessageBox(mHWnd.get(), text, caption, flags, &shown);
    if (!shown)
    {
        const char* reply = answer == platform::IDYES ? " [Yes]" : "";
        if (answer == platform::IDNO)
            reply = " [No]";
        LogLine("Message box \"" + caption + "\": " + text + reply);
    }
    return answer;
}

// Always returns true; the list is guarded by mPopupLock because any thread may call this.
bool LumoAppBase::QueuePopup(const QueuedPopup& popup)
{
    std::lock_guard<std::mutex> lock(mPopupLock);
    mQueuedPopups.push_back(popup);
    return true;
}

// The list is swapped out under the lock and shown without it, so other threads can queue while a
// box is up. Boxes queued during this round wait for the next call. An exit-after popup ends the
// process right after its box, and any later ones are dropped. Returns true when any popup was
// shown.
bool LumoAppBase::ShowQueuedPopups()
{
    std::vector<QueuedPopup> popups;
    {
        std::lock_guard<std::mutex> lock(mPopupLock);
        popups.swap(mQueuedPopups);
    }
    for (const QueuedPopup& p : popups)
    {
        if (p.mErrorPopup)
            ShowErrorPopup(p.mText);
        else
            ShowMessageBox(p.mText, p.mCaption, p.mFlags);
        if (p.mExitAfter)
            EndProcess(1);
    }
    return !popups.empty();
}

int LumoAppBase::ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags)
{
    if (!IsMainThread())
    {
        // Another thread cannot wait for the main thread (which may be
        // waiting for it): the box comes later and the default answers now.
        QueuedPopup popup;
        popup.mText = text;
        popup.mCaption = caption;
        popup.mFlags = flags;
        QueuePopup(popup);
        return platform::DefaultAnswer(flags);
    }
    PreparePopup();
    const int answer = ShowSystemBox(text, caption, flags);
    FinishPopup();
    return answer;
}

int LumoAppBase::ShowMessageBoxWide(const std::wstring& text, const std::wstring& caption,
                                    uint32_t flags)
{
    return ShowMessageBox(NarrowString(text), NarrowString(caption), flags);
}

void LumoAppBase::ShowErrorPopup(const std::string& text)
{
    if (!IsMainThread())
    {
        QueuedPopup popup;
        popup.mText = text;
        popup.mErrorPopup = true;
        QueuePopup(popup);
        return;
    }
    PreparePopup();
    // During shutdown the box itself is skipped, but the full-screen bracket still runs around it.
    if (!mShutdown)
        ShowSystemBox(text, GetPropertyTextOr("FATAL_ERROR", "FATAL ERROR"),
                      platform::MB_ICONERROR);
    FinishPopup();
}

void LumoAppBase::ShowErrorPopupWide(const std::wstring& text)
{
    ShowErrorPopup(NarrowString(text));
}

// --- In-game dialogs -----------------------------------------------------------------------

Dialog* LumoAppBase::MakeDialog(int id, bool modal, const std::string& header,
                                const std::string& lines, const std::string& footer, int buttonMode)
{
    return new Dialog(nullptr, nullptr, id, modal, header, lines, footer, buttonMode);
}

Dialog* LumoAppBase::OpenDialog(int id, bool modal, const std::string& header,
                                const std::string& lines, const std::string& footer, int buttonMode)
{
    Dialog* dialog = MakeDialog(id, modal, header, lines, footer, buttonMode);
    AttachDialogWithId(id, dialog);
    return dialog;
}

Dialog* LumoAppBase::FindDialog(int id)
{
    const auto it = mDialogs.find(id);
    return it == mDialogs.end() ? nullptr : it->second;
}

void LumoAppBase::AttachDialog(Dialog* dialog)
{
    AttachDialogWithId(dialog->mId, dialog);
}

// Any dialog already under this id is closed and handed for deletion first, so an id holds one
// dialog. A width of 0 means unsized: the dialog gets half the screen width, centred, one fifth
// down, with the height it asks for; on 800 x 600 that is x 200, y 120, width 400.
void LumoAppBase::AttachDialogWithId(int id, Dialog* dialog)
{
    CloseDialogById(id);
    if (dialog->mWidth == 0)
    {
        const int w = mWidth / 2;
        const int h = dialog->MeasureHeight(w);
        dialog->Resize((mWidth - w) / 2, mHeight / 5, w, h);
    }
    mDialogs[id] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AddChild(dialog);
    if (dialog->IsModal())
    {
        mWidgetManager->PushModalDefault(dialog);
        ModalOpenedHook();
    }
}

// Looks the dialog up by pointer with a linear walk; a dialog that is not attached is left alone.
void LumoAppBase::CloseDialog(Dialog* dialog)
{
    for (const auto& entry : mDialogs)
    {
        if (entry.second == dialog)
        {
            CloseDialogById(entry.first);
            return;
        }
    }
}

void LumoAppBase::CloseDialogById(int id)
{
    DismissDialog(id, true, true);
}

// Returns false for an unknown id. deleteWidget also removes the widget even when removeWidget is
// false. For a modal dialog, the hook runs before PopModal. The widget is not deleted here but
// handed to the deferred list.
bool LumoAppBase::DismissDialog(int id, bool removeWidget, bool deleteWidget)
{
    const auto it = mDialogs.find(id);
    if (it == mDialogs.end())
        return false;
    Dialog* dialog = it->second;
    mDialogList.remove(dialog);
    mDialogs.erase(it);
    if (removeWidget || deleteWidget)
        mWidgetManager->RemoveChild(dialog);
    if (dialog->IsModal())
    {
        ModalClosedHook();
        mWidgetManager->PopModal(dialog);
    }
    if (deleteWidget)
        DeferWidgetDelete(dialog);
    return true;
}

int LumoAppBase::DialogCount()
{
    return int(mDialogs.size());
}

// Yes reports dialogId + 2000 and No reports dialogId + 3000, so dialog 5's Yes arrives as button
// 2005; other buttons are ignored. DialogButtonClicked maps the same way.
void LumoAppBase::DialogButtonPressed(int dialogId, int buttonId)
{
    if (buttonId == Dialog::ID_YES)
        ButtonPressed(dialogId + 2000);
    else if (buttonId == Dialog::ID_NO)
        ButtonPressed(dialogId + 3000);
}

void LumoAppBase::DialogButtonClicked(int dialogId, int buttonId)
{
    if (buttonId == Dialog::ID_YES)
        ButtonClicked(dialogId + 2000);
    else if (buttonId == Dialog::ID_NO)
        ButtonClicked(dialogId + 3000);
}

// --- Deferred deletion ---------------------------------------------------------------------

void LumoAppBase::DeferWidgetDelete(Widget* widget)
{
    // A null widget is ignored; duplicates are found by a linear walk of the list.
    if (!widget)
        return;
    // Handed over twice, deleted once.
    for (const auto& entry : mDeferredDeletes)
        if (entry.second == widget)
            return;
    // The widget is stored with the current step depth alongside it.
    mDeferredDeletes.emplace_back(mStepDepth, widget);
}

} // namespace FrameworkX
