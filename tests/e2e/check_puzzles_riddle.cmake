# Runs Brass Tobb's riddle on a fresh per-user folder, then checks that a
# wrong answer wrote -1 (with the refusal sound) and a right one 1 (with its
# own), that only then did Tobb thank the player, TobbTrusts was set, the
# help box shown and the portrait swung aside onto the safe; the frames of the open panel were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.0 enter"
  "DEMO: dialog DLG_TOBB_1"
  "DEMO: riddle open"
  "MvSFX_gen_DoesNotWork"
  "DEMO: riddle TobbRiddle=-1"
  "DEMO: dialog DLG_TOBB_1"
  "DEMO: riddle open"
  "MvSFX_gen_ObjectUsed"
  "DEMO: riddle TobbRiddle=1"
  "DEMO: dialog DLG_TOBB_3"
  "DEMO: help portrait"
  "DEMO: flag TobbTrusts"
  "DEMO: portrait swung safe=true")
xe_expect_clean_log()
xe_expect_frames(puzzles-riddle-open.png puzzles-riddle-wrong.png puzzles-riddle-right.png
  puzzles-riddle-help.png)
message("puzzles riddle: ok")
