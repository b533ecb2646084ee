# Writes the version headers: cmake -DROOT=<source> -DOUT=<dir> -P version.cmake.
# The semantic version comes from VERSION; the commit goes after it as build
# metadata ("1.0.0+a586092", ".dirty" with local changes). A file is written
# only when its text changes, so an unchanged version rebuilds nothing.
file(STRINGS "${ROOT}/VERSION" version LIMIT_COUNT 1)
string(STRIP "${version}" version)
if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VERSION must hold MAJOR.MINOR.PATCH, not '${version}'")
endif()
set(major ${CMAKE_MATCH_1})
set(minor ${CMAKE_MATCH_2})
set(patch ${CMAKE_MATCH_3})
set(full "${version}")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${ROOT}" rev-parse --short=7 HEAD
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND commit)
    set(full "${version}+${commit}")
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${ROOT}" status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND changes)
      set(full "${full}.dirty")
    endif()
  endif()
endif()

function(write_if_changed path text)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()

# Macros only: the resource compiler reads this one too.
write_if_changed("${OUT}/tandrel_version_defines.h"
"// Generated from VERSION by cmake/version.cmake.
#pragma once
#define TANDREL_VERSION_TEXT \"${full}\"
#define TANDREL_VERSION_NUMBERS ${major},${minor},${patch},0
")
write_if_changed("${OUT}/tandrel_version.h"
"// Generated from VERSION by cmake/version.cmake.
#pragma once

#include <string_view>

#include \"tandrel_version_defines.h\"

namespace tandrel {

// The semantic version with the commit as build metadata, e.g. \"${full}\".
inline constexpr std::string_view kTandrelVersion = TANDREL_VERSION_TEXT;

}  // namespace tandrel
")
