# Closing the window inside a level keeps the player's progress, over two
# starts on one per-user folder. The first (A_SCRIPT) reads the Hall's
# notice and closes the window by Alt+F4: the level save holds the flag and
# the profile marks a game under way. The second (B_SCRIPT) presses Play:
# the Hall resumes from that save (no intro, no overlay, no fresh stage);
# the coin is taken and the session ends: the save holds both the flag and
# the carried coin.
#   -DGAME=<morvessa> -DWORK=<scratch folder> -DA_SCRIPT=<script> -DB_SCRIPT=<script>
set(saving "XeLevelPlayData :: SaveOnClose(): the game closes in the level; saving it")
# Fails unless the level save holds every one of ARGN.
function(xe_expect_save_holds)
  xe_read_single_save(save)
  foreach(part IN LISTS ARGN)
    string(FIND "${save}" "${part}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the level save lacks ${part}:\n${save}")
    endif()
  endforeach()
endfunction()

set(SCRIPT "${A_SCRIPT}")
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")
xe_expect_clean_log()
xe_expect_in_order("${log}" "DEMO: flag NoticeRead" "XeGobj :: ShutdownHook()" "${saving}")
xe_expect_save_holds("<IntroSeen Value=\"1\"" "<NoticeRead Value=\"1\"")
xe_expect_profile("InLocation=1" "NewGame=0")

set(KEEP 1)
set(SCRIPT "${B_SCRIPT}")
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")
xe_expect_clean_log()
xe_expect_in_order("${log}"
  "handle_menu_state(): Play Request"
  "DEMO: level 0.0 enter"
  "DEMO: item inv_coin"
  "${saving}")
foreach(bad "Switching to cutscene." "DEMO: hall overlay" "cannot be resumed"
    "No level save to resume" "could not write")
  string(FIND "${log}" "${bad}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the resumed game logged \"${bad}\":\n${log}")
  endif()
endforeach()
xe_expect_save_holds("<NoticeRead Value=\"1\"" "<CoinTaken Value=\"1\"")
message("close save: ok")
