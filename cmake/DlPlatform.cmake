# Which half of the platform seam is built, and the flags every target shares.
if(WIN32)
  set(DL_PLATFORM win)
  set(DL_OTHER_PLATFORM posix)
else()
  set(DL_PLATFORM posix)
  set(DL_OTHER_PLATFORM win)
endif()

add_library(dl_options INTERFACE)
target_compile_options(dl_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_include_directories(dl_options INTERFACE "${PROJECT_SOURCE_DIR}")

if(WIN32)
  # Unicode entry points and the C99 printf family, so wide and narrow formatting
  # behave the same as on Linux (%ls, %zu, %llu, two-digit exponents).
  target_compile_definitions(dl_options INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _WIN32_WINNT=0x0A00 WINVER=0x0A00 __USE_MINGW_ANSI_STDIO=1)
  target_link_options(dl_options INTERFACE -static -static-libgcc -static-libstdc++)
else()
  find_package(Threads REQUIRED)
  target_link_libraries(dl_options INTERFACE Threads::Threads)
  if(DL_STATIC_RUNTIME)
    # Every start maps, relocates and faults in each shared library the program
    # names, and of libstdc++ it uses a small part: inside the program only that
    # part is loaded, the rest dropped by the linker (libstdc++ keeps each
    # function in a section of its own). libcurl stays a shared library
    # (net/curl_library_posix.h).
    target_link_options(dl_options INTERFACE -static-libstdc++ -static-libgcc -Wl,-O1,--as-needed,--gc-sections)
  endif()
endif()

if(DL_SANITIZE)
  target_compile_options(dl_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(dl_options INTERFACE -fsanitize=address,undefined)
endif()

if(DL_RELEASE OR DL_SHIPPED_CODE)
  # Each function and object in a section of its own, so the linker drops what
  # nothing calls; -g for the debug files the release script keeps apart before
  # it strips the programs. The tested build compiles the same way, so what the
  # tests run is what players get (and the release build finds its objects in
  # the compiler cache).
  target_compile_options(dl_options INTERFACE -ffunction-sections -fdata-sections -g)
  target_link_options(dl_options INTERFACE -Wl,--gc-sections)
endif()
if(DL_RELEASE)
  # A link map per program says what takes the space.
  target_link_options(dl_options INTERFACE "-Wl,-Map=${PROJECT_BINARY_DIR}/maps/$<TARGET_PROPERTY:NAME>.map")
  file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/maps")
endif()

# Programs whose Windows entry point is wmain or wWinMain (the tests keep main).
function(dl_unicode_entry target)
  if(WIN32)
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()
