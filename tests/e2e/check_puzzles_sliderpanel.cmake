# Runs the Workshop's lamp tuning panel on a fresh per-user folder, started
# in the Workshop by the configuration, then checks that the dark workshop's
# panel opened nothing, that the lit one opened once, that the level learnt
# "LampFocused" from the sliders and the wall marks appeared, and that the
# frames were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.1 enter"
  "DEMO: lamp no power"
  "DEMO: puzzle electric circuit"
  "DEMO: workshop lights"
  "DEMO: puzzle slider panel"
  "DEMO: workshop lamp focused"
  "DEMO: workshop wall marks")
xe_expect_clean_log()
string(REGEX MATCHALL "DEMO: puzzle slider panel" opened "${log}")
list(LENGTH opened openings)
if(NOT openings EQUAL 1)
  message(FATAL_ERROR "the lamp panel opened ${openings} times, expected once")
endif()
xe_expect_frames(puzzles-sliderpanel-open.png puzzles-sliderpanel-marks.png)
message("puzzles sliderpanel: ok")
