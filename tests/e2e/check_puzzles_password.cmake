# Runs the Sluice Gallery's first visit and password grid on a fresh
# per-user folder, then checks the first visit's music, ambient layer and
# voiced info box; the plaque read; the steam valve and the Warden's door
# refused while the bolt is home; a wrong set of picks refused with its sound
# before the right one, the key reached the level and the oil can was given;
# the frame of the open panel was kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 1.0 enter"
  "music: fade in 2 Ambient_Undertide"
  "DEMO: gallery info"
  "MvSFX_VO_Gallery"
  "music: fade in 1 HarbourTide"
  "DEMO: gallery plaque"
  "DEMO: gallery plaque read"
  "DEMO: valve bolted"
  "MvSFX_DoorLocked"
  "DEMO: gallery door shut"
  "DEMO: locker grid open"
  "MvSFX_gen_DoesNotWork"
  "DEMO: locker open level=true"
  "DEMO: item inv_oilcan")
xe_expect_clean_log()
foreach(never "DEMO: valve gauge" "DEMO: gallery door 5")
  string(FIND "${log}" "${never}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the Gallery let through before the bolt was drawn: ${never}")
  endif()
endforeach()
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_ButtonClicked" clicks "${log}")
list(LENGTH clicks got)
if(got LESS 6)
  message(FATAL_ERROR "the letters clicked ${got} times, not 6")
endif()
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_gen_DoesNotWork" refusals "${log}")
list(LENGTH refusals got)
if(NOT got EQUAL 1)
  message(FATAL_ERROR "the grid refused ${got} times, not once")
endif()
xe_expect_frames(puzzles-password-open.png puzzles-password-solved.png)
message("puzzles password: ok")
