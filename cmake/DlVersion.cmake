# The program's version for the code and the resource scripts: dl_version.h in
# the build folder, from project(VERSION) and DL_COMPANY_NAME. Every target sees
# it through dl_options.
set(dl_version_parts "")
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND dl_version_parts 0)
  else()
    list(APPEND dl_version_parts "${PROJECT_VERSION_${part}}")
  endif()
endforeach()
set(DL_VERSION_TEXT "${PROJECT_VERSION}")
list(JOIN dl_version_parts "," DL_VERSION_NUMBERS)
list(JOIN dl_version_parts "." DL_VERSION_QUAD)
# Only the resource scripts use the company; their strings double a quote.
string(REPLACE "\\" "\\\\" DL_COMPANY_NAME_C "${DL_COMPANY_NAME}")
string(REPLACE "\"" "\"\"" DL_COMPANY_NAME_C "${DL_COMPANY_NAME_C}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/dl_version.h.in" "${PROJECT_BINARY_DIR}/generated/dl_version.h" @ONLY)
set(DL_VERSION_HEADER "${PROJECT_BINARY_DIR}/generated/dl_version.h")
target_include_directories(dl_options INTERFACE "${PROJECT_BINARY_DIR}/generated")
