# cmake -DIN=<Theme.ini> -DOUT=<Theme.ini> [-DDL_LINK_PORTAL=<url> ...] -P default_theme_links.cmake
# Writes the default theme text the program embeds: the source text with each
# link button's address taken from its build setting. A button whose setting
# is empty is left out of the text, so a build without that address shows no
# button that would lead nowhere. Everything else is copied byte for byte.
# Included by resources/CMakeLists.txt; runs on its own as above.

# Section of the default theme -> the build setting that holds its address.
set(DL_DEFAULT_THEME_LINKS
  BTNPORTAL=DL_LINK_PORTAL
  BTNTOPLULUK=DL_LINK_TOPLULUK
  BTNVIDEO=DL_LINK_VIDEO
  BTNKRONIK=DL_LINK_KRONIK)

# True when `url` is an address the launcher would open: http:// or https://
# and a host, no spaces or quotes that could change the text around it.
function(dl_link_address_valid url result)
  if(url MATCHES "^https?://[^/ \t\"\r\n\\]+(/[^ \t\"\r\n\\]*)?$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Writes `out` from the theme text `in`, taking each address from the variable
# of its setting (unset or empty: the button is left out). Fails the
# configuration on an address the launcher would refuse to open.
function(dl_write_default_theme in out)
  # Read as one string: the text's ';' comment lines must not become list separators.
  file(READ "${in}" text)
  foreach(pair IN LISTS DL_DEFAULT_THEME_LINKS)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 section)
    list(GET pair 1 setting)
    set(url "${${setting}}")
    # A section runs from its header to the next '[' (no value of these sections holds one).
    string(REGEX MATCH "\\[${section}\\]\n[^[]*" body "${text}")
    if(body STREQUAL "")
      message(FATAL_ERROR "${in} has no [${section}] section for ${setting}")
    endif()
    if(url STREQUAL "")
      string(REPLACE "${body}" "" text "${text}")
      continue()
    endif()
    dl_link_address_valid("${url}" valid)
    if(NOT valid)
      message(FATAL_ERROR "${setting} must be an http:// or https:// address without spaces, quotes or backslashes, not \"${url}\"")
    endif()
    string(REGEX REPLACE "\nLINK=[^\n]*" "\nLINK=${url}" filled "${body}")
    string(REPLACE "${body}" "${filled}" text "${text}")
  endforeach()
  # file(READ) drops the carriage returns; the theme's lines end in CRLF. Like
  # configure_file, this leaves an unchanged output alone (no resource rebuild).
  file(CONFIGURE OUTPUT "${out}" CONTENT "${text}" @ONLY NEWLINE_STYLE CRLF)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED IN OR NOT DEFINED OUT)
    message(FATAL_ERROR "usage: cmake -DIN=<Theme.ini> -DOUT=<Theme.ini> [-DDL_LINK_...=<url>] -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  dl_write_default_theme("${IN}" "${OUT}")
endif()
