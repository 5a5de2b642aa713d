# Shared by the whole-game checks: runs the game once on a fresh per-user
# folder under the whole-game driver and fails on a non-zero exit.
#   GAME=<morvessa> SCRIPT=<driver script> WORK=<scratch folder>
#   CFG=<optional file installed as the per-user cfg.xml before the run>
#   TIMEOUT=<optional seconds the run may take; 240 when not given>
#   LOCALTIME=<optional HH:MM the game takes for the local time; 10:15 when
#            not given, so that no run depends on the hour it starts at>
#   KEEP=<set: run on the per-user folder a run before left, not a fresh one>
#   SETTINGS=<optional file installed as the per-user settings.xml>
#   EXTRA_ENV=<optional NAME=VALUE entries added to the game's environment>
#   PREPARED=<optional folder whose files (profiles/, saves/) are copied into
#            the per-user folder before the run: a player part-way through>
# Every present checks that the frame changed nowhere outside the part it
# sends (XE_CHECK_PRESENTS): a run that would show a stale part ends there.
# Leaves the per-user folder in `user` and the program's output in `out`.
if(NOT TIMEOUT)
  set(TIMEOUT 240)
endif()
# The menu's weather and clock follow the local time: without this a run's
# frames and log would change with the hour and the machine's time zone.
if(NOT LOCALTIME)
  set(LOCALTIME 10:15)
endif()
if(NOT KEEP)
  file(REMOVE_RECURSE "${WORK}")
endif()
set(user "${WORK}/xdg/Xenthora/MorvessaTn")
file(MAKE_DIRECTORY "${user}")
if(CFG)
  configure_file("${CFG}" "${user}/cfg.xml" COPYONLY)
endif()
if(SETTINGS)
  configure_file("${SETTINGS}" "${user}/settings.xml" COPYONLY)
endif()
if(PREPARED)
  file(COPY "${PREPARED}/" DESTINATION "${user}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env
    XDG_DATA_HOME=${WORK}/xdg XDG_CONFIG_HOME=${WORK}/xdg
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XE_NONINTERACTIVE=1 XE_CHECK_PRESENTS=1
    XE_TEST_USER=Ash XE_TEST_SCRIPT=${SCRIPT} XE_TEST_LOCALTIME=${LOCALTIME} ${EXTRA_ENV}
    "${GAME}"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${TIMEOUT})
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game ended with ${rc}")
endif()
file(READ "${user}/log.txt" log)

# Fails unless the lines of `ARGN` come in this order in `text`.
function(xe_expect_in_order text)
  set(rest "${text}")
  foreach(line IN LISTS ARGN)
    string(FIND "${rest}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "line missing or out of order: ${line}")
    endif()
    string(LENGTH "${line}" len)
    math(EXPR at "${at} + ${len}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
  endforeach()
endfunction()

function(xe_expect_frames)
  foreach(shot IN LISTS ARGN)
    if(NOT EXISTS "${WORK}/${shot}")
      message(FATAL_ERROR "no frame ${shot}")
    endif()
  endforeach()
endfunction()

# Fails when the log tells of an unexpected state, a critical error or a
# failed driver step.
function(xe_expect_clean_log)
  foreach(bad "Unexpected State" "CRITICAL" "Test driver: FAILED")
    string(FIND "${log}" "${bad}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the log holds \"${bad}\"")
    endif()
  endforeach()
endfunction()

# Reads the one level save of the run into `var`; fails unless there is
# exactly one.
function(xe_read_single_save var)
  file(GLOB saves "${user}/saves/*")
  list(LENGTH saves count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one level save, found: ${saves}")
  endif()
  file(READ "${saves}" text)
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# The element <tag>...</tag> of a level save, or an empty string.
function(xe_save_element text tag var)
  set(part "")
  string(FIND "${text}" "<${tag}>" begin)
  string(FIND "${text}" "</${tag}>" end)
  if(NOT begin EQUAL -1 AND end GREATER begin)
    math(EXPR len "${end} - ${begin}")
    string(SUBSTRING "${text}" ${begin} ${len} part)
  endif()
  set(${var} "${part}" PARENT_SCOPE)
endfunction()

# Fails unless the player's profile holds every KEY=VALUE of ARGN.
function(xe_expect_profile)
  file(READ "${user}/profiles/Ash.xml" profile)
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" kv "${pair}")
    list(GET kv 0 key)
    list(GET kv 1 value)
    if(NOT profile MATCHES "<${key} Value=\"${value}\"")
      message(FATAL_ERROR "the profile lacks ${key} ${value}:\n${profile}")
    endif()
  endforeach()
endfunction()
