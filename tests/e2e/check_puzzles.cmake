# Runs the puzzles in the game on a fresh per-user folder, then checks the
# code lock: its keys sounded, the wrong code was answered, the right one
# won, and when the desk's script saw the level's key its own custom data
# held the key too; the frames of the open panel were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.0 enter"
  "DEMO: desk lock"
  "MvSFX_cnbBtn"
  "MvSFX_s0_sc6_ElectricPuzzle_Bad_Move"
  "MvSFX_cnbBtn"
  "MvSFX_s5_sc5_arcade_machine_puzzle_won"
  "DEMO: desk unlocked level=true obj=true"
  "DEMO: desk note")
xe_expect_clean_log()
# Eight keys and one verdict for each code.
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_cnbBtn" keys "${log}")
list(LENGTH keys got)
if(NOT got EQUAL 8)
  message(FATAL_ERROR "the keypad sounded ${got} times, not 8")
endif()
string(FIND "${log}" "MvSFX_s5_sc5_arcade_machine_puzzle_won" won)
string(SUBSTRING "${log}" 0 ${won} before)
if(before MATCHES "DEMO: desk unlocked")
  message(FATAL_ERROR "the desk opened before the lock was solved")
endif()
xe_expect_frames(puzzles-cnb-opening.png puzzles-cnb-wrong.png puzzles-cnb-solved.png
  puzzles-cnb-note.png)
message("puzzles: ok")
