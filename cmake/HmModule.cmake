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
  hm_use_test_helpers(${name})
  target_compile_definitions(${name} PRIVATE HM_SOURCE_DIR="${PROJECT_SOURCE_DIR}" HM_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  # Parameterised tests are named by their name generators; NO_PRETTY_VALUES keeps the
  # parameters' printed bytes out of the test names.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()

# hm_export_headers(TARGET FOLDER) publishes FOLDER (relative to the repository, e.g.
# engine/physics) as the target's own headers. Includes are written from the repository root
# ("engine/physics/Collider.hpp"), but a target sees only the folders of itself and the targets
# it links: each target's include directory is a staging folder in the build tree holding a link
# to its own source folder and nothing else.
function(hm_export_headers target folder)
  set(stage ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${stage}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${stage}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${stage}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE ${stage})
  else()
    target_include_directories(${target} PUBLIC ${stage})
  endif()
endfunction()

# hm_use_test_helpers(TARGET) lets a test or benchmark include the shared test helpers from the
# repository root ("tests/engine/core/Spy.hpp").
function(hm_use_test_helpers target)
  set(stage ${PROJECT_BINARY_DIR}/include/tests)
  if(NOT EXISTS ${stage}/tests)
    file(MAKE_DIRECTORY ${stage})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests ${stage}/tests SYMBOLIC)
  endif()
  target_include_directories(${target} PRIVATE ${stage})
endfunction()
