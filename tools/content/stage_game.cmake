# Stages the demo game beside the program (cmake -P, from the build):
#   -DGAME=<game/ of the source tree> -DBIN=<the program's folder>
#   -DWORK=<scratch folder> -DXEPAK=<xepak program>
#
# main.pak holds properties/, images/, sounds/, fonts/ (but the strip fonts'
# widths files, which are read outside the archive) and the music modules (the
# music names without an extension). Loose beside it: data/ and scripts/
# (always read from files), the music streams (*.ogg), movies/, the widths
# files, and the cursor files, which the platform reads from the disk.

foreach(v GAME BIN WORK XEPAK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "stage_game.cmake needs -D${v}=...")
  endif()
endforeach()

# The archive's tree, copied afresh so that files removed from game/ leave it.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(dir properties images sounds fonts)
  if(EXISTS ${GAME}/${dir})
    file(COPY ${GAME}/${dir} DESTINATION ${WORK}
      PATTERN "*_widths.txt" EXCLUDE)
  endif()
endforeach()
file(GLOB music_files RELATIVE ${GAME}/music ${GAME}/music/*)
foreach(f ${music_files})
  if(NOT f MATCHES "\\.")
    file(COPY ${GAME}/music/${f} DESTINATION ${WORK}/music)
  endif()
endforeach()
execute_process(COMMAND ${XEPAK} pack ${WORK} ${BIN}/main.pak RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "xepak could not pack ${WORK} into ${BIN}/main.pak")
endif()

# The loose files, replacing what an earlier build staged.
foreach(dir data scripts movies music fonts properties)
  file(REMOVE_RECURSE ${BIN}/${dir})
endforeach()
foreach(dir data scripts movies)
  if(EXISTS ${GAME}/${dir})
    file(COPY ${GAME}/${dir} DESTINATION ${BIN})
  endif()
endforeach()
file(GLOB streams ${GAME}/music/*.ogg)
if(streams)
  file(COPY ${streams} DESTINATION ${BIN}/music)
endif()
file(GLOB widths ${GAME}/fonts/*_widths.txt)
if(widths)
  file(COPY ${widths} DESTINATION ${BIN}/fonts)
endif()
file(GLOB cursors ${GAME}/properties/*.cur)
if(cursors)
  file(COPY ${cursors} DESTINATION ${BIN}/properties)
endif()
