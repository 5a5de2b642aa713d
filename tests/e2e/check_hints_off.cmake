# Hints off: a run on a fresh per-user folder holding a player whose profile
# has "ShowHints" 0 (PREPARED). RUN "tiles": the Hall's tile box
# (TILES_SCRIPT); RUN "story": started in the Observatory by STORY_CFG, the
# easel's story board (STORY_SCRIPT). The puzzle is left open well past the
# skip button's two-minute fill; the level save the Exit writes afterwards
# holds neither the fill nor the filled flag of the skip button for the
# object that opened the puzzle, and the tile box opened its hard form.
#   -DGAME=<morvessa> -DWORK=<scratch folder> -DPREPARED=<prepared user files>
#   -DRUN=<tiles|story> -DTILES_SCRIPT=<script> -DSTORY_SCRIPT=<script>
#   -DSTORY_CFG=<cfg.xml>
if(RUN STREQUAL "tiles")
  set(SCRIPT "${TILES_SCRIPT}")
  set(opened "DEMO: tilebox puzzle easy=false")
else()
  set(SCRIPT "${STORY_SCRIPT}")
  set(CFG "${STORY_CFG}")
  set(opened "DEMO: puzzle story board")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_clean_log()
xe_expect_in_order("${log}" "${opened}" "handle_game_state(): Stage end.")
file(READ "${user}/profiles/Ash.xml" profile)
if(NOT profile MATCHES "<ShowHints Value=\"0\"")
  message(FATAL_ERROR "the profile lost ShowHints 0:\n${profile}")
endif()
xe_read_single_save(save)
foreach(key HintButtonShowing StoredFillPercentage)
  string(FIND "${save}" "<${key} " at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the level save holds ${key} with the hints off:\n${save}")
  endif()
endforeach()
xe_expect_frames(hints-off-${RUN}.png)
message("hints off ${RUN}: ok")
