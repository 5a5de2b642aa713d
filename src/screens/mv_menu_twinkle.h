#pragma once
// Five sparkles over the night sky of the main menu. Each rests at a random
// place, now and then grows, brightens and turns, shrinks back, and sometimes
// fades away to come back somewhere else. Update runs the sparkles' states
// once per fixed update; Move fades and turns them once per drawn frame.

#include <vector>

class MvMenuServices;

namespace FrameworkX
{
class Graphics;
class Image;
} // namespace FrameworkX

struct MvMenuSparkle
{
    enum SparkleState
    {
        kResting = 0,
        kTwinkling = 1,
        kFading = 2,
        kRespawning = 3,
    };

    int mState = kResting;
    float mX = 0;
    float mY = 0;
    float mSize = 2;
    int mIdleTimer = 0;
    int mGrowTimer = 0;
    bool mShrinking = false;
    float mAngle = 1;
    int mSpin = 1;
    int mAlpha = 100;
};

class MvMenuTwinkle
{
public:
    // The services are the caller's and outlive the effect; the sparkle
    // picture is looked up by id (an unknown id throws).
    explicit MvMenuTwinkle(MvMenuServices* gobj);

    void Update();
    void Move(float t);
    void Draw(FrameworkX::Graphics* g);

    static constexpr int kSparkles = 5;
    static constexpr float kMinSize = 2;
    static constexpr float kMaxSize = 15;
    static constexpr int kRestAlpha = 100;
    static constexpr int kIdleUpdates = 500;
    // The picture is drawn at mSize / kImageScale of its size.
    static constexpr float kImageScale = 35;
    static constexpr const char* kImageId = "MV_IMG_PARTICLE_SPARKLE02";

    MvMenuServices* mGobj;
    FrameworkX::Image* mImage = nullptr; // the resources'
    std::vector<MvMenuSparkle> mSparkles;

private:
    // A new random place on the screen, at rest and unturned.
    void Place(MvMenuSparkle& s);
};
