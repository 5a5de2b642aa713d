# Runs the Workshop's winding machine on a fresh per-user folder, started in
# the Workshop by the configuration, then checks Ysolde's workbook opened
# with the pages its script wrote and was read, the dark workbench lamp
# spoke and lit with the power, the machine waited for
# power, a wrong order of keys left the panel open (the click beside it
# never reached the machine), the right order wound the clock and set it
# running, and the frames were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.1 enter"
  "DEMO: hover workbook"
  "DEMO: book workbook"
  "DEMO: workbook read"
  "DEMO: lamp MV_TXT_LAMP_DARK"
  "DEMO: workshop winder without power"
  "DEMO: puzzle electric circuit"
  "DEMO: workshop lamp lit")
xe_expect_in_order("${log}"
  "DEMO: level 0.1 enter"
  "DEMO: workshop winder without power"
  "DEMO: puzzle electric circuit"
  "DEMO: workshop power on"
  "DEMO: puzzle winding machine"
  "DEMO: workshop clock wound"
  "DEMO: workshop clock hatch open"
  "DEMO: workshop clock runs")
xe_expect_clean_log()
string(REGEX MATCHALL "DEMO: puzzle winding machine" opened "${log}")
list(LENGTH opened times)
if(NOT times EQUAL 1)
  message(FATAL_ERROR "the winding machine opened ${times} times")
endif()
xe_expect_frames(puzzles-winding-workbook.png puzzles-winding-workbook-gate.png
  puzzles-winding-open.png puzzles-winding-clock.png)
message("puzzles winding: ok")
