# Precompiled headers: the system headers that most files of a target read are
# parsed once per target instead of once per file. Only headers from outside
# the project go in, so a change to a project header rebuilds no more than it
# did; a file still has to include what it uses, which the default build
# (that does not precompile, see below) shows.
set(KORIM_PCH_STANDARD
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstdlib> <filesystem> <functional> <map>
  <memory> <mutex> <optional> <set> <stdexcept> <string> <string_view> <utility> <vector>)
set(KORIM_PCH_TEST <gtest/gtest.h>)

# Where g++ optimises, it loses the system-header mark of lines it reads from a
# precompiled header, and its optimiser's warnings (-Warray-bounds on inlined
# std::string code) then fire in the standard library; so with g++ only the
# unoptimised builds (the sanitizer ones) precompile.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

# korim_precompile_headers(<target> [TEST]): the standard headers, with
# GoogleTest for TEST.
function(korim_precompile_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TEST" "" "")
  set(headers ${KORIM_PCH_STANDARD})
  if(arg_TEST)
    list(APPEND headers ${KORIM_PCH_TEST})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
