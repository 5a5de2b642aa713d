# Runs the Sluice Gallery's ball-maze arcade on a fresh per-user folder:
# the sluice drained and the gate board fixed, the front opens the maze, a
# bump against the outer wall, the route rolled to the winning opening, and
# "MazeResult" 2 reaching the level as the won panel closes by itself, where
# the Warden's door bolt withdraws; the frames of the open maze, the won maze
# and the closed panel were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 1.0 enter"
  "DEMO: arcade ShowBall true"
  "DEMO: arcade maze open"
  "MvSFX_s5_sc5_arcade_machine_button_pressed"
  "MvSFX_s5_sc5_arcade_machine_ball_rolls"
  "MvSFX_s5_sc5_arcade_machine_puzzle_won"
  "DEMO: arcade MazeResult 2: the door bolt withdraws")
xe_expect_clean_log()
if(log MATCHES "sound: play [0-9]+ MvSFX_s5_sc5_arcade_machine_puzzle_failed")
  message(FATAL_ERROR "the ball left by the failing opening")
endif()
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_s5_sc5_arcade_machine_button_pressed" presses "${log}")
list(LENGTH presses got)
if(NOT got EQUAL 13)
  message(FATAL_ERROR "${got} direction presses sounded, not 13")
endif()
xe_expect_frames(puzzles-arcade-open.png puzzles-arcade-won.png puzzles-arcade-closed.png)
message("puzzles arcade: ok")
