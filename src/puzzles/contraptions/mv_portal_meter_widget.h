#pragma once
// The portal meter: a gadget with two gauges, fire on the left and water on
// the right, that the script opens with two readings in percent. The player
// presses the gadget's button once; both gauges fill from 0 to their
// readings over 40 updates while the caption changes, the printed numbers
// counting up with them; then only the close button is left. It has no win
// test and writes nothing: it only shows the script's numbers (a script
// that wants to know whether the player looked keeps track itself).
//
// A reading outside 0..100 is printed as it is but drawn clamped to the
// gauge picture (mv_portal_meter_rules.h).

#include "puzzles/contraptions/mv_puzzle_widget.h"

#include <memory>
#include <string>

class MvPortalMeterWidget : public MvPuzzleWidget
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kWaiting = 2,
        kFilling = 3,
        kShown = 4,
        kClosing = 6,
        kGone = 7,
    };
    static constexpr int kMeterButtonId = 1;
    static constexpr int kFillUpdates = 40;
    static constexpr int kBackdropMax = 160;
    // The gadget button's fade out ends this much before the panel's.
    static constexpr int kMeterFadeLead = 15;
    static constexpr const char* kBgImage = "MV_IMG_CMN_portal_meter_bg";
    static constexpr const char* kFgImage = "MV_IMG_CMN_portal_meter_fg";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    static constexpr const char* kButtonImage = "MV_IMG_CMN_portal_button";
    static constexpr const char* kFireImage = "MV_IMG_CMN_fire_bar";
    static constexpr const char* kWaterImage = "MV_IMG_CMN_water_bar";
    static constexpr const char* kFont = "MV_FONT_DLG_TXT";
    static constexpr const char* kOpenSound = "MvSFX_gen_CloseLook";
    static constexpr const char* kButtonSound = "MvSFX_s5_sc5_arcade_machine_button_pressed";
    static constexpr const char* kCaptionWaiting = "MV_INTF_PORTAL_METER1";
    static constexpr const char* kCaptionFilling = "MV_INTF_PORTAL_METER2";
    static constexpr const char* kCaptionShown = "MV_INTF_PORTAL_METER3";

    std::string mName; // kept, not shown
    int mFireValue = 0;
    int mWaterValue = 0;
    XeAutoNumChgr mFireLevel;  // percent
    XeAutoNumChgr mWaterLevel; // percent
    std::string mFgImageId;    // kept, not drawn
    std::string mButtonImageId;
    std::string mFireImageId;
    std::string mWaterImageId;
    std::string mFontId;
    std::string mCaption;
    XeWidgetButton* mMeterButton = nullptr; // a child, owned

    MvPortalMeterWidget(std::shared_ptr<MvPuzzleHost> host, int fireValue, int waterValue,
                        const std::string& name);

    // The script's opening: every picture and the font looked up first, so
    // that a missing one throws before anything is made; then the pointer
    // cursor, the widget over the whole level, Open, added, invalidated.
    static MvPortalMeterWidget* OpenOver(std::shared_ptr<MvPuzzleHost> host, int fireValue,
                                         int waterValue, const std::string& name);

    // Places the panel and both buttons and starts the opening.
    void Open();

    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;
    void ButtonClicked(int id) override;

private:
    void DrawGauge(FrameworkX::Graphics* g, const std::string& imageId, float level, int x,
                   int y);
};
