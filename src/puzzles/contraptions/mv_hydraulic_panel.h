#pragma once
// The hydraulic panel: an object-bound panel centred over the level with
// five valves and two levers (rules in mv_hydraulic_rules.h). It is centred
// rather than tucked into the top-right corner: there it covered the door
// the player had just clicked and read as a stray window. The first opening
// on a profile explains the valves and the pistons in a help box.
// Opened with oil in the system (oil mode 2), each valve turn lets the oil
// run for 100 updates along the route the valves give, drawn as bubbles;
// then each lever flips to its other end or only twitches, by the valve
// pattern. The levers' positions are the result: the level's bools under
// the upper and lower keys, written whenever the levers settle and on
// closing; the object keeps them and the valves for the next opening. The
// panel closes by itself 100 updates after the level's bool named by the
// object's string "TrapDoorOpen" turns true.
//
// A valve acts only while the panel plays (state 2): every valve is
// disabled with the close button when the panel closes, so a press during
// the closing fade can neither start a flow nor bring the panel back.

#include "puzzles/contraptions/mv_hydraulic_rules.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_widget_button.h"

#include <array>

class MvGameObject;

// A valve: a button drawn as a strip of turning cels, cel 0 shut and the
// last cel open; a turn steps through the cels one cross-fade at a time.
class MvHydraulicPanelButton : public XeWidgetButton
{
public:
    static constexpr int kTurnStepUpdates = 5;

    bool mOpen = false;
    bool mTurning = false;
    int mCel = 0;
    int mCelCount = 1;
    // The cel the turn comes from, drawn under mCel.
    int mFromCel = 0;
    // 0..1: the current cel over the one it comes from.
    XeAutoNumChgr mTurnFade;

    MvHydraulicPanelButton(FrameworkX::ButtonListener* listener, int id, bool open,
                           FrameworkX::Image* image);

    // The valve opens or shuts, turning from where it is.
    void Toggle();

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;
};

class MvHydraulicPanel : public MvPuzzleWidget
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kPlaying = 2,
        kClosing = 3,
        kGone = 4,
        kLeversMoving = 5,
        kOilFlowing = 6,
        kTrapDoor = 7,
    };
    static constexpr int kOilMode = 2;
    static constexpr int kFlowUpdates = 100;
    static constexpr int kTrapDoorUpdates = 100;
    static constexpr int kFlipUpdates = 100;
    static constexpr int kTwitchUpdates = 20;
    static constexpr float kTwitchDistance = 10;
    static constexpr int kBackdropMax = 100;
    static constexpr int kHintClicks = 4;
    static constexpr int kHintAfterValve = 200;
    static constexpr int kHintAfterClick = 100;
    static constexpr const char* kBgImage = "WG_widget_bg";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    static constexpr const char* kOilImage = "WG_oil_system";
    static constexpr const char* kPistonImage = "WG_piston";
    static constexpr const char* kBubbleImage = "WG_bubble";
    static constexpr const char* kKnobsImage = "WG_oil_knobs";
    static constexpr const char* kValveSound = "MvSFX_s4_sc6_valve_turned";
    static constexpr const char* kFlowSound = "MvSFX_s4_sc6_oil_flow_starts";
    static constexpr const char* kHintText = "s04_sc06_hydraulic4";
    static constexpr const char* kSetupStateKey = "s04_sc06_setup_state";
    static constexpr const char* kHelpKey = "HydraulicHelpShown";
    static constexpr const char* kHelpHeader = "MV_INTF_HYDHELP";
    static constexpr const char* kHelpBody = "MV_HELP_HYDRAULIC_01";

    MvGameObject* mObject = nullptr; // not owned
    std::string mUpperKey;
    std::string mLowerKey;
    std::string mOilImageId = kOilImage;
    int mOilMode = 0;
    MvHydraulicRules mRules;
    std::array<MvHydraulicPanelButton*, MvHydraulicRules::kValveCount> mValves{}; // children
    // Each lever's rest positions (down, up) and its mover, in the widget.
    std::array<std::array<XeVector2d, 2>, 2> mLeverRest{};
    std::array<XeAutoMover, 2> mLeverMover;
    int mHintClicks = 0;

    // Stores the arguments and sets the pointer cursor.
    MvHydraulicPanel(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                     const std::string& upperKey, const std::string& lowerKey,
                     const std::string& bgImageId, const std::string& closeImageId, int oilMode);

    // The script's opening: every picture looked up first, so a missing one
    // throws before anything is made; then the pointer cursor, the panel
    // over the whole level, Open, added to the level, invalidated, and the
    // profile's first-time help.
    static MvHydraulicPanel* OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                      const std::string& upperKey, const std::string& lowerKey,
                                      int oilMode);

    // The valves' pictures and the object's keys of their states, by index.
    static const char* ValveImage(int index);
    static std::string ValveStateKey(int index);

    // Places the panel, builds it and starts the opening.
    void Open();
    // The close button, the levers and the valves from the object's data;
    // in oil mode the first verdict and the oil's routes.
    void Build();
    bool InOilMode() const { return mOilMode == kOilMode; }

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void ButtonClicked(int id) override;
    void MouseDown(int x, int y, int clickCount) override;

private:
    void RouteOil();
    void CheckLevers();
    // One step of the levers' moves; true once both have settled.
    bool StepLevers(int lever);
    void WriteLevers();
    void Close();
    void CountHintClick(int showTime);
    // A stored flag of the object: its bool, or an int of 0 or 1; another
    // int is logged and clamped.
    bool StoredFlag(const std::string& key);
    // The level's bool named by the object's string.
    bool LevelFlagNamedBy(const char* objectKey);
};
