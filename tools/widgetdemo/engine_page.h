#pragma once
// The widget demo's second page: the engine's buttons. Two buttons fade and
// glide a pair of others (one drawn from cels, one plain), a disabled button
// shows its own cel, a menu board swings while the mouse is on its plank and
// lights up, and a text field and a hyperlink glide and fade in whenever the
// page is shown. Every listener call is traced, and the board's hover sound
// is traced in place of being played.

#include "widgets/mv_widget_button.h"
#include "widgets/xe_listeners.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FrameworkX
{
class DDImage;
class DDInterface;
class Font;
class Widget;
} // namespace FrameworkX

class XeWidgetButton;
class XeWidgetEdit;
class XeWidgetHyperlink;

namespace widgetdemo
{

class EnginePage : public FrameworkX::ButtonListener,
                   public FrameworkX::EditListener,
                   public MvWidgetButtonHost
{
public:
    using Trace = std::function<void(const std::string&)>;

    // The fonts are not owned and must outlive the page.
    EnginePage(FrameworkX::DDInterface* display, FrameworkX::Font* title, FrameworkX::Font* font,
               FrameworkX::Font* small, Trace trace);
    ~EnginePage();
    EnginePage(const EnginePage&) = delete;
    EnginePage& operator=(const EnginePage&) = delete;

    // The page's top-level widgets, bottom first, and their names.
    const std::vector<FrameworkX::Widget*>& Widgets() const { return mTopLevel; }
    const std::map<FrameworkX::Widget*, std::string>& Names() const { return mNames; }
    // The page is on screen: the field and the link arrive, the board fades in.
    void Shown();
    // Whether the hyperlink asked for the other page since the last call.
    bool TakeLeaveRequest();

    // ButtonListener
    void ButtonPressed(int id) override;
    void ButtonClicked(int id) override;
    void ButtonHoverStart(int id) override;
    void ButtonHoverEnd(int id) override;
    // EditListener
    void EditTextEntered(int id, const std::string& text) override;
    // MvWidgetButtonHost
    FrameworkX::Image* FindButtonImage(const std::string& id) override;
    void PlayHoverSound(const std::string& soundId) override;

private:
    Trace mTrace;
    std::vector<std::unique_ptr<FrameworkX::DDImage>> mPictures;
    std::map<std::string, FrameworkX::Image*> mImages;
    std::vector<std::unique_ptr<FrameworkX::Widget>> mOwned;
    std::vector<FrameworkX::Widget*> mTopLevel;
    std::map<FrameworkX::Widget*, std::string> mNames;
    std::map<int, std::string> mIdNames;
    XeWidgetButton* mFadeButton = nullptr;
    XeWidgetButton* mGlideButton = nullptr;
    XeWidgetButton* mTarget = nullptr;
    XeWidgetButton* mPlain = nullptr;
    MvWidgetButton* mBoard = nullptr;
    XeWidgetEdit* mEdit = nullptr;
    XeWidgetHyperlink* mLink = nullptr;
    bool mFadedOut = false;
    bool mGlidedAway = false;
    bool mLeaveRequested = false;

    template <typename W> W* Add(W* widget, int id, const std::string& name);
    std::string NameOf(int id) const;
    void MakePictures(FrameworkX::DDInterface* display);
};

} // namespace widgetdemo
