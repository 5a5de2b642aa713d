# Runs the Warden's Hall's portal meter on a fresh per-user folder, then
# checks the cold lantern opened the meter at 15/95, its button was pressed
# once (its sound) before the meter closed and Orvund took the next click,
# the battle was won and gave the flame-heart, and the heart relit the lantern; the
# frame of the open meter was kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 1.1 enter"
  "DEMO: warden info"
  "MvSFX_gen_CloseLook"
  "DEMO: lantern meter 15/95"
  "MvSFX_s5_sc5_arcade_machine_button_pressed"
  "DEMO: dialog DLG_ORVUND_1"
  "DEMO: dialog DLG_ORVUND_1"
  "DEMO: battle start"
  "DEMO: battle BattleOver won"
  "DEMO: item inv_heart"
  "DEMO: hold inv_heart"
  "DEMO: used inv_heart"
  "MvSFX_LanternLit"
  "DEMO: lantern lit"
  "DEMO: lantern ending"
  "DEMO: lantern game end"
  "Level 1 Time taken: "
  "handle_game_state(): Stage end.")
xe_expect_clean_log()
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_s5_sc5_arcade_machine_button_pressed" presses
  "${log}")
list(LENGTH presses got)
if(NOT got EQUAL 1)
  message(FATAL_ERROR "the meter's button sounded ${got} times, not once")
endif()
xe_expect_frames(puzzles-portal-hall.png puzzles-portal-open.png)
message("puzzles portal: ok")
