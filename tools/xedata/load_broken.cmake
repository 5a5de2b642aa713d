# Runs "xedata load" on a copy of the demo's program folder whose string table
# is cut short, and requires the loader's own message and a failed exit.
#   cmake -DXEDATA=<program> -DGAME=<demo folder> -DWORK=<folder> -P load_broken.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${GAME}/properties ${GAME}/data ${GAME}/scripts DESTINATION ${WORK})
file(WRITE ${WORK}/data/misc/strings.xml "<ResourceManifest><Resources>")

execute_process(COMMAND ${XEDATA} load ${WORK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "xedata load succeeded on a broken tree")
endif()
set(expected "LoadStrings(): Failed to load data: LoadXml(): Loading data/misc/strings.xml failed: (RunTimeError): Error reading Element value.")
string(FIND "\n${err}" "\n${expected}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the loader's message is missing: ${expected}")
endif()
message("broken tree: refused")
