# Runs the resume script on a fresh per-user folder, then checks that the
# second Play went from the menu straight to the stage loader and resumed
# the saved Hall (no intro movie, no intro overlay, no fresh stage), that the
# coin taken before the exit was in the bar afterwards, and that the level
# save written by the last exit still holds the notice's flag, the emptied
# cabinet and the coin in the bar; the profile marks the player as in a
# location of a game under way.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_clean_log()
xe_expect_in_order("${log}"
  "handle_menu_state(): Switching to cutscene."
  "DEMO: level 0.0 enter"
  "DEMO: hall overlay"
  "DEMO: notice open"
  "DEMO: flag NoticeRead"
  "DEMO: cabinet open"
  "DEMO: item inv_coin"
  "DEMO: cabinet shut"
  "Stage 0, Level 0 Time taken: "
  "handle_game_state(): Stage end."
  "handle_menu_state(): Play Request"
  "LoadingThreadProc(): Stage0 Resource Loaded"
  "DEMO: level 0.0 enter"
  "DEMO: hold inv_coin"
  "handle_game_state(): Stage end."
  "handle_menu_state(): Exit Request")

# Everything after the second Play is the resumed game's.
string(FIND "${log}" "handle_menu_state(): Play Request" first)
string(SUBSTRING "${log}" ${first} -1 rest)
string(LENGTH "handle_menu_state(): Play Request" len)
string(SUBSTRING "${rest}" ${len} -1 rest)
string(FIND "${rest}" "handle_menu_state(): Play Request" second)
if(second EQUAL -1)
  message(FATAL_ERROR "no second Play request in the log")
endif()
string(SUBSTRING "${rest}" ${second} -1 resumed)
foreach(bad "Switching to cutscene." "DEMO: hall overlay" "cannot be resumed"
    "No level save to resume" "DEMO: item inv_coin")
  string(FIND "${resumed}" "${bad}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the resumed game logged \"${bad}\":\n${resumed}")
  endif()
endforeach()

xe_expect_profile("InLocation=1" "NewGame=0" "CurrentStage=0" "SwitchTo=SwitchToMenu")

xe_read_single_save(save)
# The Hall, the flags of the first visit, the cabinet emptied and the coin
# carried in the bar.
foreach(part "<mCurLevel Value=\"0\"" "<IntroSeen Value=\"1\"" "<NoticeRead Value=\"1\""
    "<CoinTaken Value=\"1\"")
  string(FIND "${save}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the level save lacks ${part}:\n${save}")
  endif()
endforeach()
# The first carried object is the coin, in the bar with its count.
xe_save_element("${save}" mObjs0 carried)
foreach(part "<mName Value=\"inv_coin\"" "<InBar Value=\"1\"" "<StackCount Value=\"1\"")
  string(FIND "${carried}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the level save carries no coin in the bar (${part}):\n${save}")
  endif()
endforeach()

xe_expect_frames(resume-menu.png resume-hall.png resume-coin-held.png)
message("resume: ok")
