# Runs the Workshop's sliding blocks and number lock on a fresh per-user
# folder, then checks the steps came in order (in the Hall the safe only
# after the portrait swung, the door refusing the held key until the
# knocker was answered) (each key is seen by its
# object's script only once the level's custom data holds it), the wheels
# turned three times before the lock sounded its opening, the level save
# written on the way up holds both keys, and the frames were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: portrait swung safe=true"
  "DEMO: safe puzzle"
  "DEMO: item inv_key"
  "DEMO: door locked inv_key"
  "DEMO: knocker answered level=true"
  "DEMO: used inv_key"
  "DEMO: door open 3"
  "DEMO: level 0.1 enter"
  "DEMO: puzzle electric circuit"
  "DEMO: workshop lights"
  "DEMO: puzzle winding machine"
  "DEMO: workshop drawer reachable"
  "DEMO: puzzle sliding blocks"
  "DEMO: item inv_lens"
  "DEMO: workshop drawer freed"
  "DEMO: puzzle number lock"
  "DEMO: workshop gate open"
  "DEMO: exit stair_gate 2"
  "DEMO: level 0.2 enter")
xe_expect_in_order("${out}"
  "DEMO: puzzle number lock"
  "MvSFX_RuneSlideNumLock"
  "MvSFX_RuneSlideNumLock"
  "MvSFX_RuneSlideNumLock"
  "MvSFX_gen_NumlockUnlocks"
  "DEMO: workshop gate open")
# The workbench lamp fades in with the power.
xe_expect_in_order("${log}" "DEMO: puzzle electric circuit" "DEMO: workshop lamp lit")
xe_expect_clean_log()
string(REGEX MATCHALL "sound: play [0-9]+ MvSFX_RuneSlideNumLock" turns "${out}")
list(LENGTH turns count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "the wheels turned ${count} times, not 3")
endif()

xe_read_single_save(save)
foreach(key DrawerFreed GateOpen)
  if(NOT save MATCHES "<${key} Value=\"1\"")
    message(FATAL_ERROR "the level save lacks ${key}:\n${save}")
  endif()
endforeach()
xe_expect_frames(blocks-help.png blocks-open.png blocks-solved.png lock-open.png lock-code.png
  blocks-lock-observatory.png)
message("blocks and lock: ok")
