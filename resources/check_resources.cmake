# cmake -DOBJDUMP=<objdump> -DEXE=<program.exe> -DRC=<theme.rc> -P check_resources.cmake
# Fails when the executable lacks a resource the launcher relies on: every file
# of the default theme under its name in theme.rc, the icon, the version
# information and the manifest.
execute_process(COMMAND "${OBJDUMP}" -p "${EXE}" OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${EXE}")
endif()
string(FIND "${listing}" "The .rsrc Resource Directory section" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${EXE} has no resources")
endif()
string(SUBSTRING "${listing}" ${start} -1 resources)

file(STRINGS "${RC}" lines REGEX "^TEMA_[A-Z0-9_]+ RCDATA ")
list(LENGTH lines count)
if(count EQUAL 0)
  message(FATAL_ERROR "${RC} names no theme files")
endif()
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[A-Z0-9_]+" name "${line}")
  string(FIND "${resources}" "]: ${name}, " found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${EXE} lacks the resource ${name}")
  endif()
endforeach()
# Resource types: 0x3 icon, 0xe icon group, 0x10 version, 0x18 manifest.
foreach(type 0x000003 0x00000e 0x000010 0x000018)
  string(FIND "${resources}" "Entry: ID: ${type}, " found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${EXE} lacks resources of type ${type}")
  endif()
endforeach()
