# Shared helpers for declaring the project's libraries, tests and programs.

function(xe_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Collects the .cpp files of the given folders (relative to the calling
# CMakeLists) without recursing, so that a subfolder can be its own library.
function(xe_collect_sources out)
  set(srcs)
  foreach(d ${ARGN})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# xe_library(name DIRS dir... [LIBS lib...])
function(xe_library name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS" ${ARGN})
  xe_collect_sources(srcs ${A_DIRS})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
    xe_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_LIBS})
  endif()
endfunction()

# xe_test_dir(dir LIBS lib...): one GoogleTest program for the .cpp files of
# tests/<dir>, registered with CTest a suite at a time (XeTestSuites.cmake).
function(xe_test_dir dir)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  xe_collect_sources(srcs ${dir})
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" tname "test_${dir}")
  add_executable(${tname} ${srcs})
  target_link_libraries(${tname} PRIVATE ${A_LIBS} xe_test_support GTest::gmock GTest::gtest)
  target_compile_definitions(${tname} PRIVATE XE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests")
  xe_warnings(${tname})
  set(suites "${CMAKE_CURRENT_BINARY_DIR}/${tname}_suites.cmake")
  add_custom_command(TARGET ${tname} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${tname}>
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR} -DOUT=${suites}
      -P ${PROJECT_SOURCE_DIR}/cmake/XeTestSuites.cmake
    VERBATIM)
  # Until the program is built, CTest shows it as one test that fails.
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${tname}_include.cmake")
  file(WRITE ${include}
    "if(EXISTS \"${suites}\")\n"
    "  include(\"${suites}\")\n"
    "else()\n"
    "  add_test(${tname}_NOT_BUILT ${tname}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
