# Runs the Workshop's memory cards on a fresh per-user folder, started in the
# Workshop by the configuration, then checks that cards were turned, that
# the level learnt "PairsWon" only after the last click, that the table paid
# its tide coin into the bar, and that the frames were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.1 enter"
  "DEMO: puzzle memory cards"
  "MV_SFX_JIGSAWPIECEROTATED"
  "DEMO: workshop pairs won"
  "DEMO: item inv_coin")
xe_expect_clean_log()
# Thirty-two cards turned: the unequal two and the thirty of the pairs.
string(REGEX MATCHALL "play [0-9]+ MV_SFX_JIGSAWPIECEROTATED" turns "${log}")
list(LENGTH turns turnCount)
if(NOT turnCount EQUAL 32)
  message(FATAL_ERROR "expected 32 cards turned, the log has ${turnCount}")
endif()
xe_expect_frames(puzzles-memory-flip.png puzzles-memory-won.png)
message("puzzles memory: ok")
