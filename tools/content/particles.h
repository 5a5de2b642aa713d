#pragma once
// The particle images: soft white shapes whose alpha the emitters colour.

#include "content.h"

#include <string>
#include <vector>

namespace content
{

// Alpha in 0..1 at a point given relative to the image's centre, in units of
// its half width and half height.
using ParticleShape = double (*)(double x, double y);

struct ParticleImage
{
    const char* mGroup;
    const char* mId;   // after the "MV_IMG_" prefix
    const char* mPath; // without extension
    int mWidth;
    int mHeight;
    ParticleShape mShape;
};

const std::vector<ParticleImage>& ParticleImages();
bool MakeParticles(Output& out);

} // namespace content
