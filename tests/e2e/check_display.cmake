# Runs the display script on a fresh per-user folder in one display mode,
# MODE "windowed" (the settings store asks for a window) or "565" (the
# environment asks for 16-bit 565 surfaces), then checks the same steps as
# in the default mode: the Hall, the close-up, the coin and the exit's
# level save, a clean log and the frames; a windowed game keeps its window
# in the settings store it writes at the end.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder> -DMODE=<mode>
#   -DSETTINGS=<settings store for the windowed mode>
#   -DCFG=<a configuration past the first start, which forces full screen>
if(MODE STREQUAL "565")
  set(EXTRA_ENV XE_DISPLAY_FORMAT=565)
endif()
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_clean_log()
xe_expect_in_order("${log}"
  "handle_menu_state(): Switching to cutscene."
  "LoadingThreadProc(): Stage0 Resource Loaded"
  "DEMO: level 0.0 enter"
  "DEMO: hall overlay"
  "DEMO: hall info"
  "DEMO: cabinet open"
  "DEMO: item inv_coin"
  "DEMO: cabinet shut"
  "DEMO: desk lock"
  "DEMO: desk unlocked level=true"
  "handle_game_state(): Stage end."
  "handle_menu_state(): Exit Request")
xe_read_single_save(save)
if(NOT save MATCHES "<CoinTaken Value=\"1\"")
  message(FATAL_ERROR "the level save lacks the cabinet's CoinTaken:\n${save}")
endif()
if(MODE STREQUAL "windowed")
  file(READ "${user}/settings.xml" settings)
  if(NOT settings MATCHES "name=\"ScreenMode\" type=\"dword\" value=\"0\"")
    message(FATAL_ERROR "the windowed game left the settings store:\n${settings}")
  endif()
endif()
xe_expect_frames(display-closeup.png display-lock.png display-hall.png)
message("display ${MODE}: ok")
