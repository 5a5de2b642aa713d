# Runs the Sluice Gallery's pressure gauge on a per-user folder holding a
# prepared save (the maze won), then checks that the door refused before the
# pressure held, the failure road (the needle let go, the Gallery's line, the
# key cleared) and the retry held to the end of the countdown: the success
# key reached the level, which showed the Warden's door open, and the door
# led into the Warden's Hall with transition 5; there the cold lantern's
# meter, the battle won and the heart over the lantern end the game, through
# the outro and the end credits back to the menu, the profile marked
# finished; the frames of the open gauge and of the credits were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DPREPARED=<folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 1.0 enter"
  "DEMO: gallery door shut"
  "DEMO: valve gauge"
  "DEMO: valve lost"
  "DEMO: valve gauge"
  "DEMO: valve door open"
  "DEMO: gallery door 5"
  "DEMO: level 1.1 enter"
  "DEMO: lantern meter 15/95"
  "DEMO: battle BattleOver won"
  "DEMO: item inv_heart"
  "MvSFX_LanternLit"
  "DEMO: lantern game end"
  "handle_game_state(): Stage end."
  "handle_credits_state(): Credits end")
xe_expect_clean_log()
string(REGEX MATCHALL "DEMO: valve lost" lost "${log}")
list(LENGTH lost got)
if(NOT got EQUAL 1)
  message(FATAL_ERROR "the gauge was lost ${got} times, not once")
endif()
file(READ "${user}/profiles/Ash.xml" profile)
if(NOT profile MATCHES "<GameFinished Value=\"1\"")
  message(FATAL_ERROR "the profile does not mark the game finished:\n${profile}")
endif()
xe_expect_frames(puzzles-pressure-help.png puzzles-pressure-lost.png
  puzzles-pressure-open.png puzzles-pressure-door.png puzzles-pressure-credits.png)
message("puzzles pressure: ok")
