#pragma once
// Leaks inside system libraries that SDL and the font service load (the video
// system under a real X server, fontconfig's memory for the life of the
// process): not ours to mend, and they would fail every run under
// LeakSanitizer. Include this in exactly one file of each program; outside a
// sanitised build the functions are never called.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus\nleak:libX11\nleak:libfontconfig\n";
}

// The leak check walks the dynamic thread-local storage of the libraries
// loaded at run time (the video and audio back ends, the music module); this
// C library's layout of it is misread, and the check's own thread crashes at
// exit in some runs. Nothing of ours lives in that storage. The environment's
// ASAN_OPTIONS still come on top of this.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
