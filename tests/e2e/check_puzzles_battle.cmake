# Runs Orvund's element battle on a fresh per-user folder, then checks his
# conversation answered the question with his voice on its first page each
# time it showed, and started the battle, the runes were launched and struck, the battle's
# music played, the level saw the battle won ("BattleOver" and
# "s07_sc01_player_won") and he gave the flame-heart; the frames of the open
# panel and of the runes in flight were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DCFG=<cfg.xml>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 1.1 enter"
  "DEMO: dialog DLG_ORVUND_1"
  "sound: play"
  "MvSFX_VO_Orvund"
  "DEMO: battle start"
  "MvSFX_s7_sc1_fire_rune_launched"
  "MvSFX_s7_sc1_fire_rune_effect"
  "DEMO: battle BattleOver won"
  "DEMO: item inv_heart")
xe_expect_clean_log()
# His first page speaks with his voice each time it shows: at the start and
# back from his answer to the question.
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_VO_Orvund" voices "${log}")
list(LENGTH voices got)
if(NOT got EQUAL 2)
  message(FATAL_ERROR "Orvund's first page spoke ${got} times, not twice")
endif()
xe_expect_frames(puzzles-battle-why.png puzzles-battle-open.png puzzles-battle-runes.png puzzles-battle-won.png)
message("puzzles battle: ok")
