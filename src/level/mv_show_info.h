#pragma once
// The level info box: a large framed text that opens with a sparkle burst,
// may speak its text as a voice-over, shows the line "Click anywhere to
// continue" and blocks the scene until the level closes it on a click. The
// level holds one for its whole life and starts it over with each Show.

#include "graphics/xe_color.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"
#include "widgets/xe_particle_tav.h"

#include <string>
#include <vector>

class XeLevelHost;
class XeLevelPlayData;

namespace FrameworkX
{
class Graphics;
class SoundInstance;
} // namespace FrameworkX

class MvShowInfo
{
public:
    enum State
    {
        kClosed = 0,
        kOpening = 1,
        kPause = 2, // before the continue line
        kShown = 3, // waits for a click
        kClosing = 4,
        kSparkleOut = 5,
        kDone = 6,
    };
    // Updates between the box being open and the continue line.
    static constexpr int kPauseUpdates = 5;
    // Room for the text: 30 on each side, 40 above and below.
    static constexpr int kSideMargin = 30;
    static constexpr int kTopMargin = 40;

    XeLevelHost* mGobj = nullptr;
    XeLevelPlayData* mLevel = nullptr;
    int mState = kClosed;
    int mCounter = 0;
    int mOpenTime = 0;
    int mCloseTime = 0;
    bool mSoundPlayed = false;
    int mVoiceId = -1;
    bool mVoiceLoaded = false; // loaded here, so freed here
    FrameworkX::SoundInstance* mVoice = nullptr;
    std::string mText;
    std::string mContinueText = "Click anywhere to continue";
    std::string mVoiceName;
    XeAutoMover mPos; // top-left
    XeAutoNumChgr mBoxAlpha;
    XeAutoNumChgr mTextAlpha;
    XeParticleSystem mSparkle;
    int mWidth = 0;
    int mHeight = 0;

    MvShowInfo();
    MvShowInfo(const MvShowInfo&) = delete;
    MvShowInfo& operator=(const MvShowInfo&) = delete;
    ~MvShowInfo();

    // Learns its level and application and the continue line's text.
    void Init(XeLevelPlayData* level, XeLevelHost* gobj, const std::string& text);

    // Starts the box over with the text at the picture's place pos; voice is
    // a sound resource id or empty. The box grows around that place until
    // the text fits.
    void Show(const std::string& text, const XeVector2d& pos, const std::string& voice,
              int openTime, int closeTime);
    void Close();
    void Update();
    void Move(float dt);
    void Draw(FrameworkX::Graphics* g);
    bool IsAlive() const { return mState != kClosed && mState != kDone; }

private:
    // The mean colour under the text in the box picture, when the picture
    // could be read: the palette's colours give way to an ink that reads on
    // it (see xe_text_contrast.h).
    bool mHasBackground = false;
    FrameworkX::Color mBackground;
    FrameworkX::Color TextColor(unsigned paletteIndex) const;
    // The emitter descriptions of the sparkle, kept for the second burst.
    std::vector<XeParticleInitInfo> mSparkleInfos;

    void Reset();
    void ReleaseVoice();
    void FreeVoice();
    void Size(const std::string& text);
    void StartSparkle();
};
