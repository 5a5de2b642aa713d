# Runs the play-through (playthrough.txt) on a per-user folder holding only
# an unreadable profile and level save, with a copy of the folder kept at
# each of its `check <label>` points, then checks the checkpoint table below
# against the log, the copies, the files the run left and the sound and
# music log, and compares four frames with their reference pictures.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
#   -DPREPARED=<the folder the run starts on>
#   -DIMGDIFF=<xe-imgdiff> -DREFERENCES=<folder of the reference frames>
#   -DUPDATE_REFERENCES=1 (or the environment's UPDATE_REFERENCES=1): the
#   run's frames are written as the new references instead of compared.
set(EXTRA_ENV "XE_TEST_CHECK_DIR=${WORK}/checks"
  "XE_TEST_CHECK_FROM=${WORK}/xdg/Xenthora/MorvessaTn")
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")
xe_expect_clean_log()

# The folder held an unreadable profile and an unreadable level save of a
# player nobody plays: the profile is skipped with a line naming it, and
# both are left as they were, whatever the run makes and deletes.
if(NOT log MATCHES "Profile file skipped, it cannot be read: [^\n]*Zed\\.xml")
  message(FATAL_ERROR "the unreadable profile's line does not name Zed.xml")
endif()
foreach(file profiles/Zed.xml saves/ZedSave.xml)
  file(READ "${PREPARED}/${file}" before)
  file(READ "${user}/${file}" after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "the unreadable ${file} was changed")
  endif()
endforeach()

# The story in the order the chain allows it: each stage's steps, the level
# changes, the movies and loaders between them, the end and the new game.
xe_expect_in_order("${log}"
  "Common Resource Loaded"
  "handle_menu_state(): Play Request"
  "Cut scene end"
  "Stage0 Resource Loaded"
  # The Hall.
  "DEMO: level 0.0 enter"
  "DEMO: flag IntroSeen"
  "DEMO: hall info"
  "DEMO: flag NoticeRead"
  "DEMO: dialog DLG_TOBB_1"
  "DEMO: tobb clocks stopped playing=false"
  "DEMO: tobb clocks run playing=true"
  "DEMO: help ysolde asked=true"
  "DEMO: riddle TobbRiddle=1"
  "DEMO: dialog DLG_TOBB_3"
  "DEMO: flag TobbTrusts"
  "DEMO: portrait swung safe=true"
  "DEMO: safe open level=true"
  "DEMO: item inv_key"
  "DEMO: help bar"
  "DEMO: desk unlocked level=true"
  "DEMO: flag NoteRead"
  "DEMO: tilebox open level=true"
  "DEMO: projector movie"
  "Cut scene end over the level"
  "DEMO: flag SlideCardRead"
  "DEMO: cabinet open"
  "DEMO: item inv_coin"
  "DEMO: cabinet shut"
  "DEMO: knocker answered level=true"
  "DEMO: door locked"
  "DEMO: used inv_key"
  "DEMO: door open 3"
  "Stage 0, Level 0 Time taken: "
  # The Workshop, and the Hall's almanac on the way.
  "DEMO: level 0.1 enter"
  "DEMO: workbook read"
  "DEMO: workshop power on"
  "DEMO: workshop lamp focused"
  "DEMO: workshop clock wound"
  "DEMO: workshop clock runs"
  "DEMO: item inv_lens"
  "DEMO: workshop drawer freed"
  "DEMO: workshop pairs won"
  "DEMO: item inv_coin 2"
  "DEMO: exit back_door 1"
  "DEMO: level 0.0 enter"
  "DEMO: flag AlmanacRead"
  "DEMO: level 0.1 enter"
  "DEMO: puzzle number lock"
  "DEMO: workshop gate open"
  "DEMO: exit stair_gate 2"
  "Stage 0, Level 1 Time taken: "
  # The Observatory.
  "DEMO: level 0.2 enter"
  "DEMO: telescope needs lens"
  "DEMO: used inv_lens"
  "DEMO: telescope lens fitted"
  "DEMO: telescope stars aligned level=true"
  "DEMO: puzzle story board"
  "DEMO: observatory story done"
  "DEMO: vault dials shuffle=12"
  "DEMO: vault dials shuffle=2"
  "DEMO: item inv_crank"
  "DEMO: vault open level=true"
  "DEMO: observatory chart mended"
  "DEMO: item inv_coin 3"
  "DEMO: hold inv_crank"
  "DEMO: wayglass crank fitted"
  "DEMO: hold inv_coin"
  "DEMO: wayglass coins fed"
  "DEMO: observatory stage end"
  "Stage 0, Level 2 Time taken: "
  "handle_game_state(): Stage end."
  "handle_cutscene_state(): Cut scene end"
  "LoadingThreadProc(): Stage1 Resource Loaded"
  # The Sluice Gallery.
  "DEMO: level 1.0 enter"
  "DEMO: locker open level=true"
  "DEMO: item inv_oilcan"
  "DEMO: used inv_oilcan"
  "DEMO: sluice oil poured"
  "DEMO: sluice drained"
  "DEMO: arcade appears"
  "DEMO: arcade BoardFixed true"
  "DEMO: arcade MazeResult 2: the door bolt withdraws"
  "DEMO: valve gauge"
  "DEMO: valve lost"
  "DEMO: valve gauge"
  "DEMO: valve door open"
  "DEMO: gallery door 5"
  "Stage 1, Level 0 Time taken: "
  # The Warden's Hall and the end.
  "DEMO: level 1.1 enter"
  "DEMO: warden info"
  "DEMO: lantern meter 15/95"
  "DEMO: dialog DLG_ORVUND_1"
  "DEMO: battle start"
  "DEMO: battle BattleOver won"
  "DEMO: item inv_heart"
  "DEMO: used inv_heart"
  "DEMO: lantern lit"
  "DEMO: lantern ending"
  "DEMO: lantern game end"
  "Stage 1, Level 1 Time taken: "
  "handle_game_state(): Stage end."
  "handle_credits_state(): Credits end"
  # Play again: a new game from the first stage, its Hall, then Exit.
  "handle_menu_state(): Play Request"
  "LoadingThreadProc(): Stage0 Resource Loaded"
  "DEMO: level 0.0 enter"
  "DEMO: hall overlay"
  "DEMO: hall info"
  "handle_game_state(): Stage end."
  "handle_menu_state(): Exit Request")
# The credits' pictures are in a group loaded before the credits show.
string(FIND "${log}" "the line is left out" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the end credits left a line out:\n${log}")
endif()

# Fails unless `text` (the file `what`) holds <Key Value="value"> for each
# "Key=value" of ARGN; "Key=*" takes any number above 0.
function(xe_expect_values what text)
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" kv "${pair}")
    list(GET kv 0 key)
    list(GET kv 1 value)
    if(value STREQUAL "*")
      set(value "[1-9][0-9]*")
    endif()
    if(NOT text MATCHES "<${key} Value=\"${value}\"")
      message(FATAL_ERROR "${what} lacks ${key} ${value}:\n${text}")
    endif()
  endforeach()
endfunction()

# Reads the file `name` of the copy kept at `check <label>`.
function(xe_read_checkpoint var label name)
  set(path "${WORK}/checks/${label}/${name}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "the checkpoint ${label} kept no ${name}")
  endif()
  file(READ "${path}" text)
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# The checkpoint table: at each label, the profile's keys, then the level
# save's (the level's custom data, the carried objects), as the save stands
# after the last level change. The Observatory's and the Warden's Hall's
# own keys never reach a save before the stage ends; their steps are in the
# log above, each with the level's key ("level=true").
# Menu: the profiles dialog left Wren alone (Pip renamed, Ash deleted) and
# no save yet.
xe_read_checkpoint(profile menu profiles/Wren.xml)
xe_expect_values("Wren.xml at the menu" "${profile}" "Name=Wren" "SaveName=Wren.xml"
  "SaveGameFile=PipSave.xml" "IsCurrent=1")
file(GLOB others "${WORK}/checks/menu/profiles/*" "${WORK}/checks/menu/saves/*")
list(FILTER others EXCLUDE REGEX "/Zed(Save)?\\.xml$")
if(NOT others MATCHES "/Wren\\.xml$" OR others MATCHES ";")
  message(FATAL_ERROR "the profiles dialog left more than Wren.xml: ${others}")
endif()
# The options' volumes and cursors reach the settings store as the game
# ends.
file(READ "${user}/settings.xml" settings)
foreach(pair "MusicVolume=39" "SfxVolume=60" "CustomCursors=1")
  string(REPLACE "=" ";" kv "${pair}")
  list(GET kv 0 key)
  list(GET kv 1 value)
  if(NOT settings MATCHES "name=\"${key}\" type=\"dword\" value=\"${value}\"")
    message(FATAL_ERROR "the settings store lacks ${key} ${value}:\n${settings}")
  endif()
endforeach()
# Hall: the Workshop reached, every Hall step in the level's data, the first
# coin in the bar.
xe_read_checkpoint(profile hall profiles/Wren.xml)
xe_expect_values("Wren.xml in the Workshop" "${profile}" "Stage_0_Level_0=*" "InLocation=1"
  "CurrentStage=0" "NewGame=0" "CurrentLoadingHelpStr=1")
xe_read_checkpoint(save hall saves/PipSave.xml)
xe_expect_values("the save in the Workshop" "${save}" "IntroSeen=1" "NoticeRead=1"
  "TobbRiddle=1" "TobbTrusts=1" "SafeOpen=1" "DeskOpen=1" "NoteRead=1" "BoxOpen=1"
  "SlideFound=1" "CoinTaken=1" "KnockerAnswered=1" "DoorOpened=1" "StackCount=1")
if(NOT save MATCHES "<mObjs0>")
  message(FATAL_ERROR "the save in the Workshop carries nothing:\n${save}")
endif()
# Workshop: the Observatory reached with the Workshop's steps and the Hall's
# almanac, the second coin on the stack.
xe_read_checkpoint(profile workshop profiles/Wren.xml)
xe_expect_values("Wren.xml in the Observatory" "${profile}" "Stage_0_Level_1=*" "CurrentStage=0")
xe_read_checkpoint(save workshop saves/PipSave.xml)
xe_expect_values("the save in the Observatory" "${save}" "PowerOn=1" "LampFocused=1"
  "ClockWound=1" "DrawerFreed=1" "PairsWon=1" "AlmanacRead=1" "GateOpen=1" "StackCount=2"
  "LastPage=4")
# The stage's end: the profile moved on to the Undertide's first level.
xe_read_checkpoint(profile stage-end profiles/Wren.xml)
xe_expect_values("Wren.xml at the Undertide" "${profile}" "CurrentStage=1" "OldStage=0"
  "InLocation=0" "SwitchToMap=1" "CurrentCutSceneId=CsStage1" "Stage_0_Level_2=*"
  "Stage_0_Time=*" "ShowHints=0")
# Warden's Hall: the Gallery's steps in its level's data, nothing carried
# through the door.
xe_read_checkpoint(profile warden profiles/Wren.xml)
xe_expect_values("Wren.xml in the Warden's Hall" "${profile}" "CurrentStage=1" "InLocation=1"
  "Stage_1_Level_0=*")
xe_read_checkpoint(save warden saves/PipSave.xml)
xe_expect_values("the save in the Warden's Hall" "${save}" "mCurLevel=1" "mName=The Undertide"
  "LockerOpen=1" "OilPoured=1" "SluiceUpper=1" "SluiceLower=1" "SluiceDrained=1"
  "BoardFixed=1" "ShowBall=1" "MazeResult=2" "DoorPressureOk=1" "Opened=1")
if(save MATCHES "<mObjs0>")
  message(FATAL_ERROR "the save carries an object into the Warden's Hall")
endif()
# Credits: the game finished and counted.
xe_read_checkpoint(profile credits profiles/Wren.xml)
xe_expect_values("Wren.xml at the credits" "${profile}" "GameFinished=1" "GameCompletedCount=1"
  "CurrentCutSceneId=CsOutro" "Stage_1_Level_0=*" "Stage_1_Level_1=*" "Stage_1_Time=*")
# The end: Play again started afresh from the first stage (the count kept),
# Exit left the new game's Hall saved and the profile marked.
file(READ "${user}/profiles/Wren.xml" profile)
xe_expect_values("Wren.xml at the end" "${profile}" "CurrentStage=0" "OldStage=1"
  "GameFinished=0" "GameCompletedCount=1" "GameExited=1" "PreviousMenuScene=*"
  "TotalPlayTime=*" "SwitchTo=SwitchToMenu")
file(GLOB profiles "${user}/profiles/*")
list(FILTER profiles EXCLUDE REGEX "/Zed\\.xml$")
if(NOT profiles MATCHES "/Wren\\.xml$" OR profiles MATCHES ";")
  message(FATAL_ERROR "the profiles at the end: ${profiles}")
endif()
file(GLOB saves "${user}/saves/*")
list(FILTER saves EXCLUDE REGEX "/ZedSave\\.xml$")
list(LENGTH saves count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one level save beside ZedSave.xml, found: ${saves}")
endif()
file(READ "${saves}" save)
xe_expect_values("the save at the end" "${save}" "mCurLevel=0" "IntroSeen=1" "HallInfoShown=1")
if(save MATCHES "TobbTrusts|SafeOpen")
  message(FATAL_ERROR "the new game's Hall kept the first game's steps:\n${save}")
endif()
file(READ "${user}/cfg.xml" cfg)
if(NOT cfg MATCHES "^<XE_GAME_CONFIG>")
  message(FATAL_ERROR "cfg.xml is no game configuration:\n${cfg}")
endif()

# The sound and music log: the loading music first; the effects test sound
# once (the track's click; the music slider plays none); the credits
# dialog's music, then the menu's; the Hall's music and voices, the locked
# door, Orvund's battle music, the lantern lit, the end credits' music and
# the new game's intro voice.
string(REGEX MATCHALL "(sound: play|music: load|music: fade in) [0-9]+ [A-Za-z_0-9]+" calls "${out}")
string(REGEX REPLACE "(sound: play|music: load|music: fade in) [0-9]+ " "" calls "${calls}")
set(calls ";${calls};")
set(rest "${calls}")
foreach(name Loading MvSFX_SfxVolTest XeMusicCredits XeMusicMenu MarrowHouse MvSFX_VO_Intro
    MvSFX_VO_Hall MvSFX_DoorLocked SuspenseDangerLoop MvSFX_LanternLit XeMusicCredits
    MvSFX_VO_Intro)
  string(FIND "${rest}" ";${name};" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the sound and music log lacks ${name} here:\n${calls}")
  endif()
  string(SUBSTRING "${rest}" ${at} -1 rest)
  string(LENGTH ";${name}" len)
  string(SUBSTRING "${rest}" ${len} -1 rest)
endforeach()
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_SfxVolTest" tests "${out}")
list(LENGTH tests count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the effects test sound played ${count} times, not once")
endif()

# Reference frames: the title, the menu, the tunnel to the Workshop and the
# end credits, each within a tolerance of its picture (the art changes
# often: UPDATE_REFERENCES=1 writes the run's frames as the references).
set(frames title.png menu.png tunnel.png credits.png)
xe_expect_frames(${frames} hall.png workshop.png observatory.png loader.png gallery.png
  warden.png menu-after.png hall-again.png)
if(NOT UPDATE_REFERENCES AND "$ENV{UPDATE_REFERENCES}" STREQUAL "1")
  set(UPDATE_REFERENCES 1)
endif()
foreach(frame IN LISTS frames)
  if(UPDATE_REFERENCES)
    configure_file("${WORK}/${frame}" "${REFERENCES}/${frame}" COPYONLY)
    message("reference ${frame} written to ${REFERENCES}")
    continue()
  endif()
  if(NOT EXISTS "${REFERENCES}/${frame}")
    message(FATAL_ERROR "no reference ${REFERENCES}/${frame} (UPDATE_REFERENCES=1 writes it)")
  endif()
  # Squares of 16 pixels averaged: the title's sparkles, the menu's leaves
  # and rain and the loading bar's length vary from run to run.
  execute_process(COMMAND "${IMGDIFF}" "${WORK}/${frame}" "${REFERENCES}/${frame}" 40 0.03 16
    RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
  message("${said}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the frame ${frame} is not its reference (UPDATE_REFERENCES=1 "
      "writes the run's frames as the references once the change is meant)")
  endif()
endforeach()
message("playthrough: ok")
