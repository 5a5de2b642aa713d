#pragma once
// Leaks inside system libraries that SDL and the font service load (the video
// system under a real X server, fontconfig's memory for the life of the
// process): not ours to mend, and they would fail every run under
// LeakSanitizer. Include this in exactly one file of each program; outside a
// sanitised build the function is never called.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus\nleak:libX11\nleak:libfontconfig\n";
}
