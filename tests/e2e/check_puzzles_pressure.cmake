# Runs the Sluice Gallery's pressure gauge on a fresh per-user folder, then
# checks the failure road (the needle let go, the Gallery's line, the key
# cleared) and the retry held to the end of the countdown: the success key
# reached the level, which showed the Warden's door open; the frames of the
# open gauge were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 1.0 enter"
  "DEMO: valve gauge"
  "DEMO: valve lost"
  "DEMO: valve gauge"
  "DEMO: valve door open")
xe_expect_clean_log()
string(REGEX MATCHALL "DEMO: valve lost" lost "${log}")
list(LENGTH lost got)
if(NOT got EQUAL 1)
  message(FATAL_ERROR "the gauge was lost ${got} times, not once")
endif()
xe_expect_frames(puzzles-pressure-help.png puzzles-pressure-lost.png
  puzzles-pressure-open.png puzzles-pressure-door.png)
message("puzzles pressure: ok")
