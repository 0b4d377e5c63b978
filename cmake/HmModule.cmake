# Helpers shared by every engine module, game subsystem and test folder.

# Adds every direct subfolder of the current folder that has a CMakeLists.txt,
# in a fixed order given by ORDER first and the rest alphabetically, so a new
# module only needs its own folder.
function(hm_add_subdirectories)
  cmake_parse_arguments(ARG "" "" "ORDER" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  set(done "")
  foreach(child IN LISTS ARG_ORDER children)
    if(child IN_LIST done)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
      list(APPEND done ${child})
    endif()
  endforeach()
endfunction()

# hm_test(NAME sources... LIBS libs...) adds a GoogleTest executable registered with CTest.
function(hm_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE HM_SOURCE_DIR="${PROJECT_SOURCE_DIR}" HM_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
