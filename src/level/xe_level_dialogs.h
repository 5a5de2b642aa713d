#pragma once
// The engine dialogs as the game's code below the application object opens
// them: the level, its objects and the shell screens reach the palette, the
// strings, the pictures and the application through their level host. The
// script functions of the same names take the application object and come
// here.

#include "widgets/xe_engine_dialogs.h"

#include <initializer_list>
#include <string>

class XeLevelHost;

namespace FrameworkX
{
class DialogListener;
class LumoAppBase;
} // namespace FrameworkX

// The dialogs' services over a level host: the data tables' palette and
// strings, the application's screen size and widget manager.
class XeLevelDialogHost final : public XeDialogHost
{
public:
    explicit XeLevelDialogHost(XeLevelHost& host) : mHost(host) {}

    // A negative index wraps to a huge one, which the palette lacks: white.
    FrameworkX::Color DialogPaletteColor(int n) override;
    std::string DialogString(const std::string& key) override;
    int DialogScreenWidth() override;
    int DialogScreenHeight() override;
    FrameworkX::WidgetManager* DialogWidgetManager() override;

private:
    XeLevelHost& mHost;
};

// Modal, attached to the application (replacing a dialog of the same id) and
// answered through the listener when one is given, else through the
// application. A missing dialog picture or font throws the resource
// manager's error before anything is made.

// A message with one button, labelled with the "MV_INTF_OK" text, 440 wide
// and centred, the screen behind it darkening.
XeThreeWayDialog* MakeOkDlg(XeLevelHost& host, const std::string& header, const std::string& body,
                            int dialogId, FrameworkX::DialogListener* listener);
// The same question with yes and no buttons.
XeThreeWayDialog* MakeYesNoDlg(XeLevelHost& host, const std::string& header,
                               const std::string& body, int dialogId,
                               FrameworkX::DialogListener* listener);
// A prompt for one line of text, centred, its field holding entryText (all
// selected) and focused. With backdrop the screen behind it darkens over
// backdropUpdates updates (at least one).
XeEntryDialog* MakeEntryDlg(XeLevelHost& host, const std::string& header, int dialogId,
                            FrameworkX::DialogListener* listener, const std::string& entryText,
                            bool backdrop, int backdropUpdates);

// Closes the application's dialogs of these ids that still report to
// listener. Called as a listener is deleted, so that no dialog it opened
// answers into freed memory; a dialog of the same id that reports elsewhere
// stays open.
void CloseListenedDialogs(FrameworkX::LumoAppBase& app, FrameworkX::DialogListener* listener,
                          std::initializer_list<int> dialogIds);
