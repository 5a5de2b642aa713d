# Runs the Hall's tile box on a fresh per-user folder, then checks that the
# projector wanted its slide first, that the puzzle was solved by its tile
# presses (the good-job sound before the box opened), that the level's key
# reached the box's script, that the projector then played its movie with
# the bar hidden, and that the box then showed the slide's card on a plain
# sheet; the frames of the open panel were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.0 enter"
  "DEMO: projector no slide"
  "DEMO: tilebox puzzle easy=true"
  "MvSFX_gen_GoodJob"
  "DEMO: tilebox open level=true"
  "DEMO: projector movie bar=hidden"
  "Cut scene end over the level"
  "DEMO: tilebox card"
  "DEMO: flag SlideCardRead")
xe_expect_clean_log()
xe_expect_frames(puzzles-fifteen-open.png puzzles-fifteen-sliding.png
  puzzles-fifteen-after.png puzzles-fifteen-card.png)
message("puzzles fifteen: ok")
