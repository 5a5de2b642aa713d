# Runs the shell dialogs in the game on a fresh per-user folder, then checks
# that the keys pressed under the intro overlay were the overlay's, and that
# what the panel changed was kept: the volumes, windowed mode and the game's
# cursors in the settings store, the hints in the profile; that Exit left
# the level saved and came back to the menu; that the effects test sound
# played once for each release of its slider and nowhere else; that the
# credits dialog played its music and gave the menu's back when it closed;
# and that the frames were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_clean_log()
# The keys pressed under the intro overlay: Return at its prompt closed it
# (its flag came before the level info box), and Space had not lowered the
# music for a pause meanwhile.
string(FIND "${log}" "DEMO: hall overlay" opened)
string(FIND "${log}" "DEMO: hall info" closed)
if(opened EQUAL -1 OR closed EQUAL -1)
  message(FATAL_ERROR "the intro overlay did not open and close")
endif()
math(EXPR span "${closed} - ${opened}")
string(SUBSTRING "${log}" ${opened} ${span} overlaid)
if(NOT overlaid MATCHES "DEMO: flag IntroSeen")
  message(FATAL_ERROR "Return at the prompt did not close the intro overlay:\n${overlaid}")
endif()
if(overlaid MATCHES "music: master volume")
  message(FATAL_ERROR "a key paused the level under the intro overlay:\n${overlaid}")
endif()
# Exit ends the level for the menu; the menu's Exit board ends the game
# once the panel opened there has closed.
xe_expect_in_order("${log}"
  "DEMO: level 0.0 enter"
  "Stage 0, Level 0 Time taken: "
  "handle_game_state(): Stage end."
  "handle_menu_state(): Exit Request")

# Defaults are 45 and 55, full screen and the system's cursors; the drags and
# the click set the effects to 21 % and the music to 18 %.
file(READ "${user}/settings.xml" settings)
foreach(pair "SfxVolume=21" "MusicVolume=18" "ScreenMode=0" "CustomCursors=1")
  string(REPLACE "=" ";" kv "${pair}")
  list(GET kv 0 key)
  list(GET kv 1 value)
  if(NOT settings MATCHES "name=\"${key}\" type=\"dword\" value=\"${value}\"")
    message(FATAL_ERROR "the settings store lacks ${key} ${value}:\n${settings}")
  endif()
endforeach()

xe_expect_profile("ShowHints=0" "SwitchTo=SwitchToMenu")

# Written by Exit: after the overlay's click, which no save at the level's
# start could hold.
xe_read_single_save(save)
foreach(part "<XELEVELPLAYSTATE" "<IntroSeen Value=\"1\"")
  string(FIND "${save}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the level save lacks ${part}:\n${save}")
  endif()
endforeach()

# One test sound for the drag's release and one for the track's click; none
# while dragging and none for the music slider.
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_SfxVolTest" tests "${out}")
list(LENGTH tests count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "the effects test sound played ${count} times, not 2")
endif()
# The credits dialog's music as it opens, the menu's as it closes; the
# level's music is no shell music.
string(REGEX MATCHALL "music: fade in [0-9]+ XeMusic[A-Za-z]+" started "${out}")
string(REGEX REPLACE "music: fade in [0-9]+ " "" started "${started}")
if(NOT started STREQUAL "XeMusicCredits;XeMusicMenu")
  message(FATAL_ERROR "the shell music started as: ${started}")
endif()

xe_expect_frames(shell-menu-half.png shell-exit-question.png shell-credits.png)
message("shell dialogs: ok")
