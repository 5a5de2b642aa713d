# Runs the corrupt-files script on a fresh per-user folder holding the
# prepared files (PREPARED: an unreadable profile, and Ash with an
# unreadable level save), then checks that the unreadable profile was
# skipped with a line naming it and left in place, that Play set the save
# aside as "AshSave.xml.bad" (its bytes kept) and started the stage afresh
# in the Hall, and that the game went on through the level change to the
# Workshop, whose exit wrote a good save that the next Play resumed in the
# Workshop.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
#   -DPREPARED=<prepared user files>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_clean_log()
xe_expect_in_order("${log}"
  "Profile file skipped, it cannot be read: "
  "handle_menu_state(): Play Request"
  "The level save "
  "cannot be resumed: "
  "The level save was set aside as "
  "AshSave.xml.bad; the stage starts afresh"
  "DEMO: level 0.0 enter"
  "DEMO: hall overlay"
  "DEMO: flag TobbTrusts"
  "DEMO: item inv_key"
  "DEMO: knocker answered"
  "DEMO: hold inv_key"
  "Stage 0, Level 0 Time taken: "
  "DEMO: level 0.1 enter"
  "handle_game_state(): Stage end."
  "handle_menu_state(): Play Request"
  "DEMO: level 0.1 enter"
  "handle_game_state(): Stage end."
  "handle_menu_state(): Exit Request")
if(NOT log MATCHES "Profile file skipped, it cannot be read: [^\n]*Bram\\.xml")
  message(FATAL_ERROR "the skipped profile's line does not name Bram.xml:\n${log}")
endif()
# The resumed Workshop: no intro, no fresh stage, no save set aside again.
string(FIND "${log}" "handle_menu_state(): Play Request" first REVERSE)
string(SUBSTRING "${log}" ${first} -1 resumed)
foreach(bad "Switching to cutscene." "DEMO: level 0.0 enter" "cannot be resumed")
  string(FIND "${resumed}" "${bad}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the second Play logged \"${bad}\":\n${resumed}")
  endif()
endforeach()

# The unreadable profile stays for the player to look at; the set-aside
# save keeps its bytes.
if(NOT EXISTS "${user}/profiles/Bram.xml")
  message(FATAL_ERROR "the unreadable profile was removed")
endif()
file(READ "${PREPARED}/saves/AshSave.xml" corrupt)
file(READ "${user}/saves/AshSave.xml.bad" aside)
if(NOT aside STREQUAL corrupt)
  message(FATAL_ERROR "the set-aside save is not the unreadable one:\n${aside}")
endif()
file(READ "${user}/saves/AshSave.xml" save)
# The Workshop, with the Hall's flags of this run kept through the resume.
foreach(part "<XELEVELPLAYSTATE" "<mCurLevel Value=\"1\"" "<IntroSeen Value=\"1\""
    "<TobbTrusts Value=\"1\"" "<KnockerAnswered Value=\"1\"" "<SafeOpen Value=\"1\"")
  string(FIND "${save}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the new level save lacks ${part}:\n${save}")
  endif()
endforeach()
xe_expect_profile("InLocation=1" "CurrentStage=0" "SwitchTo=SwitchToMenu")
xe_expect_frames(corrupt-workshop.png corrupt-workshop-again.png)
message("corrupt files: ok")
