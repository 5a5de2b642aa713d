# Runs "xedata stage" on a stage file, then on its own output, and requires the
# two writes to be the same bytes.
#   cmake -DXEDATA=<program> -DINPUT=<stage file> -DWORK=<folder> -P stage_roundtrip.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

foreach(step first second)
  if(step STREQUAL "first")
    set(from ${INPUT})
  else()
    set(from ${WORK}/Stage_first.xml)
  endif()
  execute_process(COMMAND ${XEDATA} stage ${from} -o ${WORK}/Stage_${step}.xml
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "xedata stage ${from} failed (${rc})")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
  ${WORK}/Stage_first.xml ${WORK}/Stage_second.xml RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the second write differs from the first")
endif()
message("round trip: same bytes")
