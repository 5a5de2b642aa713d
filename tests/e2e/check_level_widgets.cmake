# Runs the Hall's widgets and the level changes on a fresh per-user folder,
# then checks the steps came in order (the Hall paused while Tobb speaks of
# himself), the voice-overs of the overlay, the level info box and Tobb's
# conversation played, the level save written at
# the last level change holds the flags set by the conversation (at once and
# after its close), by the overlay's click and after the close look, the
# zoom frame called NormalSize once, and the frames were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.0 enter"
  "DEMO: hall overlay"
  "MvSFX_VO_Intro"
  "DEMO: flag IntroSeen"
  "DEMO: hall info"
  "MvSFX_VO_Hall"
  "DEMO: dialog DLG_TOBB_1"
  "DEMO: tobb clocks stopped playing=false"
  "MvSFX_VO_Tobb"
  "DEMO: tobb clocks run playing=true"
  "DEMO: help ysolde asked=true"
  "DEMO: flag AskedYsolde"
  "DEMO: riddle open"
  "DEMO: riddle TobbRiddle=1"
  "DEMO: dialog DLG_TOBB_3"
  "DEMO: help portrait"
  "DEMO: flag TobbTrusts"
  "DEMO: portrait swung safe=true"
  "DEMO: cabinet open"
  "DEMO: item inv_coin"
  "DEMO: cabinet shut"
  "DEMO: help bar"
  "DEMO: desk lock"
  "DEMO: desk unlocked level=true obj=true"
  "DEMO: desk note"
  "DEMO: flag NoteRead"
  "DEMO: item inv_key"
  "DEMO: knocker answered level=true"
  "DEMO: door open 3"
  "DEMO: level 0.1 enter"
  "DEMO: exit back_door 1"
  "DEMO: level 0.0 enter"
  "DEMO: door open 4"
  "DEMO: level 0.1 enter"
  "DEMO: exit stair_gate 2"
  "DEMO: level 0.2 enter"
  "DEMO: exit stairs_down 0"
  "DEMO: level 0.1 enter")
xe_expect_clean_log()
# The overlay and the Hall's info box come on the first visit only, and the
# frame's close runs NormalSize once.
foreach(pair "DEMO: hall overlay=1" "DEMO: hall info=1" "DEMO: cabinet shut=1")
  string(REPLACE "=" ";" kv "${pair}")
  list(GET kv 0 line)
  list(GET kv 1 want)
  string(REGEX MATCHALL "${line}" found "${log}")
  list(LENGTH found got)
  if(NOT got EQUAL want)
    message(FATAL_ERROR "\"${line}\" came ${got} times, not ${want}")
  endif()
endforeach()

xe_read_single_save(save)
# Set at the click (AskedYsolde, AskedWhere on Tobb), after the
# conversation's close (RiddleOffered on Tobb, TobbTrusts), at the overlay's
# click (IntroSeen) and after the close look (NoteRead).
foreach(flag AskedYsolde AskedWhere RiddleOffered TobbTrusts IntroSeen NoteRead)
  if(NOT save MATCHES "<${flag} Value=\"1\"")
    message(FATAL_ERROR "the level save lacks ${flag}:\n${save}")
  endif()
endforeach()

# The cabinet's coin is the first tide coin: its stack counts one.
string(FIND "${save}" "<mName Value=\"inv_coin\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the level save carries no tide coin:\n${save}")
endif()
string(SUBSTRING "${save}" ${at} -1 coin)
string(REGEX MATCH "<StackCount Value=\"([0-9]+)\"" count "${coin}")
if(NOT CMAKE_MATCH_1 STREQUAL "1")
  message(FATAL_ERROR "the tide coin's stack is \"${CMAKE_MATCH_1}\", not 1")
endif()

xe_expect_frames(widgets-overlay.png widgets-dialog.png widgets-dialog-voice.png
  widgets-ysolde-help.png widgets-riddle.png widgets-portrait-help.png widgets-frame.png widgets-note.png
  widgets-tunnel-3.png widgets-tunnel-1.png widgets-tunnel-4.png widgets-tunnel-2.png
  widgets-tunnel-0.png widgets-workshop.png)
message("level widgets: ok")
