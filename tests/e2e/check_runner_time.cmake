# The shared runner hands every whole-game run a local time, so that no
# run's frames or log follow the hour or the time zone it starts in: a
# stand-in for the game writes its environment where the runner reads the
# log. Without LOCALTIME the run takes the runner's fixed time; with it, the
# caller's.
#   -DWORK=<scratch folder>
set(GAME "${WORK}.game.sh")
file(WRITE "${GAME}" "#!/bin/sh\nenv > \"$XDG_DATA_HOME/Xenthora/MorvessaTn/log.txt\"\n")
file(CHMOD "${GAME}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(SCRIPT "${WORK}.script.txt")
file(WRITE "${SCRIPT}" "close\n")
foreach(run "none;10:15" "22:00;22:00")
  list(GET run 0 given)
  list(GET run 1 want)
  set(LOCALTIME "")
  if(NOT given STREQUAL "none")
    set(LOCALTIME "${given}")
  endif()
  include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")
  if(NOT log MATCHES "(^|\n)XE_TEST_LOCALTIME=${want}\n")
    message(FATAL_ERROR "LOCALTIME '${given}' gave the game:\n${log}")
  endif()
endforeach()
message("runner time: ok")
