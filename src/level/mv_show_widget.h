#pragma once
// The close-look picture: a scene object's close-up picture (a letter, a
// photograph, an inscription) shown large over a darkened level. It plays
// the close-look sound and fades the picture and a dark backdrop in, then
// shows a close button at the picture's lower right corner; the button plays
// the sound again and fades everything out. At the end the level's custom
// data gets Bools[key] = true and the widget removes itself from the level
// and goes to the application's deferred delete. Clicks on the picture or
// the backdrop do nothing.

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_particle_tav.h"
#include "widgets/xe_widget.h"

#include <string>

class MvGameObject;
class XeLevelHost;
class XeLevelPlayData;
class XeWidgetButton;

class MvShowWidget : public FrameworkX::Widget, public FrameworkX::ButtonListener
{
public:
    enum State
    {
        kBuilt = 0,
        kFadingIn = 1,
        // There is no state 2.
        kPause = 3,
        kShown = 4,
        kClicked = 5,
        kFadingOut = 6,
        kGone = 7,
    };
    static constexpr int kCloseButtonId = 0;
    static constexpr int kFadeInUpdates = 30;
    static constexpr int kPauseUpdates = 5;
    static constexpr int kButtonFadeUpdates = 20;
    static constexpr int kFadeOutUpdates = 20;
    static constexpr float kShadeMax = 160;
    static constexpr const char* kCloseImage = "MV_IMG_CMN_BOOK_CLOSE";
    static constexpr const char* kSound = "MvSFX_gen_CloseLook";

    XeLevelHost* mGobj = nullptr;
    XeLevelPlayData* mPdata = nullptr;
    MvGameObject* mObject = nullptr; // the object shown; not owned
    std::string mKey;
    int mState = kBuilt;
    int mTimer = 0;
    XeAutoNumChgr mPicAlpha; // 0..255
    XeAutoNumChgr mShade;    // 0..160
    FrameworkX::FRect mPicRect;
    std::string mPicId;
    std::string mCloseImageId;
    XeWidgetButton* mCloseButton = nullptr; // a child, owned
    XeParticleSystem mParticles;            // empty unless filled

    // Places the picture in the level, plays the close-look sound and sets
    // the pointer cursor. A missing picture throws the image handle's error,
    // a missing sound the resource manager's.
    MvShowWidget(const std::string& key, XeLevelPlayData* level, XeLevelHost* gobj,
                 MvGameObject* object, const std::string& picId, const std::string& closeImageId);
    ~MvShowWidget() override;

    // What the script function AddShowWidget does: measures the close
    // picture, sets the pointer cursor, builds the widget on the object's
    // close-up picture, creates its close button with the offset (a quarter
    // of the button's width, 6), sizes it to the level, adds it and
    // invalidates it. Missing pictures throw the image handle's error, a null
    // level or object a runtime error.
    static MvShowWidget* Open(XeLevelPlayData* level, MvGameObject* object, const std::string& key);

    // The close button, right-aligned under the picture, moved by the
    // offset; invisible and disabled until the picture has faded in.
    void CreateCloseButton(float dx, float dy);

    // --- Widget ---------------------------------------------------------------
    void Update() override;
    void UpdateF(float pScaleFactor) override;
    void Draw(FrameworkX::Graphics* g) override;

    // --- ButtonListener ----------------------------------------------------------
    void ButtonClicked(int id) override;
};
