# Runs the Sluice Gallery's gate board on a fresh per-user folder, then
# checks the machine appeared after the drain, the board opened from its
# back panel, a wrong arrangement's test sparked, the close came only after
# the lamps had faded, and the fixed board reached the level as
# "BoardFixed" true with the machine's "ShowBall" set; the frames of the
# open board, its sparks and the closed board were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 1.0 enter"
  "DEMO: sluice drained"
  "DEMO: arcade appears"
  "DEMO: arcade board open"
  "MvSFX_gen_ObjectPickup"
  "MvSFX_MBGate_Placed"
  "MvSFX_s5_sc5_arcade_machine_button_pressed"
  "MvSFX_MBElectric_Spark"
  "DEMO: arcade BoardFixed true"
  "DEMO: arcade ShowBall true")
xe_expect_clean_log()
if(log MATCHES "DEMO: arcade BoardFixed false")
  message(FATAL_ERROR "the board closed unfixed first")
endif()
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_MBElectric_Spark" sparks "${log}")
list(LENGTH sparks got)
if(NOT got EQUAL 1)
  message(FATAL_ERROR "the board sparked ${got} times, not once")
endif()
xe_expect_frames(puzzles-gates-wrong.png puzzles-gates-sparks.png puzzles-gates-fixed.png
  puzzles-gates-closed.png)
message("puzzles gates: ok")
