#pragma once
// A function of a library loaded at run time, typed as the caller declares it.
// The system libraries that SDL itself loads on demand (X11, xcb, ALSA) are
// reached this way, so the program neither links them nor needs them present.

#include <dlfcn.h>

namespace platform
{

// Sets out to the named function of lib; false, with out null, when lib is
// null or lacks it.
template <typename F> bool ResolveSymbol(void* lib, const char* name, F& out)
{
    out = lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
    return out != nullptr;
}

} // namespace platform
