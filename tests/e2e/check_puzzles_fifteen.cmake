# Runs the Hall's tile box on a fresh per-user folder, then checks that the
# projector wanted its slide first, that the puzzle was solved by its tile
# presses (the good-job sound before the box opened), that the level's key
# reached the box's script, and that the projector then played its movie;
# the frames of the open panel were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.0 enter"
  "DEMO: projector no slide"
  "DEMO: tilebox puzzle easy=true"
  "MvSFX_gen_GoodJob"
  "DEMO: tilebox open level=true"
  "DEMO: projector movie"
  "Cut scene end over the level")
xe_expect_clean_log()
xe_expect_frames(puzzles-fifteen-open.png puzzles-fifteen-sliding.png
  puzzles-fifteen-after.png)
message("puzzles fifteen: ok")
