# arv_library(<name> SOURCES ... [DEPS ...]): a subsystem library, includable as
# "<folder>/<header>.h" from the source root.
function(arv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# arv_test(<name> SOURCES ... [DEPS ...]): a GoogleTest program registered with CTest.
# Tests run with the build's data directory so they find the shipped data files.
function(arv_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    ARV_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}"
    ARV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(props TIMEOUT 600)
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${props})
endfunction()

# arv_subsystem(<name> [DEPS ...] [GLOB <dir>] [EXCLUDE <file>...]): a library made of every
# .cpp in <dir> (default: the current folder) but main.cpp and the files EXCLUDE names.
# Several people add files to one folder, so sources are globbed; a folder without sources yet
# gives an interface library that only carries the include path and the dependencies.
function(arv_subsystem name)
  cmake_parse_arguments(A "" "GLOB" "DEPS;EXCLUDE" ${ARGN})
  if(NOT A_GLOB)
    set(A_GLOB "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${A_GLOB}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(excluded IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM sources "${A_GLOB}/${excluded}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()
