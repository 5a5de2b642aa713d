# Runs the Wayglass on a fresh per-user folder holding a game prepared in
# the Observatory (PREPARED: the crank and three coins in the bar, the story
# told), then checks the step refused before the glass was fed, the coins
# were refused before the crank, the crank was fitted before the coins were
# fed, the glass hummed on a loop and its
# glow came on, the step ended the stage with the level's three keys set,
# and the profile names the stage movie next.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
#   -DPREPARED=<prepared profile and save>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.2 enter"
  "DEMO: wayglass glow off"
  "DEMO: wayglass MV_TXT_WAYGLASS_STILL"
  "DEMO: hold inv_coin"
  "DEMO: wayglass MV_TXT_WAYGLASS_STILL"
  "DEMO: hold inv_crank"
  "DEMO: used inv_crank"
  "DEMO: wayglass crank fitted"
  "DEMO: hold inv_coin"
  "DEMO: used inv_coin"
  "DEMO: wayglass coins fed"
  "DEMO: wayglass step open"
  "DEMO: observatory stage end CrankFitted=true CoinsFed=true StoryDone=true"
  "Stage end.")
xe_expect_clean_log()
# The step's first click, before the glass was fed, ended nothing: the
# stage ends once, after the coins.
string(FIND "${log}" "DEMO: observatory stage end" ended)
string(FIND "${log}" "DEMO: wayglass coins fed" fed)
if(ended LESS fed)
  message(FATAL_ERROR "the step led through before the Wayglass was fed")
endif()
xe_expect_in_order("${out}" "DEMO: wayglass coins fed" "MvSFX_WayglassHum looping")

file(READ "${user}/profiles/Ash.xml" profile)
foreach(part "<CurrentCutSceneId Value=\"CsStage1\"" "<CurrentStage Value=\"1\"")
  string(FIND "${profile}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the profile lacks ${part}:\n${profile}")
  endif()
endforeach()
xe_expect_frames(wayglass-still.png wayglass-awake.png)
message("wayglass: ok")
