# Runs the Sluice Gallery's password grid on a fresh per-user folder, then
# checks a wrong set of picks was refused with its sound before the right
# one, the key reached the level and the oil can was given; the frame of the
# open panel was kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 1.0 enter"
  "DEMO: locker grid open"
  "MvSFX_gen_DoesNotWork"
  "DEMO: locker open level=true"
  "DEMO: item inv_oilcan")
xe_expect_clean_log()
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
