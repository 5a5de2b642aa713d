#pragma once
// The slider panel: an object-bound panel of five horizontal sliders that
// must all stand within a tolerance of hidden targets (rules in
// mv_slider_panel_rules.h). Some sliders drag others along, so the player
// looks for an order of moves. Everything that varies lives in the opening
// object's custom data: "Count", "SliderPrefix" and "ThumbPrefix" (slider i
// shows the pictures prefix + i), "Error", "Ans1".."Ans5", and the positions
// "Value_1".."Value_5", written back at every closing.
//
// The sliders react from the first update of the opening fade; they sleep
// from the start of the closing, when their positions have been written.
// The level's custom data gets the bool true under the key as soon as a
// release leaves every slider in range; the panel then closes at once and
// the object's first click area stops answering.

#include "puzzles/contraptions/mv_puzzle_widget.h"
#include "puzzles/contraptions/mv_slider_panel_rules.h"
#include "widgets/xe_slider.h"

#include <vector>

class MvGameObject;
class MvSliderPanel;

// One slider: only its thumb is drawn (the track is part of the panel
// picture), faded with the panel. A release may solve the panel.
class MvSliderPanelButton : public FrameworkX::Slider
{
public:
    MvSliderPanel* mPanel; // the parent, not owned

    // Starts at value (0..1) without telling the listener.
    MvSliderPanelButton(int id, FrameworkX::Image* track, FrameworkX::Image* thumb,
                        FrameworkX::SliderListener* listener, double value, MvSliderPanel* panel);

    void Draw(FrameworkX::Graphics* g) override;
    // Ends the drag as a slider does, then runs the win test.
    void MouseReleased(int x, int y) override;
};

class MvSliderPanel : public MvPuzzleWidget, public FrameworkX::SliderListener
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kPlaying = 2,
        kClosing = 3,
        kGone = 4,
    };
    static constexpr int kBackdropMax = 150;
    // The sliders' places on the panel picture, from its corner.
    static constexpr int kSliderX = 62;
    static constexpr int kSliderY[MvSliderPanelRules::kSliderPlaces] = {140, 173, 204, 235, 267};
    static constexpr const char* kBgImage = "sc11_panel_bg";
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    // The first opening for a profile says what the puzzle wants and how
    // its controls act.
    static constexpr const char* kHelpKey = "SliderPanelHelpShown";
    static constexpr const char* kHelpHeader = "MV_HELP_LAMP_01";
    static constexpr const char* kHelpBody = "MV_HELP_LAMP_02";
    // Its cel width is every slider's width.
    static constexpr const char* kTrackImage = "sc11_panel_slider1";
    // The lit telltale left of a slot, drawn while its knob sits on its mark
    // (centred kTelltaleDx left of the slot and on the thumb's middle): the
    // panel says nothing else about how near a knob is.
    static constexpr const char* kTelltaleImage = "sc11_panel_telltale";
    static constexpr int kTelltaleDx = 20;

    MvGameObject* mObject = nullptr; // not owned
    MvSliderPanelRules mRules;
    std::vector<MvSliderPanelButton*> mSliders; // children, in slider order

    // Sets the pointer cursor; nothing is read until BuildSliders.
    MvSliderPanel(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object, const std::string& key,
                  const std::string& bgImageId, const std::string& closeImageId);

    // The script's opening: every picture the object's data names is looked
    // up first, so a missing one throws before anything is made; then the
    // pointer cursor, BuildSliders, the widget over the whole level, Open,
    // added to the level, invalidated.
    static MvSliderPanel* OpenOver(std::shared_ptr<MvPuzzleHost> host, MvGameObject* object,
                                   const std::string& key);

    // The track and thumb picture ids of slider id (from 1).
    static std::string TrackImage(const MvCustomData& data, int id);
    static std::string ThumbImage(const MvCustomData& data, int id);

    // Reads the object's data and makes the sliders at their kept places.
    void BuildSliders();
    // Also lays the sliders out on the centred panel.
    void Resize(int x, int y, int width, int height) override;
    // Places the panel, adopts the sliders, makes the close button and
    // starts the opening.
    void Open();

    float GetPanelAlpha() const;
    bool IsSolved() const { return mRules.IsSolved(); }
    // The result at once, the object's first click area asleep, closing.
    void OnSolved();

    void Update() override;
    void Draw(FrameworkX::Graphics* g) override;
    void ButtonClicked(int id) override;
    void SliderValueChanged(int id, double value) override;
};
