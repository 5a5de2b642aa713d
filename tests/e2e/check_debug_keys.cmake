# Runs the developer keys' script and checks what each key left: the log's
# lines in order, the overlay's readings, single updates while held, every
# image of the registry in the dump with its picture and thumbnail, and the
# screenshot equal to the frame last presented. The files stay for review.
#   -DGAME=<morvessa> -DSCRIPT=<script> -DWORK=<scratch folder>
include("${CMAKE_CURRENT_LIST_DIR}/run_game.cmake")

xe_expect_clean_log()
xe_expect_in_order("${log}"
  "LumoAppBase: developer keys on"
  "Overlay: FPS: "
  "Overlay: "
  "LumoAppBase: game speed 0.25"
  "LumoAppBase: game speed 1"
  "LumoAppBase: one update, then holding"
  "LumoAppBase: one update, then holding"
  "Message box \"Video Stats\": 3D-Mode is "
  "Image dump: "
  "LumoAppBase: running")
if(NOT log MATCHES "Overlay: FPS: [0-9]+\n.*Overlay: -?[0-9]+,-?[0-9]+\n")
  message(FATAL_ERROR "the overlays' readings are missing")
endif()

# Ctrl+F10 slows the game to a quarter: the frame-rate overlay, switched
# back on just before it, measures a quarter of its first reading.
string(REGEX MATCHALL "Overlay: FPS: [0-9]+" readings "${log}")
list(LENGTH readings count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected two frame-rate readings, found: ${readings}")
endif()
string(REGEX REPLACE "Overlay: FPS: " "" readings "${readings}")
list(GET readings 0 full)
list(GET readings 1 quarter)
math(EXPR low "${full} * 6 / 10")
math(EXPR high "${full} * 14 / 10")
math(EXPR scaled "${quarter} * 4")
if(scaled LESS low OR scaled GREATER high)
  message(FATAL_ERROR "at a quarter speed the game drew ${quarter} frames a second, at full ${full}")
endif()

# The driver's lines name the update after which they ran. The first F10
# holds the game after one update (its key arrives after at most one more);
# the second runs exactly one, and every key pressed while held comes after
# that same update.
function(update_of line var)
  string(REGEX MATCHALL "xetest: [0-9]+: ${line}\n" found "${out}")
  set(numbers)
  foreach(f IN LISTS found)
    string(REGEX REPLACE "xetest: ([0-9]+): .*" "\\1" n "${f}")
    list(APPEND numbers ${n})
  endforeach()
  set(${var} ${numbers} PARENT_SCOPE)
endfunction()
update_of("key F10" steps)
list(LENGTH steps count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected two F10 lines, found: ${steps}")
endif()
list(GET steps 0 first)
list(GET steps 1 second)
math(EXPR ran "${second} - ${first}")
if(ran LESS 1 OR ran GREATER 2)
  message(FATAL_ERROR "five frames after the first F10, ${ran} updates had run")
endif()
math(EXPR expected "${second} + 1")
foreach(key "key F4" "key F9" "key PRINTSCREEN" "frame debug-presented.png" "key shift\\+F10")
  update_of("${key}" at)
  if(NOT at EQUAL expected)
    message(FATAL_ERROR "'${key}' came after update ${at}, not ${expected}: the game did not hold")
  endif()
endforeach()
update_of("screenshot debug-resumed.png" resumed)
math(EXPR expected "${expected} + 10")
if(resumed LESS expected)
  message(FATAL_ERROR "Shift+F10 did not resume the updates")
endif()

# The dump lists as many images as the statistics counted, each with its files.
string(REGEX MATCH "Num Images: ([0-9]+)" found "${log}")
set(images "${CMAKE_MATCH_1}")
if(NOT images GREATER 0)
  message(FATAL_ERROR "no image count in the statistics")
endif()
set(dump "${user}/_dump")
if(NOT EXISTS "${dump}/imagelist.html")
  message(FATAL_ERROR "no ${dump}/imagelist.html")
endif()
file(READ "${dump}/imagelist.html" page)
string(REGEX MATCHALL "<TD><A HREF=img[0-9]+\\.png><IMG SRC=thumb[0-9]+\\.jpg" rows "${page}")
list(LENGTH rows listed)
if(NOT listed EQUAL images)
  message(FATAL_ERROR "the dump lists ${listed} images, the registry held ${images}")
endif()
math(EXPR last "${images} - 1")
foreach(k RANGE ${last})
  string(LENGTH "000${k}" len)
  math(EXPR from "${len} - 4")
  string(SUBSTRING "000${k}" ${from} 4 n)
  if(NOT page MATCHES "<A HREF=img${n}\\.png><IMG SRC=thumb${n}\\.jpg")
    message(FATAL_ERROR "row ${n} is missing from the page")
  endif()
  foreach(f "img${n}.png" "thumb${n}.jpg")
    if(NOT EXISTS "${dump}/${f}")
      message(FATAL_ERROR "the dump lacks ${f}")
    endif()
  endforeach()
endforeach()
if(NOT log MATCHES "Image dump: ${images} images listed, ${images} written")
  message(FATAL_ERROR "not every image of the dump was written")
endif()

# Print Screen saved the frame the player saw, pixel for pixel (both files are
# written by the same encoder from the same words).
file(GLOB shots "${user}/screenshots/*")
list(LENGTH shots count)
if(NOT count EQUAL 1 OR NOT shots MATCHES "/screenshots/image_001\\.png$")
  message(FATAL_ERROR "expected screenshots/image_001.png alone, found: ${shots}")
endif()
xe_expect_frames(debug-fps.png debug-mouse.png debug-presented.png debug-resumed.png)
file(SHA256 "${shots}" shot)
file(SHA256 "${WORK}/debug-presented.png" shown)
if(NOT shot STREQUAL shown)
  message(FATAL_ERROR "screenshots/image_001.png differs from the frame last presented")
endif()
message("debug keys: ok")
