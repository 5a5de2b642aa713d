# The menu's variant follows the local hour and the player's last visit,
# over three starts on one per-user folder:
#   20:00, the first start: night, and a first start always shows rain: 3;
#          closing the window leaves "GameExited" 0.
#   02:00: still night and not exited, so the last visit's 3 stays.
#   10:00: day: after a night visit, day clear or day rain (0 or 1). This run
#          also plays the profiles dialog (PROFILES_SCRIPT): New makes Pip,
#          Rename turns Pip into Wren, Ash is chosen and deleted, and a name
#          of only disallowed characters makes nobody; then Exit. Only
#          Wren.xml is left, current, with the day's variant.
# Each start's sound log shows its variant's music and ambience; frames are
# kept.
#   -DGAME=<morvessa> -DWORK=<scratch folder> -DPROFILES_SCRIPT=<script>
include("${CMAKE_CURRENT_LIST_DIR}/menu_audio.cmake")
# Three starts: each may take a loaded machine's while.
set(TIMEOUT 480)

# The variant the profile file keeps ("PreviousMenuScene").
function(xe_menu_variant file var)
  file(READ "${file}" profile)
  if(NOT profile MATCHES "<PreviousMenuScene Value=\"([0-9]+)\"")
    message(FATAL_ERROR "${file} lacks PreviousMenuScene:\n${profile}")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

set(KEEP "")
foreach(run "20:00;3" "02:00;3")
  list(GET run 0 LOCALTIME)
  list(GET run 1 want)
  string(REPLACE ":" "-" tag "${LOCALTIME}")
  set(SCRIPT "${WORK}.${tag}.txt")
  file(WRITE "${SCRIPT}" "wait coord 3\n+200 screenshot menu-at-${tag}.png\n+210 close\n")
  include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")
  xe_expect_clean_log()
  xe_menu_variant("${user}/profiles/Ash.xml" variant)
  if(NOT variant EQUAL want)
    message(FATAL_ERROR "at ${LOCALTIME} the menu showed variant ${variant}, not ${want}")
  endif()
  xe_expect_profile_keys("${user}/profiles/Ash.xml" "GameExited=0")
  xe_expect_menu_audio(${variant})
  xe_expect_frames(menu-at-${tag}.png)
  set(KEEP 1)
endforeach()

set(LOCALTIME 10:00)
set(SCRIPT "${PROFILES_SCRIPT}")
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")
xe_expect_clean_log()
xe_expect_in_order("${log}" "handle_menu_state(): Exit Request")
file(GLOB players RELATIVE "${user}/profiles" "${user}/profiles/*")
if(NOT players STREQUAL "Wren.xml")
  message(FATAL_ERROR "the profiles folder holds ${players}, not only Wren.xml")
endif()
xe_expect_profile_keys("${user}/profiles/Wren.xml" "Name=Wren" "IsCurrent=1" "GameExited=1")
xe_menu_variant("${user}/profiles/Wren.xml" variant)
if(NOT variant EQUAL 0 AND NOT variant EQUAL 1)
  message(FATAL_ERROR "at 10:00 the menu showed variant ${variant}, not a day one")
endif()
xe_expect_menu_audio(${variant})
xe_expect_frames(profiles-list.png profiles-new.png profiles-delete.png menu-welcome-wren.png)
message("menu time and profiles: ok")
