# Runs the Sluice Gallery's hydraulic panel on a fresh per-user folder, then
# checks the oil can went from the locker into the sluice panel, the panel
# opened with oil, four valves turned, both lever keys reached the level
# (the upper first), the sluice drained and the water went; the frames of the
# open panel were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 1.0 enter"
  "DEMO: locker grid open"
  "DEMO: locker open level=true"
  "DEMO: item inv_oilcan"
  "DEMO: hold inv_oilcan"
  "DEMO: used inv_oilcan"
  "DEMO: sluice oil poured"
  "DEMO: sluice panel 2"
  "MvSFX_s4_sc6_valve_turned"
  "MvSFX_s4_sc6_oil_flow_starts"
  "DEMO: sluice SluiceUpper false"
  "DEMO: sluice SluiceLower false"
  "DEMO: sluice SluiceUpper true"
  "DEMO: sluice SluiceLower true"
  "DEMO: sluice drained"
  "DEMO: water drains"
  "DEMO: water gone")
xe_expect_clean_log()
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_s4_sc6_valve_turned" turns "${log}")
list(LENGTH turns got)
if(NOT got EQUAL 4)
  message(FATAL_ERROR "the valves turned ${got} times, not 4")
endif()
string(FIND "${log}" "DEMO: sluice SluiceLower true" lower)
string(SUBSTRING "${log}" 0 ${lower} before)
if(before MATCHES "DEMO: sluice drained")
  message(FATAL_ERROR "the sluice drained before both levers were up")
endif()
xe_expect_frames(puzzles-hydraulic-open.png puzzles-hydraulic-flow.png
  puzzles-hydraulic-solved.png puzzles-hydraulic-drained.png)
message("puzzles hydraulic: ok")
