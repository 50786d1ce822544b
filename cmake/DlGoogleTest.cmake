# GoogleTest: Debian's native build on Linux; for MinGW compiled here from the
# sources Debian ships, with the same toolchain as the program.
include(GoogleTest)
if(CMAKE_CROSSCOMPILING)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  target_link_libraries(gtest PUBLIC dl_options)
  set(DL_GTEST gtest gtest_main)
else()
  find_package(GTest REQUIRED)
  set(DL_GTEST GTest::gtest GTest::gtest_main)
endif()

# dl_test_program(NAME SOURCES <files...> DEPS <libs...> [FIXTURES <ctest fixture>]
#                 [LONG <gtest filter>])
# FIXTURES names the CTest fixture every test of the program needs (a test
# server of tests/CMakeLists.txt). LONG names tests that move gigabytes and
# get 30 minutes instead of 5 (under wine they take several).
function(dl_test_program name)
  cmake_parse_arguments(A "" "LONG" "SOURCES;DEPS;FIXTURES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} ${DL_GTEST} dl_options)
  target_compile_definitions(${name} PRIVATE
    DL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" DL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Tests find their helper programs and fixtures beside them.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
  if(DL_RUN_TESTS)
    set(properties TIMEOUT 300)
    if(A_FIXTURES)
      list(APPEND properties FIXTURES_REQUIRED ${A_FIXTURES})
    endif()
    set(filter)
    if(A_LONG)
      set(filter TEST_FILTER "-${A_LONG}")
      set(long_properties ${properties})
      list(REMOVE_ITEM long_properties TIMEOUT 300)
      gtest_discover_tests(${name}
        WORKING_DIRECTORY "${PROJECT_BINARY_DIR}/bin"
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        TEST_FILTER "${A_LONG}"
        PROPERTIES TIMEOUT 1800 ${long_properties})
    endif()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY "${PROJECT_BINARY_DIR}/bin"
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      ${filter}
      PROPERTIES ${properties})
  endif()
endfunction()

# dl_dpi144_tests(PROGRAM FILTER): the tests of PROGRAM that FILTER names (a
# --gtest_filter) once more under wine in a prefix whose screen has 144 DPI
# (150 %), as "Dpi144.<suite>.<test>".
function(dl_dpi144_tests name filter)
  if(DL_RUN_TESTS AND WIN32)
    gtest_discover_tests(${name}
      WORKING_DIRECTORY "${PROJECT_BINARY_DIR}/bin"
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      TEST_PREFIX "Dpi144."
      TEST_FILTER "${filter}"
      PROPERTIES TIMEOUT 300 ENVIRONMENT DL_WINE_DPI=144 ${ARGN})
  endif()
endfunction()
