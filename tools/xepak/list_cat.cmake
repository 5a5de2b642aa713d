# Packs a folder, lists the archive and takes one listed name, as printed,
# back out with cat: its bytes must be the packed file's. A listed name with
# a '\' in it would not survive a shell, so none may have one.
#   -DXEPAK=<xepak program> -DFOLDER=<folder to pack> -DWORK=<scratch folder>
foreach(v XEPAK FOLDER WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${XEPAK} pack ${FOLDER} ${WORK}/test.pak RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "xepak pack failed (${packed})")
endif()
execute_process(COMMAND ${XEPAK} list ${WORK}/test.pak OUTPUT_VARIABLE listing
  RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "xepak list failed (${listed})")
endif()
if(listing MATCHES "\\\\")
  message(FATAL_ERROR "a listed name has a backslash:\n${listing}")
endif()

# The first name below a folder, the last field of its line.
string(REGEX MATCH "[^ \n]+/[^ \n]+\n" name "${listing}")
string(STRIP "${name}" name)
if(name STREQUAL "")
  message(FATAL_ERROR "no name below a folder in the listing:\n${listing}")
endif()
execute_process(COMMAND ${XEPAK} cat ${WORK}/test.pak ${name} OUTPUT_FILE ${WORK}/out
  RESULT_VARIABLE catted)
if(NOT catted EQUAL 0)
  message(FATAL_ERROR "xepak cat of the listed name ${name} failed (${catted})")
endif()
file(SHA256 ${WORK}/out got)
file(SHA256 ${FOLDER}/${name} want)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "xepak cat ${name} gave other bytes than the packed file")
endif()
message("list and cat: ${name} ok")
