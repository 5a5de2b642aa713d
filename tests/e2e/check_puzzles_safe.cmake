# Runs the Hall's wall safe on a fresh per-user folder, then checks that the
# portrait hid the safe until Tobb trusted the player and swung it aside
# (the safe's polygon then active), that the panel opened from the safe,
# that each of the three presses clamped, that the unlock sounded before the
# level's key reached the safe's script, and that the brass key was given
# only then, the bar's first hint after it; the frames of the open panel
# were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.0 enter"
  "DEMO: help portrait"
  "DEMO: riddle TobbRiddle=1"
  "DEMO: flag TobbTrusts"
  "DEMO: portrait swung safe=true"
  "DEMO: safe puzzle"
  "MvSFX_s0_sc3_clampdown"
  "MvSFX_s0_sc3_clampdown"
  "MvSFX_s0_sc3_clampdown"
  "MvSFX_s1_sc9_unlock_only"
  "DEMO: safe open level=true"
  "DEMO: item inv_key"
  "DEMO: help bar")
# The click on the safe's place before the swing reached the portrait.
string(FIND "${log}" "DEMO: safe puzzle" puzzle)
string(FIND "${log}" "DEMO: portrait swung" swung)
if(puzzle LESS swung)
  message(FATAL_ERROR "the safe opened before the portrait swung aside")
endif()
xe_expect_clean_log()
xe_expect_frames(puzzles-safe-open.png puzzles-safe-flipping.png puzzles-safe-after.png)
message("puzzles safe: ok")
