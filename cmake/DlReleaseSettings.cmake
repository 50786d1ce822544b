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
# No release of this launcher is older: a manifest generated before this is
# refused even by a fresh installation (DL_GENERATION_FLOOR).
set(DL_DEFAULT_GENERATION_FLOOR "2026-01-01T00:00:00Z")
# Development builds name no product: they take any release.
set(DL_NO_PRODUCT "")
# What development builds put in their version information as the publisher.
set(DL_DEVELOPMENT_COMPANY_NAME "Duskmere (geliştirme)")

# Fails the configuration, naming the setting and what to give it (the text
# may come in several pieces).
function(dl_release_setting_error name)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "Release build: ${name} ${text}")
endfunction()

# The most keys one build trusts (kMaxReleaseKeys in release/release_key.h).
set(DL_MAX_RELEASE_KEYS 4)

# Splits the setting into its entries' keys, lower-cased, in `out`, and their
# names in `names_out` (given, or made from the position as the program makes
# them: the first unnamed entry "tarnh-2026-11", a later one "anahtar-N");
# stops the configuration on a malformed entry, a key or name (given or made)
# given twice or too many keys. The same rules as ReleaseKeyListProblem in
# release/release_key.cpp: tests/release/release_key_table_test.sh holds the
# two to one verdict.
function(dl_release_keys value out names_out)
  string(REGEX REPLACE "[,; \t]+" ";" entries "${value}")
  set(keys "")
  set(names "")
  set(position 0)
  set(checked_keys "")
  set(checked_names "")
  foreach(entry IN LISTS entries)
    if(entry STREQUAL "")
      continue()
    endif()
    math(EXPR position "${position} + 1")
    set(key "${entry}")
    if(entry MATCHES "^([^=]*)=(.*)$")
      set(name "${CMAKE_MATCH_1}")
      set(key "${CMAKE_MATCH_2}")
      string(LENGTH "${name}" name_length)
      if(NOT name MATCHES "^[A-Za-z0-9._-]+$" OR name_length GREATER 32)
        message(FATAL_ERROR "DL_RELEASE_PUBLIC_KEY: the key name \"${name}\" must be 1-32 of A-Z a-z 0-9 . _ -")
      endif()
    elseif(position EQUAL 1)
      set(name "tarnh-2026-11")
    else()
      set(name "anahtar-${position}")
    endif()
    string(LENGTH "${key}" length)
    if(NOT key MATCHES "^[0-9A-Fa-f]+$" OR NOT length EQUAL 64)
      message(FATAL_ERROR "DL_RELEASE_PUBLIC_KEY must be 64 hexadecimal characters (or a list of such keys)")
    endif()
    string(TOLOWER "${key}" key)
    list(APPEND checked_keys "${key}")
    list(APPEND checked_names "${name}")
  endforeach()
  # Counted before the repeats are looked for, as the program does.
  list(LENGTH checked_keys count)
  if(count EQUAL 0)
    message(FATAL_ERROR "DL_RELEASE_PUBLIC_KEY must be 64 hexadecimal characters (or a list of such keys)")
  endif()
  if(count GREATER DL_MAX_RELEASE_KEYS)
    message(FATAL_ERROR "DL_RELEASE_PUBLIC_KEY: at most ${DL_MAX_RELEASE_KEYS} keys, not ${count}")
  endif()
  foreach(key name IN ZIP_LISTS checked_keys checked_names)
    if(key IN_LIST keys)
      message(FATAL_ERROR "DL_RELEASE_PUBLIC_KEY: the key ${key} is given twice")
    endif()
    if(name IN_LIST names)
      message(FATAL_ERROR "DL_RELEASE_PUBLIC_KEY: the name ${name} is given twice")
    endif()
    list(APPEND keys "${key}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${keys}" PARENT_SCOPE)
  set(${names_out} "${names}" PARENT_SCOPE)
endfunction()

# A release (DL_RELEASE) needs the real public key and the real patch server.
# The development key passes only with DL_ALLOW_DEV_KEY, and then loudly.
function(dl_check_release_settings)
  if(DL_RELEASE AND DL_RELEASE_PUBLIC_KEY STREQUAL "")
    dl_release_setting_error(DL_RELEASE_PUBLIC_KEY
      "is not set: give the release public key (64 hex characters, printed by `dmyayin anahtar`).")
  endif()
  dl_release_keys("${DL_RELEASE_PUBLIC_KEY}" keys names)
  if(NOT DL_GENERATION_FLOOR MATCHES "^(19[7-9][0-9]|[2-9][0-9][0-9][0-9])-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])T([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]Z$")
    dl_release_setting_error(DL_GENERATION_FLOOR
      "must be a UTC time written as YYYY-MM-DDTHH:MM:SSZ (e.g. 2026-12-01T00:00:00Z), not \"${DL_GENERATION_FLOOR}\".")
  endif()
  foreach(setting DL_PRODUCT_NAME DL_PRODUCT_CHANNEL)
    string(LENGTH "${${setting}}" length)
    if(NOT "${${setting}}" MATCHES "^[A-Za-z0-9._-]*$" OR length GREATER 64)
      dl_release_setting_error(${setting} "must be at most 64 of A-Z a-z 0-9 . _ -, not \"${${setting}}\".")
    endif()
  endforeach()
  if(DL_PRODUCT_CHANNEL AND NOT DL_PRODUCT_NAME)
    dl_release_setting_error(DL_PRODUCT_CHANNEL "needs DL_PRODUCT_NAME: a channel belongs to a product.")
  endif()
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
                  DL_COMPANY_NAME=DL_DEVELOPMENT_COMPANY_NAME DL_GENERATION_FLOOR=DL_DEFAULT_GENERATION_FLOOR
                  DL_PRODUCT_NAME=DL_NO_PRODUCT DL_PRODUCT_CHANNEL=DL_NO_PRODUCT)
    string(REPLACE "=" ";" pair "${setting}")
    list(GET pair 0 name)
    list(GET pair 1 default)
    if(NOT DEFINED ${name})
      set(${name} "${${default}}")
    endif()
  endforeach()
  dl_check_release_settings()
  # The keys as the program will name them, one line each.
  dl_release_keys("${DL_RELEASE_PUBLIC_KEY}" keys names)
  foreach(key name IN ZIP_LISTS keys names)
    message(STATUS "Release key ${name}=${key}")
  endforeach()
  message(STATUS "Release settings accepted")
endif()
