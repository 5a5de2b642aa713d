#include "widgets/xe_particle_init_info.h"

#include <gtest/gtest.h>

namespace
{

// Colours start opaque white; the numbers the emitter file leaves out are 0,
// so a description missing them spawns nothing rather than garbage.
TEST(XeParticleInitInfo, Defaults)
{
    const XeParticleInitInfo info;
    for (const XeParticleInitInfo::ColorF* c :
         {&info.mStartColor, &info.mMidColor, &info.mEndColor})
        for (float component : *c)
            EXPECT_EQ(component, 255.0f);
    EXPECT_EQ(info.mSpawnRate, 0.0f);
    EXPECT_EQ(info.mMaxAge, 0);
    EXPECT_FALSE(info.mUndying);
    EXPECT_EQ(info.mGenShape, 0);
    EXPECT_EQ(info.mRect, FrameworkX::FRect());
    EXPECT_TRUE(info.mPts.empty());
    EXPECT_TRUE(info.mImage.empty());
}

} // namespace
