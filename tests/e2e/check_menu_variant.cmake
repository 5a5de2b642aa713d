# Runs the game with the configuration's "MenuState" set to VARIANT and
# checks the menu's sound log: the variant's own music and ambience start and
# no other variant's do; a number outside 0..3 gives the bare scene, which
# starts none. Exit ends the game and leaves the variant in the profile as
# "PreviousMenuScene" with "GameExited" 1; the frame is kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DVARIANT=<n>
#   -DLOCALTIME=<HH:MM>
file(WRITE "${WORK}.cfg.xml"
  "<XE_GAME_CONFIG>\n    <FirstRun Value=\"0\" />\n    <MenuState Value=\"${VARIANT}\" />\n</XE_GAME_CONFIG>\n")
set(CFG "${WORK}.cfg.xml")
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/menu_audio.cmake")

xe_expect_clean_log()
xe_expect_in_order("${log}" "handle_menu_state(): Exit Request")
xe_expect_menu_audio(${VARIANT})
xe_expect_profile_keys("${user}/profiles/Ash.xml" "PreviousMenuScene=${VARIANT}" "GameExited=1")
xe_expect_frames(menu-variant.png)
message("menu variant ${VARIANT}: ok")
