# Runs the map table's jigsaw in the game on a fresh per-user folder from a
# start in the Observatory, then checks that the help box came with the
# first opening, every piece fitted with its sound, the level's key arrived
# and the table paid a tide coin; the frames were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.2 enter"
  "DEMO: puzzle jigsaw"
  "MV_SFX_JIGSAWPIECEFIT"
  "MvSFX_gen_GoodJob"
  "DEMO: observatory chart mended"
  "DEMO: item inv_coin")
xe_expect_clean_log()
string(REGEX MATCHALL "sound: play [0-9]+ MV_SFX_JIGSAWPIECEFIT" fitted "${log}")
list(LENGTH fitted got)
if(NOT got EQUAL 35)
  message(FATAL_ERROR "${got} pieces fitted, not 35")
endif()
xe_expect_frames(puzzles-jigsaw-help.png puzzles-jigsaw-open.png puzzles-jigsaw-done.png)
message("puzzles jigsaw: ok")
