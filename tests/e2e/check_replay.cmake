# Runs the replay script on a fresh per-user folder holding a player who has
# finished the game once (PREPARED), then checks that Play reset the game
# (the cut scene chosen as for a new game, the intro movie, the first
# stage's Hall with its intro overlay) and that the profile holds the reset
# progress with the completed game still counted once.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
#   -DPREPARED=<prepared user files>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_clean_log()
xe_expect_in_order("${log}"
  "handle_menu_state(): Play Request"
  "handle_menu_state(): Switching to cutscene."
  "handle_cutscene_state(): Cut scene end"
  "handle_cutscene_state(): Switch to res_loader."
  "LoadingThreadProc(): Stage0 Resource Loaded"
  "DEMO: level 0.0 enter"
  "DEMO: hall overlay"
  "handle_game_state(): Stage end.")
# The intro, not the outro the finished game had chosen last.
if(NOT out MATCHES "sound: video play intro")
  message(FATAL_ERROR "the intro movie did not play:\n${out}")
endif()
if(out MATCHES "sound: video play outro")
  message(FATAL_ERROR "the outro movie played again")
endif()

xe_expect_profile("CurrentStage=0" "GameFinished=0" "CurrentCutSceneId=CsIntro"
  "GameCompletedCount=1" "NewGame=0" "InLocation=1" "SwitchToMap=0")
xe_read_single_save(save)
if(NOT save MATCHES "<mCurLevel Value=\"0\"" OR NOT save MATCHES "<IntroSeen Value=\"1\"")
  message(FATAL_ERROR "the level save is not the new game's Hall:\n${save}")
endif()
xe_expect_frames(replay-intro.png)
message("replay: ok")
