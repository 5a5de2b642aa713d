# Runs Orvund's element battle lost on a fresh per-user folder, then checks
# the Hall took the loss (the battle's verdict, no heart), said so in its
# important line, and let the battle start again from his conversation; the
# frames of the line and of the second battle were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 1.1 enter"
  "DEMO: dialog DLG_ORVUND_1"
  "DEMO: battle start"
  "DEMO: battle BattleOver lost"
  "DEMO: dialog DLG_ORVUND_1"
  "DEMO: battle start")
xe_expect_clean_log()
foreach(never "DEMO: battle BattleOver won" "DEMO: item inv_heart")
  string(FIND "${log}" "${never}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the lost battle was taken for won: ${never}")
  endif()
endforeach()
xe_expect_frames(puzzles-battle-lost.png puzzles-battle-again.png)
message("puzzles battle lost: ok")
