# One library per folder. A source file belongs to the build by its name:
#   name_win.cpp    only in Windows builds
#   name_posix.cpp  only in Linux builds
#   name_test.cpp   (and name_win_test.cpp, name_posix_test.cpp) in the folder's test program
#   anything else   in the folder's library
# so adding a file never needs a CMake edit, and no source chooses its OS with #ifdef.

function(dl_sources_of dir out_lib out_tests)
  file(GLOB all CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(lib "")
  set(tests "")
  foreach(f IN LISTS all)
    get_filename_component(n "${f}" NAME_WE)
    if(n MATCHES "_${DL_OTHER_PLATFORM}(_test)?$")
      continue()
    elseif(n MATCHES "_test$")
      list(APPEND tests "${f}")
    else()
      list(APPEND lib "${f}")
    endif()
  endforeach()
  set(${out_lib} "${lib}" PARENT_SCOPE)
  set(${out_tests} "${tests}" PARENT_SCOPE)
endfunction()

# dl_library(NAME DEPS <libs...> [ROOMS <subfolders...>] [TEST_DEPS <libs...>]
#            [TEST_FIXTURES <ctest fixture>])
# ROOMS are subfolders of the layer that build into the same library (the
# layer's parts that a newcomer should see apart, not layers of their own).
function(dl_library name)
  cmake_parse_arguments(A "" "" "DEPS;ROOMS;TEST_DEPS;TEST_FIXTURES" ${ARGN})
  dl_sources_of("${CMAKE_CURRENT_SOURCE_DIR}" lib tests)
  foreach(room IN LISTS A_ROOMS)
    dl_sources_of("${CMAKE_CURRENT_SOURCE_DIR}/${room}" room_lib room_tests)
    list(APPEND lib ${room_lib})
    list(APPEND tests ${room_tests})
  endforeach()
  list(FILTER lib EXCLUDE REGEX "/main_[a-z]+\\.cpp$")
  add_library(dl_${name} STATIC ${lib})
  target_link_libraries(dl_${name} PUBLIC dl_options ${A_DEPS})
  if(DL_BUILD_TESTS AND tests)
    dl_test_program(${name}_tests SOURCES ${tests} DEPS dl_${name} ${A_TEST_DEPS}
                    FIXTURES ${A_TEST_FIXTURES})
  endif()
endfunction()
