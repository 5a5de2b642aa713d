# Runs the movies' road on a fresh per-user folder, then checks that both
# movies ended (the intro as the coordinator's screen, the projector's over
# the Hall), that the sound log holds both movies' sound, and that the frames
# were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "handle_menu_state(): Switching to cutscene."
  "handle_cutscene_state(): Cut scene end"
  "DEMO: level 0.0 enter"
  "DEMO: projector movie"
  "MvCutScene: Cut scene end over the level")
string(FIND "${log}" "cannot play the movie" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a movie could not play:\n${log}")
endif()
xe_expect_clean_log()
xe_expect_in_order("${out}"
  "sound: video play intro 1ch 22050 Hz"
  "sound: video stop intro"
  "sound: video play lantern 1ch 22050 Hz"
  "sound: video stop lantern")
xe_expect_frames(movie-intro.png movie-projector.png movie-hall-after.png)
message("movies: ok")
