# Runs the level road on a fresh per-user folder, then checks the log's
# level lines and the stages' own steps come in order, the profile holds
# the progress keys of both stages and the end of the game, the level save
# written at the last level change (the Warden's door) holds the Hall of the
# Undertide with the door open and nothing carried, the menu's Play after the end started a new game whose Hall
# was drawn by its scripts (their pictures loaded anew), and
# the frames were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.0 enter"
  "DEMO: door locked"
  "DEMO: item inv_key"
  "DEMO: item inv_coin 2"
  "DEMO: cabinet open"
  "DEMO: cabinet shut"
  "DEMO: hold inv_key"
  "DEMO: door open 3"
  "Stage 0, Level 0 Time taken: "
  "DEMO: level 0.1 enter"
  "DEMO: puzzle electric circuit"
  "DEMO: workshop lights"
  "DEMO: exit stair_gate 2"
  "Stage 0, Level 1 Time taken: "
  "DEMO: level 0.2 enter"
  "DEMO: observatory stage end"
  "Stage 0, Level 2 Time taken: "
  "handle_game_state(): Stage end."
  "handle_cutscene_state(): Cut scene end"
  "LoadingThreadProc(): Stage1 Resource Loaded"
  "DEMO: level 1.0 enter"
  "DEMO: gallery door"
  "Stage 1, Level 0 Time taken: "
  "DEMO: level 1.1 enter"
  "DEMO: battle BattleOver won"
  "DEMO: item inv_heart"
  "DEMO: hold inv_heart"
  "DEMO: used inv_heart"
  "DEMO: lantern lit"
  "DEMO: lantern game end"
  "Stage 1, Level 1 Time taken: "
  "handle_game_state(): Stage end."
  "handle_credits_state(): Credits end"
  "handle_menu_state(): Play Request"
  "LoadingThreadProc(): Stage0 Resource Loaded"
  "DEMO: level 0.0 enter"
  "DEMO: hall overlay")
# The credits' pictures are in a group loaded before the credits show.
string(FIND "${log}" "the line is left out" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the end credits left a line out:\n${log}")
endif()
xe_expect_clean_log()

file(READ "${user}/profiles/Ash.xml" profile)
foreach(key Stage_0_Level_0 Stage_0_Level_1 Stage_0_Level_2 Stage_0_Time Stage_1_Level_0 Stage_1_Level_1
    Stage_1_Time TotalPlayTime)
  if(NOT profile MATCHES "<${key} Value=\"[0-9]+\"")
    message(FATAL_ERROR "the profile lacks ${key}:\n${profile}")
  endif()
endforeach()
# Once finished, the game counts its completion and Play starts it afresh
# from the first stage.
foreach(pair "CurrentStage=0" "OldStage=1" "InLocation=0" "NewGame=1" "GameFinished=0"
    "GameCompletedCount=1")
  string(REPLACE "=" ";" kv "${pair}")
  list(GET kv 0 key)
  list(GET kv 1 value)
  if(NOT profile MATCHES "<${key} Value=\"${value}\"")
    message(FATAL_ERROR "the profile lacks ${key} ${value}:\n${profile}")
  endif()
endforeach()

xe_read_single_save(save)
foreach(part "<XELEVELPLAYSTATE" "<mCurLevel Value=\"1\"" "<mName Value=\"The Undertide\""
    "<Opened Value=\"1\"")
  string(FIND "${save}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the level save lacks ${part}:\n${save}")
  endif()
endforeach()
# Carried objects stay in their stage: nothing came through to the Hall.
string(FIND "${save}" "<mObjs0>" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the level save carries an object into the Warden's Hall")
endif()

xe_expect_frames(level-hall.png level-hall-closeup.png level-hall-shake.png level-pause.png
  level-tunnel.png level-workshop.png level-workshop-lit.png level-observatory.png
  level-gallery.png level-warden.png level-credits.png level-menu.png level-hall-again.png)
message("level road: ok")
