# cmake -DSOURCE_DIR=<resources> -DWORK_DIR=<scratch folder> -P default_theme_links_test.cmake
# Writes the default theme with a few settings and checks what the program
# would embed: addresses filled in, empty ones left out, the rest unchanged.
include("${SOURCE_DIR}/default_theme_links.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(source "${SOURCE_DIR}/theme/Theme.ini")

# expect(<message> <condition...>): fails the test with the message when the condition is false.
macro(expect what)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${what}")
  endif()
endmacro()

# Every address set: only the LINK lines differ, CRLF line ends kept.
set(DL_LINK_PORTAL "https://portal.example.org/oyun?ref=launcher&x=1")
set(DL_LINK_TOPLULUK "https://topluluk.example.org/")
set(DL_LINK_VIDEO "http://video.example.org/kanal")
set(DL_LINK_KRONIK "https://kronik.example.org/")
dl_write_default_theme("${source}" "${WORK_DIR}/all.ini")
file(READ "${source}" source_hex HEX)
file(READ "${WORK_DIR}/all.ini" all_hex HEX)
string(FIND "${all_hex}" "0d0a" crlf)
expect("the written theme lost its CRLF line ends" NOT crlf EQUAL -1)
file(READ "${WORK_DIR}/all.ini" all)
file(READ "${source}" text)
foreach(setting DL_LINK_PORTAL DL_LINK_TOPLULUK DL_LINK_VIDEO DL_LINK_KRONIK)
  string(FIND "${all}" "\nLINK=${${setting}}\n" at)
  expect("${setting} is not in the written theme" NOT at EQUAL -1)
endforeach()
string(REGEX REPLACE "\nLINK=[^\n]*" "\nLINK=" all_blanked "${all}")
expect("the written theme differs from the source beyond its LINK lines" all_blanked STREQUAL text)

# Two addresses empty: their sections are gone, the others stay whole.
set(DL_LINK_TOPLULUK "")
unset(DL_LINK_KRONIK)
dl_write_default_theme("${source}" "${WORK_DIR}/some.ini")
file(READ "${WORK_DIR}/some.ini" some)
foreach(section BTNPORTAL BTNVIDEO BTNSTART BTNRETRY BTNEXIT)
  string(FIND "${some}" "[${section}]" at)
  expect("[${section}] was left out" NOT at EQUAL -1)
endforeach()
foreach(section BTNTOPLULUK BTNKRONIK)
  string(FIND "${some}" "[${section}]" at)
  expect("[${section}] has no address but was kept" at EQUAL -1)
endforeach()
string(FIND "${some}" "th-topluluk" at)
expect("a left-out button's pictures are still named" at EQUAL -1)

# Addresses the launcher would not open, or that could change the text.
foreach(url "portal.example.org" "ftp://x.example/" "https://" "https://a b.example/" "https://a.example/\"x"
            "https://a.example/x\\y" "javascript:alert(1)")
  dl_link_address_valid("${url}" valid)
  expect("\"${url}\" was taken as an address" NOT valid)
endforeach()
foreach(url "https://a.example" "http://a.example/b?c=d&e=f#g")
  dl_link_address_valid("${url}" valid)
  expect("\"${url}\" was refused" valid)
endforeach()
message(STATUS "default theme links: ok")
