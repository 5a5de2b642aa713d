# The options panel's 3D box and the fall-back to software drawing, on a
# renderer that passes the 3D test (the software one, accepted), over two
# starts on one per-user folder:
#   the first: the test runs afresh and passes before the log is open (its
#   line still reaches the log); the game starts in software as the settings
#   say, the panel turns 3D on, a failing geometry call turns it off again;
#   a frame in 3D and one after the fall-back are kept.
#   the second: the test's outcome comes from the cache.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DSETTINGS=<settings.xml> -DWORK=<scratch folder>
set(EXTRA_ENV XE_3D_ACCEPT_SOFTWARE=1)
set(TIMEOUT 300)
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")
xe_expect_clean_log()
xe_expect_in_order("${log}"
  "Hopefully Logger initialized"
  "Hardware 3D test: passed"
  "3D drawing started: "
  "3D drawing failed, back to software: DrawPrimitive")
# A black 1024 x 768 frame packs into a few kilobytes, the menu into far more.
foreach(shot switch3d-on.png switch3d-fallback.png)
  xe_expect_frames(${shot})
  file(SIZE "${WORK}/${shot}" size)
  if(size LESS 50000)
    message(FATAL_ERROR "the frame ${shot} is blank (${size} bytes)")
  endif()
endforeach()

set(KEEP 1)
set(SETTINGS "")
set(SCRIPT "${WORK}.cached.txt")
file(WRITE "${SCRIPT}" "wait log \"Waiting for Titlescreen\"\n+1 close\n")
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")
xe_expect_in_order("${log}" "Hardware 3D test (cached): passed")
message("3D switch: ok")
