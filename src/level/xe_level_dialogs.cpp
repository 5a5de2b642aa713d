// The engine dialog builders: every picture and font is looked up before the
// dialog is made, so a missing one leaves nothing half attached.

#include "level/xe_level_dialogs.h"

#include "app/framework/xe_app_base.h"
#include "gamedata/xe_data_manager.h"
#include "graphics/xe_memory_image.h"
#include "level/xe_level_host.h"
#include "resources/xe_resource_manager.h"

#include <memory>
#include <stdexcept>

FrameworkX::Color XeLevelDialogHost::DialogPaletteColor(int n)
{
    // The cast turns -1 into the largest unsigned value (4294967295 for a 32-bit unsigned), far
    // past any palette entry.
    return mHost.LevelData().GetColor(static_cast<unsigned>(n));
}

std::string XeLevelDialogHost::DialogString(const std::string& key)
{
    return mHost.LevelData().GetString(key);
}

int XeLevelDialogHost::DialogScreenWidth()
{
    return mHost.LevelApp().mWidth;
}

int XeLevelDialogHost::DialogScreenHeight()
{
    return mHost.LevelApp().mHeight;
}

FrameworkX::WidgetManager* XeLevelDialogHost::DialogWidgetManager()
{
    return mHost.LevelApp().mWidgetManager.get();
}

namespace
{

// What every engine dialog is drawn with.
struct DialogLooks
{
    // All five lookups run before any dialog is constructed, so the first missing picture or font
    // throws out of the builder with nothing allocated or attached.
    explicit DialogLooks(FrameworkX::LumoAppBase& app)
    {
        FrameworkX::ResourceManager* resources = app.mResourceManager.get();
        // Without a resource manager, a std::runtime_error is thrown instead of the resource
        // manager's error.
        if (!resources)
            throw std::runtime_error("Engine dialog: no resource manager");
        box = resources->GetImageOrThrow("MV_IMG_INTF_DIALOG_BOX").GetImage();
        button = resources->GetImageOrThrow("MV_IMG_INTF_DIALOG_BUTTON").GetImage();
        header = resources->GetFontOrThrow("MV_FONT_DLG_HEADER");
        text = resources->GetFontOrThrow("MV_FONT_DLG_TXT");
        buttonFont = resources->GetFontOrThrow("MV_FONT_DLG_BUTTON");
    }

    FrameworkX::Image* box;
    FrameworkX::Image* button;
    FrameworkX::Font* header;
    FrameworkX::Font* text;
    FrameworkX::Font* buttonFont;
};

// The message width used for centring: on an 800 by 600 screen the dialog's left edge is (800 -
// 440) / 2 = 180.
constexpr int kMessageWidth = 440;
// The number of updates over which the message dialogs' backdrop darkens.
constexpr int kMessageBackdropUpdates = 20;

// The screen behind the dialog darkens; the fill reaches beyond the dialog.
template <class D> void StartBackdrop(D& dialog, int updates)
{
    dialog.mBackdrop.Start(updates);
    dialog.mClip = false;
}

XeThreeWayDialog* MakeMessageDlg(XeLevelHost& host, const std::string& header,
                                 const std::string& body, int dialogId,
                                 FrameworkX::DialogListener* listener, int kind)
{
    FrameworkX::LumoAppBase& app = host.LevelApp();
    const DialogLooks looks(app);
    // Held in a unique_ptr until attached, so a throw from measuring, resizing or the label lookup
    // frees the dialog.
    auto dialog = std::make_unique<XeThreeWayDialog>(looks.box, looks.button, looks.header,
                                                     looks.text, looks.buttonFont,
                                                     &host.LevelDialogHost(), dialogId, header,
                                                     body, kind);
    StartBackdrop(*dialog, kMessageBackdropUpdates);
    // Without a listener, the field keeps whatever the constructor gave it.
    if (listener)
        dialog->mDialogListener = listener;
    // The text is measured at the final width, and 8 is added as margin. For example, a measured
    // 120 gives h = 128, which places the top at (600 - 128) / 2 = 236 on a 600-high screen.
    const int h = dialog->MeasureHeight(kMessageWidth) + 8;
    dialog->Resize((app.mWidth - kMessageWidth) / 2, (app.mHeight - h) / 2, kMessageWidth, h);
    // Only the one-button kind gets a label from the data tables; the yes/no kind keeps its
    // constructor's labels.
    if (kind == XeThreeWayDialog::KIND_ONE)
        dialog->SetButtonLabels(host.LevelData().GetString("MV_INTF_OK"), "", "");
    // Ownership leaves the unique_ptr before AttachDialog, so the attached dialog is not deleted
    // when this scope ends.
    XeThreeWayDialog* attached = dialog.release();
    app.AttachDialog(attached);
    return attached;
}

} // namespace

XeThreeWayDialog* MakeOkDlg(XeLevelHost& host, const std::string& header, const std::string& body,
                            int dialogId, FrameworkX::DialogListener* listener)
{
    return MakeMessageDlg(host, header, body, dialogId, listener, XeThreeWayDialog::KIND_ONE);
}

XeThreeWayDialog* MakeYesNoDlg(XeLevelHost& host, const std::string& header,
                               const std::string& body, int dialogId,
                               FrameworkX::DialogListener* listener)
{
    return MakeMessageDlg(host, header, body, dialogId, listener, XeThreeWayDialog::KIND_TWO);
}

XeEntryDialog* MakeEntryDlg(XeLevelHost& host, const std::string& header, int dialogId,
                            FrameworkX::DialogListener* listener, const std::string& entryText,
                            bool backdrop, int backdropUpdates)
{
    FrameworkX::LumoAppBase& app = host.LevelApp();
    const DialogLooks looks(app);
    const MvDataManager& data = host.LevelData();
    auto dialog = std::make_unique<XeEntryDialog>(
        &host.LevelDialogHost(), looks.box, looks.button, looks.header, looks.text,
        looks.buttonFont, data.GetColor(2), data.GetColor(6), data.GetColor(7), header, "",
        dialogId, nullptr);
    if (listener)
        dialog->mDialogListener = listener;
    // Laid out while still unattached, after the listener is in place.
    dialog->LayoutDialog();
    XeEntryDialog* attached = dialog.release();
    app.AttachDialog(attached);
    // The entry text and the backdrop go to the already attached dialog; nothing after the release
    // can free it here.
    attached->SetEntryText(entryText);
    if (backdrop)
        StartBackdrop(*attached, backdropUpdates);
    return attached;
}

void CloseListenedDialogs(FrameworkX::LumoAppBase& app, FrameworkX::DialogListener* listener,
                          std::initializer_list<int> dialogIds)
{
    // With ids {3, 4}, where dialog 3 reports to listener and dialog 4 reports elsewhere, only
    // dialog 3 closes. An id with no open dialog is skipped.
    for (int id : dialogIds)
    {
        FrameworkX::Dialog* dialog = app.FindDialog(id);
        if (dialog && dialog->mDialogListener == listener)
            app.CloseDialogById(id);
    }
}
