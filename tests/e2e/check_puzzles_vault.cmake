# Runs the star vault's dials in the game on a fresh per-user folder holding
# a game prepared in the Observatory with the stars aligned (PREPARED), then
# checks the easy dial came first and its
# unsolved closing shortened the shuffle, the hard dial's turns sounded, the
# level's key arrived only after the last turn and the crank was given; the
# frames of the open panels were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
#   -DPREPARED=<prepared profile and save>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.2 enter"
  "DEMO: vault dials shuffle=12"
  "DEMO: vault dials shuffle=2"
  "MvSFX_RotatePuzzleBtn"
  "MvSFX_RotatePuzzlePegsRotate"
  "MvSFX_RotatePuzzleBtn"
  "MvSFX_RotatePuzzlePegsRotate"
  "DEMO: item inv_crank"
  "DEMO: vault open level=true")
xe_expect_clean_log()
# Two turns, each a press and the pegs' slide; the shuffles are silent.
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_RotatePuzzleBtn" presses "${log}")
list(LENGTH presses got)
if(NOT got EQUAL 2)
  message(FATAL_ERROR "the rotate buttons sounded ${got} times, not 2")
endif()
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_RotatePuzzlePegsRotate" slides "${log}")
list(LENGTH slides got)
if(NOT got EQUAL 2)
  message(FATAL_ERROR "the pegs slid ${got} times, not 2")
endif()
xe_expect_frames(puzzles-vault-easy.png puzzles-vault-hard.png puzzles-vault-turning.png
  puzzles-vault-open.png)
message("puzzles vault: ok")
