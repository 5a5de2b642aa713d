#pragma once
// What the widget tree needs of the application: the cursor, the 3D state of
// the display and the deferred-delete list. The application implements
// WidgetAppHost; until one is selected, widgets use a built-in host that
// records the cursor, never runs 3D and keeps deferred widgets until told to
// delete them.

#include <string>
#include <vector>

namespace platform
{
class AudioMixer;
} // namespace platform

namespace FrameworkX
{

class DialogListener;
class Widget;
class WidgetManager;

// Cursor numbers, shared by the widgets and the application's cursor table.
enum CursorNumber
{
    CURSOR_POINTER = 0,
    CURSOR_HAND = 1,
    CURSOR_DRAGGING = 2,
    CURSOR_TEXT = 3,
    CURSOR_WAIT = 10,
    CURSOR_NONE = 11,
    CURSOR_ZOOM = 12,
    CURSOR_FORWARD = 13,
    CURSOR_RIGHT = 14,
    CURSOR_BACK = 15,
    CURSOR_LEFT = 16,
    CURSOR_DOWN = 17,
    CURSOR_UP = 18,
    CURSOR_GRAB = 19,
};

class WidgetAppHost
{
public:
    virtual ~WidgetAppHost() = default;

    // Stores the cursor number as the current one and shows it at once.
    virtual void ChangeCursor(int cursor) = 0;
    // The display draws with hardware 3D.
    virtual bool Is3DActive() = 0;
    // Takes a widget already removed from its parent and deletes it after the
    // current update step.
    virtual void DeferWidgetDelete(Widget* widget) = 0;

    // --- Standard controls -------------------------------------------------
    // The application's widget manager, where a list keeps its linked column
    // and its scroll bar just in front of it; may be null.
    virtual WidgetManager* GetWidgetManager() = 0;
    // --- end of standard controls ------------------------------------------

    // --- Text fields and dialogs -------------------------------------------
    // Puts cp1252 text on the system clipboard.
    virtual void CopyTextToClipboard(const std::string& text) = 0;
    // The clipboard's text in cp1252; empty when there is none.
    virtual std::string PasteTextFromClipboard() = 0;
    // Typed characters 128..255 are allowed in text fields.
    virtual bool AllowsExtendedChars() = 0;
    // Where dialogs report their buttons unless told otherwise; may be null.
    virtual DialogListener* GetDialogListener() = 0;
    // Runs one step of the main loop (messages, due updates, drawing); false
    // once the application is shutting down. *updated (may be null) tells
    // whether an update ran.
    virtual bool AdvanceStep(bool* updated) = 0;
    // Removes the dialog of that id, pops its modal state and deletes it
    // after the update step; nothing when no dialog has the id.
    virtual void CloseDialogById(int id) = 0;
    // --- end of text fields and dialogs -------------------------------------

    // --- Video ---------------------------------------------------------------
    // The mixer a video's sound streams into; null plays videos silently.
    virtual platform::AudioMixer* GetVideoSoundMixer() { return nullptr; }
    // The music level 0..1 that a video's sound follows.
    virtual double GetMusicLevel() { return 1.0; }
    // Silenced (muted, for instance while inactive): videos play silently.
    virtual bool IsSilenced() { return false; }
    // --- end of video ----------------------------------------------------------
};

class DefaultWidgetAppHost : public WidgetAppHost
{
public:
    DefaultWidgetAppHost() = default;
    DefaultWidgetAppHost(const DefaultWidgetAppHost&) = delete;
    DefaultWidgetAppHost& operator=(const DefaultWidgetAppHost&) = delete;
    // Deletes whatever is still deferred.
    ~DefaultWidgetAppHost() override;

    void ChangeCursor(int cursor) override { mCursor = cursor; }
    bool Is3DActive() override { return false; }
    // A widget handed in twice is deleted once.
    void DeferWidgetDelete(Widget* widget) override;

    // --- Standard controls: the manager a test selects, none by default.
    WidgetManager* GetWidgetManager() override { return mWidgetManager; }
    WidgetManager* mWidgetManager = nullptr;
    // --- end of standard controls

    // --- Text fields and dialogs: a clipboard of its own, extended
    // characters allowed, no listener, no main loop, closes recorded.
    void CopyTextToClipboard(const std::string& text) override { mClipboardText = text; }
    std::string PasteTextFromClipboard() override { return mClipboardText; }
    bool AllowsExtendedChars() override { return mExtendedChars; }
    DialogListener* GetDialogListener() override { return nullptr; }
    bool AdvanceStep(bool* updated) override;
    void CloseDialogById(int id) override { mClosedDialogs.push_back(id); }

    std::string mClipboardText;
    bool mExtendedChars = true;
    std::vector<int> mClosedDialogs;
    // --- end of text fields and dialogs

    // --- Video: a mixer, level and silenced state a test selects; none, full
    // and not silenced by default.
    platform::AudioMixer* GetVideoSoundMixer() override { return mVideoMixer; }
    double GetMusicLevel() override { return mMusicLevel; }
    bool IsSilenced() override { return mSilenced; }
    platform::AudioMixer* mVideoMixer = nullptr;
    double mMusicLevel = 1.0;
    bool mSilenced = false;
    // --- end of video

    // Deletes the deferred widgets, oldest first.
    void FlushDeferredDeletes();

    int mCursor = CURSOR_POINTER;
    std::vector<Widget*> mDeferred;
};

// The host the widgets call: the selected one, else the built-in one.
WidgetAppHost* GetWidgetAppHost();
// Selects the host (the application, once it exists); null selects the
// built-in one again.
void SetWidgetAppHost(WidgetAppHost* host);
DefaultWidgetAppHost& GetDefaultWidgetAppHost();
// Takes a widget out of its parent, if it has one, and hands it to the host
// for deletion after the current update step: how a widget closes itself.
void RemoveAndDeferDelete(Widget* widget);

} // namespace FrameworkX
