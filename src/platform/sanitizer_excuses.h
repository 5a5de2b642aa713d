#pragma once
// What the sanitizers are told to leave alone, because it is not ours to
// mend or is meant. Include this in exactly one file of each program;
// outside a sanitised build the functions are never called.
//
// Leaks inside system libraries that SDL and the font service load (the video
// system under a real X server, fontconfig's memory for the life of the
// process) would fail every run under LeakSanitizer.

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

// ThreadSanitizer (tools/test.sh --tsan): races wholly inside the system's
// software GL (Mesa's llvmpipe, which draws on threads of its own; newer
// Mesa keeps the same code in libgallium), and what the crash report's
// second stage calls on purpose inside the signal handler (it allocates and
// locks after the first copy is on disk, bounded by an alarm; the first
// stage is still checked).
extern "C" const char* __tsan_default_suppressions()
{
    return "race:swrast_dri.so\nrace:libgallium\nsignal:FinishReport\n";
}
