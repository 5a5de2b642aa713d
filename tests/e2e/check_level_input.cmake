# Runs the Hall by the mouse on a fresh per-user folder, then checks the
# level's steps came in order (the door refused without the key and with a
# coin, the portrait swung aside by Tobb's trust before the safe, the first
# item's hint, the one coin from the cabinet, the knocker answered, the key
# picked up and held, the door opening only then), the voice
# and the door's sound played, the bar's slide sound played once for each
# show (the key given by the safe's last button, and the tab) and never when the tab hid the bar or
# the bar slid out by itself, and the frames were kept.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_in_order("${log}"
  "DEMO: level 0.0 enter"
  "DEMO: hall info"
  "MvSFX_VO_Hall"
  "DEMO: hover tobb"
  "DEMO: hover coat_cabinet"
  "DEMO: hover portrait"
  "DEMO: hover workshop_door"
  "DEMO: door locked \n"
  "DEMO: door says MV_TXT_LOCKED_KNOCKER"
  "MvSFX_DoorLocked"
  "DEMO: help portrait"
  "DEMO: portrait swung safe=true"
  "DEMO: item inv_key"
  "DEMO: help bar"
  "DEMO: cabinet open"
  "DEMO: item inv_coin\n"
  "DEMO: cabinet shut"
  "DEMO: knocker answered level=true"
  "DEMO: hold inv_coin"
  "DEMO: door locked inv_coin"
  "DEMO: door says MV_TXT_LOCKED\n"
  "DEMO: hold inv_key"
  "DEMO: used inv_key"
  "DEMO: door open 3"
  "Stage 0, Level 0 Time taken: "
  "DEMO: level 0.1 enter")
xe_expect_clean_log()
# The Hall holds one tide coin (the cabinet's), and the bar's hint comes
# once.
foreach(pair "DEMO: item inv_coin=1" "DEMO: help bar=1")
  string(REPLACE "=" ";" kv "${pair}")
  list(GET kv 0 line)
  list(GET kv 1 want)
  string(REGEX MATCHALL "${line}" found "${log}")
  list(LENGTH found got)
  if(NOT got EQUAL want)
    message(FATAL_ERROR "\"${line}\" came ${got} times, not ${want}")
  endif()
endforeach()
# The door opened once, and only after the key was held.
string(REGEX MATCHALL "DEMO: door open" opened "${log}")
list(LENGTH opened count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the door opened ${count} times")
endif()
string(FIND "${log}" "DEMO: hold inv_key" held)
string(FIND "${log}" "DEMO: door open" open)
if(open LESS held)
  message(FATAL_ERROR "the door opened before the key was held")
endif()

# The driver's trace holds its script lines and the sound calls in the order
# they ran: count the bar's slide sounds after each click until the next
# input or frame of the script (waits do not end a click's span).
string(REPLACE ";" "," trace "${out}")
string(REPLACE "\n" ";" trace "${trace}")
set(clicks)
set(counts)
set(current "")
foreach(line IN LISTS trace)
  if(line MATCHES "^xetest: [0-9]+: " AND NOT line MATCHES "^xetest: [0-9]+: ([+@][0-9]+ )?(over: |wait )")
    if(line MATCHES "click ([0-9]+ [0-9]+)$")
      set(current "${CMAKE_MATCH_1}")
      list(APPEND clicks "${current}")
      list(APPEND counts 0)
    else()
      set(current "")
    endif()
  elseif(current AND line MATCHES "sound: play [0-9]+ MvSFX_gen_ObjectBarSlides")
    list(LENGTH counts n)
    math(EXPR last "${n} - 1")
    list(GET counts ${last} c)
    math(EXPR c "${c} + 1")
    list(REMOVE_AT counts ${last})
    list(APPEND counts ${c})
  endif()
endforeach()
foreach(pair "633 428=1" "570 757=1" "590 675=0" "571 757=1")
  string(REPLACE "=" ";" kv "${pair}")
  list(GET kv 0 click)
  list(GET kv 1 want)
  list(FIND clicks "${click}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no click ${click} in the trace")
  endif()
  list(GET counts ${at} got)
  if(NOT got EQUAL want)
    message(FATAL_ERROR "the bar's slide sound played ${got} times after the click ${click}, not ${want}")
  endif()
endforeach()

xe_expect_frames(input-info.png input-hover.png input-locked.png input-help.png
  input-key-glides.png input-closeup.png input-bar.png input-coin-held.png input-key-held.png
  input-tunnel.png input-workshop.png)
message("level input: ok")
