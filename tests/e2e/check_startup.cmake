# Runs the game on a fresh per-user folder under the whole-game driver, then
# checks the log's start-up lines come in order and the first start's files.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

# The 3D test runs with the display, before the log opens; its outcome is
# written there as the log opens (a fresh one: this is the first start).
set(expected
  "Hopefully Logger initialized"
  "Hardware 3D test: "
  "mGobjInit(): Config Loaded from"
  "mGobjInit(): Doc name set."
  "mGobjInit(): Player profiles Loaded from"
  "mGobjInit(): Player profiles initialized."
  "mGobjInit(): Loaded data."
  "mGobjInit(): Lua binding initialized"
  "mGobjInit(): Boot scripts run."
  "InitHook(): Init Resource Loaded"
  "InitHook(): TitleScreen Resource Loaded"
  "InitHook(): Custom Cursors Setup"
  "InitHook(): Windows Cursors Setup"
  "InitHook(): Coordinator Added"
  "InitHook(): Title Music Loaded"
  "InitHook(): No. of Resources to be loaded: 304"
  "LoadingThreadProc(): Waiting for Titlescreen"
  "Total Playtime: ")
xe_expect_in_order("${log}" ${expected})
if(NOT log MATCHES "Hardware 3D test: (passed|failed: [^\n]+)")
  message(FATAL_ERROR "the 3D test's outcome is not in the log")
endif()

file(READ "${user}/cfg.xml" cfg)
if(NOT cfg MATCHES "<FirstRun Value=\"1\"")
  message(FATAL_ERROR "cfg.xml lacks FirstRun 1:\n${cfg}")
endif()
if(NOT EXISTS "${user}/profiles/Ash.xml")
  message(FATAL_ERROR "no profile for the driver's user Ash")
endif()
if(NOT out MATCHES "music: (load|fade in|play) [0-9]+ Loading")
  message(FATAL_ERROR "the music Loading was never started")
endif()
xe_expect_frames(startup-logo.png startup-bar.png startup-full-bar.png startup-menu.png)
message("start-up: ok")
