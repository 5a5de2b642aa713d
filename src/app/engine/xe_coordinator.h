#pragma once
// The screen coordinator: the state machine that carries the player from
// screen to screen (title, menu, cut scene, stage loader, level, credits)
// and finally asks the application to quit. An invisible full-screen widget
// updated once per fixed update: it polls the current screen and, when that
// screen is finished, builds the next one, cross-fades to it and lets the
// old one go. It owns every screen it makes.
//
// The outgoing screen leaves the widget tree and goes to the deferred-delete
// list before the incoming screen is triggered: the stage loader's trigger
// unloads the previous stage's images, and nothing may draw or update with
// them after that; the delete itself waits until the update pass is over.

#include "widgets/xe_triggerable.h"
#include "widgets/xe_widget.h"

#include <string>

class MvCineCredits;
class MvCutScene;
class MvMenu;
class MvResLoader;
class TiXmlDocument;
class XeFader;
class XeGobj;
class XeLevelPlayData;
class XeTitleScreen;

class XeCoordinator : public FrameworkX::Widget, public XeTriggerable
{
public:
    // States; their numbers appear in the log.
    static constexpr int kStart = 0;
    static constexpr int kTitle = 1;
    static constexpr int kMenu = 3;
    static constexpr int kCutScene = 6;
    static constexpr int kCredits = 7;
    static constexpr int kLevel = 9;
    static constexpr int kResLoader = 10;
    static constexpr int kFading = 12;
    static constexpr int kQuit = 13;
    // The cut scene's own fade, in updates.
    static constexpr int kMovieFade = 20;
    // The music's fade-out when the title leads straight to a stage.
    static constexpr int kDirectStartMusicFade = 200;

    explicit XeCoordinator(XeGobj* gobj);
    // Removes and deletes every screen it still holds.
    ~XeCoordinator() override;

    void Update() override;

    void switch_to_titlescreen_state();
    void switch_to_menu_state();
    void switch_to_cutscene_state();
    void switch_to_res_loader_state();
    void switch_to_game_state();
    void switch_to_credits_state();

    void handle_titlescreen_state();
    void handle_menu_state();
    void handle_cutscene_state();
    void handle_credits_state();
    void handle_game_state();
    void handle_res_loader_state();

    // A fader from the incoming screen to mOutgoing, sized to (0, 0, width,
    // height); the caller starts it and adds it to the tree.
    XeFader* AddFader(FrameworkX::Widget* incoming, int width, int height);

    int mState = kStart;
    int mNextState = kStart;
    int mPrevState = kStart;
    XeGobj* mGobj;
    XeTitleScreen* mTitleScreen = nullptr;
    XeFader* mFader = nullptr;
    XeLevelPlayData* mPlayWidget = nullptr;
    MvMenu* mMenu = nullptr;
    MvResLoader* mResLoader = nullptr;
    MvCutScene* mCutScene = nullptr;
    MvCineCredits* mCredits = nullptr;
    FrameworkX::Widget* mOutgoing = nullptr;
    FrameworkX::Widget* mIncoming = nullptr;
    XeTriggerable* mIncomingTrigger = nullptr;

private:
    // The incoming screen is set and the fade begins with the given fader.
    void BeginFade(FrameworkX::Widget* screen, XeTriggerable* trigger, int nextState);
    void StartFader(XeFader* fader);
    void FadeStep();
    // The play decision of the menu's Play.
    void DecidePlay(TiXmlDocument* profile);
    // The current player's profile; null when there is none.
    TiXmlDocument* CurrentProfile();
    // One line: the handler's name text, the message and a line break.
    void LogLine(const char* nameText, const std::string& message);
    // Logs name text and detail and throws them as a std::runtime_error.
    [[noreturn]] void Fail(const char* nameText, const std::string& detail);
    // Runs make; any failure is logged and thrown as a runtime error of the
    // switch, naming the field for an out-of-memory error.
    template <typename Screen, typename Make>
    Screen* BuildScreen(const char* nameText, const char* field, Make make);
    std::string MoviePath(TiXmlDocument* profile);
};
