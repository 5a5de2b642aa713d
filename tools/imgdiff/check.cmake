# xe-imgdiff on the play-through's reference frames: a frame is alike to
# itself, two screens are different, and a missing file is an error.
#   -DIMGDIFF=<xe-imgdiff> -DFRAMES=<folder of the reference frames>
function(expect rc)
  execute_process(COMMAND "${IMGDIFF}" ${ARGN} RESULT_VARIABLE got OUTPUT_VARIABLE said
    ERROR_VARIABLE said)
  if(NOT got EQUAL rc)
    message(FATAL_ERROR "xe-imgdiff ${ARGN}: ${got}, not ${rc}: ${said}")
  endif()
endfunction()
expect(0 "${FRAMES}/menu.png" "${FRAMES}/menu.png")
expect(0 "${FRAMES}/menu.png" "${FRAMES}/menu.png" 0 0 16)
expect(1 "${FRAMES}/title.png" "${FRAMES}/menu.png" 24 0.03 16)
expect(1 "${FRAMES}/tunnel.png" "${FRAMES}/credits.png")
expect(2 "${FRAMES}/menu.png" "${FRAMES}/none.png")
message("imgdiff: ok")
