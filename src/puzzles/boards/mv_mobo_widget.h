#pragma once
// The logic-gate board: an object-bound panel covering the level, where
// four gates are carried into four slots and a test button lights the
// circuit lamp by lamp (rules in mv_mobo_board.h). A test that stops at a
// wrong slot throws short-circuit sparks there; the close button sleeps
// while a test runs and wakes once the lamps have faded. A passed test
// closes the panel by itself 100 updates later.
//
// At every close the level's custom data gets the bool of the gate check
// under the key, the opening object the bool "ReturnMobo" and the gates'
// places, which the next opening restores; stored places that do not fit
// are logged and the gates start afresh.
//
// A gate goes by two clicks, as the rules have it, or by a drag: pressed,
// carried with the button held and released over a socket.

#include "puzzles/boards/mv_mobo_board.h"
#include "puzzles/contraptions/mv_puzzle_widget.h"
#include "widgets/xe_particle_tav.h"

class MvGameObject;

class MvMoboWidget : public MvPuzzleWidget
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kPlaying = 2,
        kClosing = 3,
        kGone = 4,
        kTestRunning = 5,
        kTestPassed = 6,
    };
    static constexpr int kPassedUpdates = 100;
    static constexpr int kCloseMargin = 10;
    static constexpr const char* kBgImage = "MV_IMG_CMN_mobo_bg";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    static constexpr const char* kLightImage = "MV_IMG_CMN_mobo_light";
    static constexpr const char* kButtonImage = "MV_IMG_CMN_mobo_button";
    static constexpr const char* kSparksId = "s04_sc8_short_circuit_effect";
    static constexpr const char* kPlacedSound = "MvSFX_MBGate_Placed";
    static constexpr const char* kPickupSound = "MvSFX_gen_ObjectPickup";
    static constexpr const char* kSparkSound = "MvSFX_MBElectric_Spark";
    static constexpr const char* kButtonSound = "MvSFX_s5_sc5_arcade_machine_button_pressed";
    static constexpr const char* kHelpKey = "GateBoardHelpShown";
    static constexpr const char* kHelpHeader = "MV_INTF_GATEHELP";
    static constexpr const char* kHelpBody = "MV_HELP_GATES_01";

    MvGameObject* mObject = nullptr; // not owned
    MvMoboBoard mBoard;
    bool mSparksOn = false;
    XeParticleSystem mSparks;

    MvMoboWidget(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object, const std::string& key,
                 const std::string& bgImageId, const std::string& closeImageId);
    ~MvMoboWidget() override;

    // The script's opening: every picture looked up first, so a missing one
    // throws before anything is made; then the pointer cursor, the widget
    // over the whole level, Open, added to the level, LoadGates,
    // invalidated, and the profile's first-time help.
    static MvMoboWidget* OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                  const std::string& key);
    // Every picture the board draws.
    static std::vector<std::string> PictureIds();

    // The panel at (0, 0), the close button in its bottom-right corner,
    // fading in over 30 updates.
    void Open();
    // The gates from the object's custom data, or at their first places.
    void LoadGates();
    // The sparks' emitters placed at the point and restarted; logged when the
    // data tables have none.
    void StartSparks(const XeVector2d& at);

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void DrawOverlay(FrameworkX::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    void MouseUp(int x, int y, int clickCount) override;
    void ButtonClicked(int id) override;

private:
    void React(const MvMoboReaction& reaction);
};
