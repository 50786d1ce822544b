# The settings an operator gives a release build, and the checks that keep a
# release from shipping with development values.
#
# Included by the top CMakeLists.txt; also runs on its own, without a compiler,
# so the checks can be tried in a second:
#   cmake -DDL_RELEASE=ON -DDL_RELEASE_PUBLIC_KEY=<hex> ... -P cmake/DlReleaseSettings.cmake
#
# DL_RELEASE_PUBLIC_KEY holds one key or, while a key is rotated, a short list:
# up to four entries separated by ',' or ';' (or blanks), each "<64 hex>" or
# "<name>=<64 hex>" (name: 1-32 of A-Z a-z 0-9 . _ -).

# if(... IN_LIST ...) also when this file runs on its own with -P.
cmake_policy(SET CMP0057 NEW)

# The key whose private half is in tests/keys/: tests and the demo sign with it.
set(DL_DEVELOPMENT_PUBLIC_KEY "1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df")
# The second development key of tests/keys, for the key rotation tests only.
set(DL_SECOND_DEVELOPMENT_PUBLIC_KEY "d30478df35f214dd7ddc0b7c2fba1384e1ff85592ab4b0574f38ec5cb022a5d0")
# Not a real server: a launcher built with it can never update anything.
set(DL_PLACEHOLDER_BASE_URL "https://patch.duskmere.example/oyun/")
# What development builds put in their version information as the publisher.
set(DL_DEVELOPMENT_COMPANY_NAME "Duskmere (geliştirme)")

# Fails the configuration, naming the setting and what to give it (the text
# may come in several pieces).
function(dl_release_setting_error name)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "Release build: ${name} ${text}")
endfunction()

# The most keys one build trusts (kMaxReleaseKeys in update/release_key.h).
set(DL_MAX_RELEASE_KEYS 4)

# Splits the setting into its entries' keys, lower-cased, in `out`; stops the
# configuration on a malformed entry, a key or name given twice or too many keys.
function(dl_release_keys value out)
  string(REGEX REPLACE "[,; \t]+" ";" entries "${value}")
  set(keys "")
  set(names "")
  foreach(entry IN LISTS entries)
    if(entry STREQUAL "")
      continue()
    endif()
    set(key "${entry}")
    if(entry MATCHES "^([^=]*)=(.*)$")
      set(name "${CMAKE_MATCH_1}")
      set(key "${CMAKE_MATCH_2}")
      string(LENGTH "${name}" name_length)
      if(NOT name MATCHES "^[A-Za-z0-9._-]+$" OR name_length GREATER 32)
        message(FATAL_ERROR "DL_RELEASE_PUBLIC_KEY: the key name \"${name}\" must be 1-32 of A-Z a-z 0-9 . _ -")
      endif()
      if(name IN_LIST names)
        message(FATAL_ERROR "DL_RELEASE_PUBLIC_KEY: the name ${name} is given twice")
      endif()
      list(APPEND names "${name}")
    endif()
    string(LENGTH "${key}" length)
    if(NOT key MATCHES "^[0-9A-Fa-f]+$" OR NOT length EQUAL 64)
      message(FATAL_ERROR "DL_RELEASE_PUBLIC_KEY must be 64 hexadecimal characters (or a list of such keys)")
    endif()
    string(TOLOWER "${key}" key)
    if(key IN_LIST keys)
      message(FATAL_ERROR "DL_RELEASE_PUBLIC_KEY: the key ${key} is given twice")
    endif()
    list(APPEND keys "${key}")
  endforeach()
  list(LENGTH keys count)
  if(count EQUAL 0)
    message(FATAL_ERROR "DL_RELEASE_PUBLIC_KEY must be 64 hexadecimal characters (or a list of such keys)")
  endif()
  if(count GREATER DL_MAX_RELEASE_KEYS)
    message(FATAL_ERROR "DL_RELEASE_PUBLIC_KEY: at most ${DL_MAX_RELEASE_KEYS} keys, not ${count}")
  endif()
  set(${out} "${keys}" PARENT_SCOPE)
endfunction()

# A release (DL_RELEASE) needs the real public key and the real patch server.
# The development key passes only with DL_ALLOW_DEV_KEY, and then loudly.
function(dl_check_release_settings)
  if(DL_RELEASE AND DL_RELEASE_PUBLIC_KEY STREQUAL "")
    dl_release_setting_error(DL_RELEASE_PUBLIC_KEY
      "is not set: give the release public key (64 hex characters, printed by `dmyayin anahtar`).")
  endif()
  dl_release_keys("${DL_RELEASE_PUBLIC_KEY}" keys)
  if(NOT DL_RELEASE)
    return()
  endif()
  if(DL_DEVELOPMENT_PUBLIC_KEY IN_LIST keys OR DL_SECOND_DEVELOPMENT_PUBLIC_KEY IN_LIST keys)
    if(NOT DL_ALLOW_DEV_KEY)
      dl_release_setting_error(DL_RELEASE_PUBLIC_KEY
        "is the DEVELOPMENT key (its private half is in tests/keys/, anyone can sign with it). "
        "Give the release public key (64 hex characters, printed by `dmyayin anahtar` and "
        "`dmyayin genel-anahtar`). Only for a test release: DL_ALLOW_DEV_KEY=ON "
        "(./run release --gelistirme-anahtari).")
    endif()
    message(WARNING
      "\n**************************************************************\n"
      "  THIS RELEASE TRUSTS THE DEVELOPMENT KEY (DL_ALLOW_DEV_KEY).\n"
      "  Anyone can sign manifests it accepts. NEVER give it to players.\n"
      "**************************************************************")
  endif()
  if(DL_DEFAULT_BASE_URL STREQUAL "")
    dl_release_setting_error(DL_DEFAULT_BASE_URL "is empty: give the patch server's folder, e.g. https://patch.example.org/oyun/.")
  endif()
  if(DL_DEFAULT_BASE_URL STREQUAL DL_PLACEHOLDER_BASE_URL)
    dl_release_setting_error(DL_DEFAULT_BASE_URL
      "is the placeholder ${DL_PLACEHOLDER_BASE_URL}: give the patch server's folder, e.g. https://patch.example.org/oyun/.")
  endif()
  if(NOT DL_DEFAULT_BASE_URL MATCHES "^https?://[^/]+/(.*/)?$")
    dl_release_setting_error(DL_DEFAULT_BASE_URL
      "must be an http:// or https:// folder address ending in /, not \"${DL_DEFAULT_BASE_URL}\".")
  endif()
  if(DL_COMPANY_NAME STREQUAL "" OR DL_COMPANY_NAME STREQUAL DL_DEVELOPMENT_COMPANY_NAME)
    dl_release_setting_error(DL_COMPANY_NAME
      "is not set: give the publisher's name for the executables' version information (Explorer's Details tab).")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  # The defaults of the top CMakeLists.txt, for settings not given here.
  foreach(setting DL_RELEASE_PUBLIC_KEY=DL_DEVELOPMENT_PUBLIC_KEY DL_DEFAULT_BASE_URL=DL_PLACEHOLDER_BASE_URL
                  DL_COMPANY_NAME=DL_DEVELOPMENT_COMPANY_NAME)
    string(REPLACE "=" ";" pair "${setting}")
    list(GET pair 0 name)
    list(GET pair 1 default)
    if(NOT DEFINED ${name})
      set(${name} "${${default}}")
    endif()
  endforeach()
  dl_check_release_settings()
  message(STATUS "Release settings accepted")
endif()
