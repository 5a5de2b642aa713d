# Hints off: two runs, each on a fresh per-user folder holding a player
# whose profile has "ShowHints" 0: the Hall's tile box (TILES_SCRIPT) and,
# started in the Observatory by STORY_CFG, the easel's story board
# (STORY_SCRIPT), each left open well past the skip button's two-minute
# fill. The level saves written by the Exit afterwards hold neither the
# fill nor the filled flag of the skip button for the object that opened
# the puzzle; the tile box opened its hard form.
#   -DGAME=<morvessa> -DWORK=<scratch folder> -DPREPARED=<prepared user files>
#   -DTILES_SCRIPT=<script> -DSTORY_SCRIPT=<script> -DSTORY_CFG=<cfg.xml>
set(base "${WORK}")
foreach(run tiles story)
  set(WORK "${base}/${run}")
  if(run STREQUAL "tiles")
    set(SCRIPT "${TILES_SCRIPT}")
    set(CFG "")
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
    message(FATAL_ERROR "${run}: the profile lost ShowHints 0:\n${profile}")
  endif()
  xe_read_single_save(save)
  foreach(key HintButtonShowing StoredFillPercentage)
    string(FIND "${save}" "<${key} " at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${run}: the level save holds ${key} with the hints off:\n${save}")
    endif()
  endforeach()
  xe_expect_frames(hints-off-${run}.png)
endforeach()
message("hints off: ok")
