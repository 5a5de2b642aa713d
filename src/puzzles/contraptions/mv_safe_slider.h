#pragma once
// The wall safe: an object-bound panel centred in the level with six bolts
// and four push buttons (rules in mv_safe_rules.h). A press flips the
// button's bolts, each cross-fading between its unset and set looks over 30
// updates; the buttons sleep meanwhile, so no press lands before the last
// one has been judged. All six set: the unlock sounds, the panel fades out
// over 100 updates and only then does the level's custom data get the bool
// true under the key. Nothing is kept between openings: every opening
// starts with all bolts unset.

#include "puzzles/contraptions/mv_puzzle_widget.h"
#include "puzzles/contraptions/mv_safe_rules.h"
#include "widgets/xe_auto_numc.h"

#include <array>
#include <string>

class MvGameObject;

// One bolt: its picture (cel 0 unset, cel 1 set) and place in the widget.
// mFade is its opacity while the panel fades and the cross-fade's progress
// while it flips.
struct MvSafeBolt
{
    std::string mImageId;
    XeVector2d mPos;
    XeAutoNumChgr mFade;
    bool mFlipping = false;
};

class MvSafeSlider : public MvPuzzleWidget
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kPlaying = 2,
        kClosing = 3,
        kGone = 4,
        kFlipping = 5,
    };
    static constexpr int kFlipUpdates = 30;
    static constexpr int kSolvedFadeUpdates = 100;
    static constexpr int kBackdropMax = 150;
    static constexpr const char* kBgImage = "s05_sc02_safe_bg";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    // The first opening's help: what the bolts want and what the buttons do.
    static constexpr const char* kHelpKey = "SafeHelpShown";
    static constexpr const char* kHelpHeader = "MV_INTF_SAFEHELP";
    static constexpr const char* kHelpBody = "MV_INTF_SAFEHELP_BODY";
    static constexpr const char* kPressSound = "MvSFX_s0_sc3_clampdown";
    static constexpr const char* kUnlockSound = "MvSFX_s1_sc9_unlock_only";

    MvGameObject* mObject = nullptr; // not owned, kept only
    MvSafeRules mRules;
    std::array<MvSafeBolt, MvSafeRules::kBoltCount> mBolts;

    // Stores the arguments and sets the pointer cursor.
    MvSafeSlider(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object, const std::string& key,
                 const std::string& bgImageId, const std::string& closeImageId);

    // The script's opening: every picture looked up first, so a missing one
    // throws before anything is made; then the pointer cursor, the panel
    // over the whole level, Open, added to the level, invalidated.
    static MvSafeSlider* OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                  const std::string& key);

    // The pictures of bolt 1..6 and button 1..4.
    static std::string BoltImage(int bolt);
    static std::string ButtonImage(int button);

    // Centres the panel, builds it and starts the opening fades.
    void Open();
    // The close button, the four buttons (disabled) and six unset bolts.
    void BuildPanel();

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void ButtonClicked(int id) override;

private:
    void FlipBolts(int button);
    void CheckSolved();
    // Every bolt's opacity from its value now to `to` over time updates.
    void FadeBolts(float from, float to, int time);
};
