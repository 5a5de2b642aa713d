# Runs the Hall's wall safe on a fresh per-user folder, then checks that the
# panel opened from the safe, that each of the three presses clamped, that
# the unlock sounded before the level's key reached the safe's script, and
# that the brass key was given only then; the frames of the open panel were
# kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.0 enter"
  "DEMO: safe puzzle"
  "MvSFX_s0_sc3_clampdown"
  "MvSFX_s0_sc3_clampdown"
  "MvSFX_s0_sc3_clampdown"
  "MvSFX_s1_sc9_unlock_only"
  "DEMO: safe open level=true"
  "DEMO: item inv_key")
xe_expect_clean_log()
xe_expect_frames(puzzles-safe-open.png puzzles-safe-flipping.png puzzles-safe-after.png)
message("puzzles safe: ok")
