# Runs the game on a fresh per-user folder under the whole-game driver, then
# checks the log's start-up lines come in order and the first start's files.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/xdg")
get_filename_component(bin "${GAME}" DIRECTORY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env
    XDG_DATA_HOME=${WORK}/xdg XDG_CONFIG_HOME=${WORK}/xdg
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XE_NONINTERACTIVE=1
    XE_TEST_USER=Ash XE_TEST_SCRIPT=${SCRIPT}
    "${GAME}"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game ended with ${rc}")
endif()

set(user "${WORK}/xdg/Xenthora/MorvessaTn")
file(READ "${user}/log.txt" log)
set(expected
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
  "InitHook(): No. of Resources to be loaded: 62"
  "LoadingThreadProc(): Waiting for Titlescreen"
  "Total Playtime: ")
set(rest "${log}")
foreach(line IN LISTS expected)
  string(FIND "${rest}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "start-up line missing or out of order: ${line}")
  endif()
  string(LENGTH "${line}" len)
  math(EXPR at "${at} + ${len}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()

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
foreach(shot startup-logo.png startup-bar.png startup-full-bar.png startup-menu.png)
  if(NOT EXISTS "${WORK}/${shot}")
    message(FATAL_ERROR "no frame ${shot}")
  endif()
endforeach()
message("start-up: ok")
