#pragma once
// The info overlay: a full-screen message a level script lays over the
// level. A large picture fades and zooms in, a text from the strings table is
// typed letter by letter onto a strip near the bottom (in step with its
// voice-over when it has one) while an emblem turns in the corner, then a
// prompt waits for a click or a key. The overlay then zooms and fades out,
// sets the level's flag, hands the keyboard and the menu button back to the
// level and removes itself.
//
// The player cannot skip the typing: input counts only once the prompt is
// shown. While it is open the keys are the overlay's, never the level's:
// the level neither pauses nor opens its menu under it. Pictures, fonts,
// texts and the voice come through the boxes' services, so tests run it on
// services of their own.

#include "graphics/xe_geometry.h"
#include "level/mv_text_reveal.h"
#include "level/xe_level_key_cover.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_listeners.h"
#include "widgets/xe_widget.h"

#include <string>

class XeLevelHost;
class XeLevelPlayData;

namespace FrameworkX
{
class Graphics;
class SoundInstance;
class WidgetAppHost;
} // namespace FrameworkX

class MvInfoOverlayWidget : public FrameworkX::Widget,
                            public FrameworkX::ButtonListener,
                            public XeLevelKeyCover
{
public:
    enum State
    {
        kBuilt = 0,
        kOpening = 1,
        kTyping = 2,
        kWaiting = 3, // the prompt is shown
        kClosing = 4,
        kGone = 5,
    };
    static constexpr int kOpenUpdates = 40;
    static constexpr int kFadeInUpdates = 20;
    static constexpr int kCloseUpdates = 20;
    static constexpr int kTextFadeUpdates = 20;
    static constexpr int kPromptFadeUpdates = 30;
    // Typing without a voice: two updates a letter.
    static constexpr int kUpdatesPerLetter = 2;
    static constexpr int kTextMargin = 60; // left and right of the strip
    static constexpr int kEmblemCels = 23;
    static constexpr int kPromptGap = 20; // below the strip
    static constexpr int kMenuButtonOutUpdates = 30;
    static constexpr int kMenuButtonInUpdates = 20;

    XeLevelHost* mGobj = nullptr;
    XeLevelPlayData* mPdata = nullptr;
    std::string mKey; // the level's Bools entry set at the close; none when empty
    int mState = kBuilt;
    int mTimer = 0;
    int mCloseTime = kCloseUpdates;
    int mTextX = kTextMargin;
    int mTextWidth = 0;
    XeAutoNumChgr mFade; // overall alpha, 0..255
    XeAutoNumChgr mTextFade;
    XeAutoNumChgr mPromptFade;
    XeAutoNumChgr mScale{1.0f};
    XeAutoMover mStripPos; // the strip's top left
    XeVector2d mStripStart;
    XeVector2d mEmblemPos;
    std::string mBgImageId;
    std::string mStripImageId;
    std::string mEmblemImageId;
    std::string mFontId;
    std::string mText;
    MvTextReveal mReveal;
    std::string mVoiceId;
    int mVoiceSound = -1;
    bool mVoiceLoaded = false; // loaded here, so freed here
    FrameworkX::SoundInstance* mVoice = nullptr;
    int mTicks = 0;
    std::string mPromptText = "Click anywhere to continue";

    // Fades the level's menu button out; the text is read from the strings
    // table by its id.
    MvInfoOverlayWidget(XeLevelHost* gobj, XeLevelPlayData* level, const std::string& bgImageId,
                        const std::string& stripImageId, const std::string& emblemImageId,
                        const std::string& fontId, const XeVector2d& stripStart,
                        const XeVector2d& emblemPos, const std::string& textId,
                        const std::string& voiceId, const std::string& key);
    ~MvInfoOverlayWidget() override;

    void Start();
    void Close(int time);

    void Update() override;
    void UpdateF(float frac) override;
    void Draw(FrameworkX::Graphics* g) override;
    void KeyDown(int key) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseEnter() override;
    void OnAttachedToManager(FrameworkX::WidgetManager* manager) override;

    // Until it has gone.
    bool CoversLevelKeys() const override { return mState != kGone; }
    // Whether Draw covers all of g's clip with opaque pixels, g being the
    // graphics of the level it is a child of: its picture opaque, whole and
    // unscaled at full fade. The level then draws its scene into no pixels.
    bool HidesTheLevel(const FrameworkX::Graphics& g);

    // The emblem's cel at an update count for a frame delay (0 counts as 1).
    static int EmblemCel(int ticks, int frameDelay);

private:
    // Start runs before the opener adds the overlay to the level: the focus
    // is taken once the overlay is in the tree.
    bool mFocusPending = false;

    FrameworkX::WidgetAppHost* App();
    void TakeFocus();
    void AnswerInput();
    void ReleaseVoice();
    void FreeVoice();
    void Leave();
};
