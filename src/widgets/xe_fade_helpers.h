#pragma once
// Small helpers shared by the overlays that fade pictures in and out over the
// level: a picture that may be missing, a linear change, and a changer's value
// as an opacity.

#include "widgets/xe_auto_numc.h"
#include "widgets/xe_image_wrap.h"

#include <algorithm>
#include <exception>
#include <string>

// The picture of a resource id; null when there is none, so the caller can
// say which one is missing.
inline FrameworkX::Image* XeFindImageOrNull(const std::string& id)
{
    try
    {
        return XeImageWrap(id).GetImage();
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

inline void XeStartLinear(XeAutoNumChgr& changer, float from, float to, int time)
{
    changer.SetupChange(from, to, time, XE_ANCM_LINEAR);
}

// A changer counting 0..255, as a drawing alpha.
inline int XeAlpha255(float value)
{
    return std::clamp(static_cast<int>(value), 0, 255);
}
