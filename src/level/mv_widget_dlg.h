#pragma once
// The conversation box a scene object's script opens over the level: the
// speaker's name and picture, the dialog text, a numbered list of answer
// options and an optional voice-over. A click on an option runs its actions
// (flags in the level's or the object's custom data, a call into the object's
// script, the next dialog in the same box, or the close). Actions whose keys
// end in "Late" are queued and run once, when the box has faded out; the box
// then removes itself from the level and hands itself to the deferred delete.
// The opening object is acted on only while it is still in the level.
//
// States: 0 appearing (25 updates), 1 shown, 2 switching to the next dialog
// (20 updates), 3 closing (25 updates), 4 gone.

#include "gamedata/xe_dialog_data.h"
#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_image_wrap.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

#include <string>
#include <utility>
#include <vector>

class MorvessaObject;
class MvGameObject;
class XeLevelHost;
class XeLevelPlayData;
class XeWidgetButton;

namespace FrameworkX
{
class Font;
class Graphics;
class SoundInstance;
} // namespace FrameworkX

class MvWidgetDlg : public FrameworkX::Widget, public FrameworkX::ButtonListener
{
public:
    enum State
    {
        kAppearing = 0,
        kShown = 1,
        kSwitching = 2,
        kClosing = 3,
        kGone = 4,
    };
    static constexpr int kSwitchUpdates = 20;
    static constexpr int kFlashUpdates = 16;
    // The box's bottom edge stands this far above the level's bottom.
    static constexpr int kBottomGap = 80;
    static constexpr int kCloseButtonId = 0;

    XeLevelHost* mGobj = nullptr;
    XeLevelPlayData* mPdata = nullptr;
    MorvessaObject* mObject = nullptr; // not owned
    MvDialogData mData;
    MvDialogData mNextData;
    int mState = kAppearing;
    int mTimer = 0;
    int mFadeTime = 25;
    bool mHasCloseButton = false;
    bool mVoiceStarted = false;
    FrameworkX::SoundInstance* mVoice = nullptr;
    XeWidgetButton* mCloseButton = nullptr; // a child; deleted with the box
    XeAutoNumChgr mAlpha;                   // 0..1
    XeAutoMover mPos;                       // the box's top-left
    XeImageWrap mBgImage;
    FrameworkX::Font* mFont = nullptr; // the resource manager's
    bool mOptionChosen = false;
    bool mLatePending = false;
    int mChosenOption = -1;
    XeAutoNumChgr mClickFlash;
    int mWidth = 0; // the box's size; the widget itself covers the level
    int mHeight = 0;
    int mNumberX = 0;
    bool mStretched = false;
    FrameworkX::Rect mTextRect;
    FrameworkX::Rect mSpeakerRect;
    std::vector<FrameworkX::Rect> mOptionRects; // in the widget's coordinates
    std::vector<std::pair<std::string, std::string>> mLateActions;
    FrameworkX::Margins mMargins;

    // Loads the box picture, the close picture and the font by resource id
    // and throws std::runtime_error naming the id of one that is missing.
    // Without closeButton the close button is invisible and disabled.
    MvWidgetDlg(XeLevelHost* gobj, XeLevelPlayData* level, MorvessaObject* object,
                const std::string& boxImageId, const std::string& closeImageId,
                const std::string& fontId, const FrameworkX::Margins& margins, bool closeButton);
    // Releases a voice-over still playing and deletes the close button.
    ~MvWidgetDlg() override;

    // Shows that record (Layout must follow); a speaker name gets ":".
    void SetData(const MvDialogData& data);
    // Sizes and places the box for mData over the widget's current size.
    void Layout();
    void StartClosing();

    // --- Widget -----------------------------------------------------------------
    void Update() override;
    void UpdateF(float frac) override;
    void Draw(FrameworkX::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;

    // --- ButtonListener -----------------------------------------------------------
    void ButtonClicked(int id) override;

    // The box's top-left as placed by the last Layout.
    XeVector2d GetBoxPos() const { return mPos.GetPos(); }

private:
    // Sound ids this box loaded itself, freed with it.
    std::vector<int> mLoadedVoices;
    int mCloseWidth = 0;
    int mCloseHeight = 0;

    void RunOptionActions();
    void RunLateActions();
    void StartVoice();
    void ReleaseVoice();
    void Finish();
    // The opener as a game object while it is still in the level; null
    // once it has left it (deleted, or in a level left meanwhile), so its
    // actions are skipped as for a plain object.
    MvGameObject* GameObject() const;
    bool ObjectInLevel() const;
};
