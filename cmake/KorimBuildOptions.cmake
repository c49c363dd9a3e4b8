# Build variants, set on korim_build_settings so that every target gets them.

# Program text is GBK, so literals are compiled to GB18030 (identical bytes for
# every GBK character). Clang only knows UTF-8 as execution character set: it
# builds a copy of the tree whose non-ASCII literals are byte escapes already
# (scripts/escape-literals marks such a copy).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(korim_build_settings INTERFACE -fexec-charset=GB18030)
elseif(NOT EXISTS ${PROJECT_SOURCE_DIR}/.korim-escaped-literals)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER_ID} cannot compile program text as GB18030: "
    "build with g++, or from a copy made by scripts/escape-literals")
endif()

# KORIM_WERROR=ON turns every warning into an error; CI builds with it, so
# that no warning creeps in unseen.
option(KORIM_WERROR "Treat compiler warnings as errors" OFF)
if(KORIM_WERROR)
  target_compile_options(korim_build_settings INTERFACE -Werror)
endif()

# Sanitizers:
#   KORIM_SANITIZE=address  AddressSanitizer with UndefinedBehaviorSanitizer (ON says the same)
#   KORIM_SANITIZE=thread   ThreadSanitizer
set(KORIM_SANITIZE OFF CACHE STRING "Sanitizer build: OFF, address or thread")
set_property(CACHE KORIM_SANITIZE PROPERTY STRINGS OFF address thread)
string(TOLOWER "${KORIM_SANITIZE}" KORIM_SANITIZER)
if(KORIM_SANITIZER STREQUAL "on")
  set(KORIM_SANITIZER address)
elseif(KORIM_SANITIZER STREQUAL "off")
  set(KORIM_SANITIZER "")
endif()
if(KORIM_SANITIZER STREQUAL "address")
  target_compile_options(korim_build_settings INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(korim_build_settings INTERFACE -fsanitize=address,undefined)
elseif(KORIM_SANITIZER STREQUAL "thread")
  target_compile_options(korim_build_settings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(korim_build_settings INTERFACE -fsanitize=thread)
elseif(KORIM_SANITIZER)
  message(FATAL_ERROR "KORIM_SANITIZE is OFF, address or thread, not '${KORIM_SANITIZE}'")
endif()
if(KORIM_SANITIZER)
  # A sanitizer report needs functions, files and lines, which line tables
  # give; full debug information costs much more to compile and to link.
  target_compile_options(korim_build_settings INTERFACE -g1)
endif()

# KORIM_DEBUG_INFO=OFF builds without debug information (CI, which only runs
# the tests, saves a good part of its compile time with it).
option(KORIM_DEBUG_INFO "Debug information in the default build" ON)
if(NOT KORIM_DEBUG_INFO AND NOT KORIM_SANITIZER)
  target_compile_options(korim_build_settings INTERFACE -g0)
endif()

# Fuzz targets (fuzz/):
#   KORIM_FUZZ=replay     linked with a driver that replays the committed corpus and a
#                         bounded, seeded number of mutations; registered as tests
#                         (the address build does so unless told otherwise)
#   KORIM_FUZZ=libfuzzer  clang's libFuzzer with AddressSanitizer and UBSan, for long runs
if(KORIM_SANITIZER STREQUAL "address")
  set(korim_fuzz_default replay)
else()
  set(korim_fuzz_default OFF)
endif()
set(KORIM_FUZZ ${korim_fuzz_default} CACHE STRING "Fuzz targets: OFF, replay or libfuzzer")
set_property(CACHE KORIM_FUZZ PROPERTY STRINGS OFF replay libfuzzer)
string(TOLOWER "${KORIM_FUZZ}" KORIM_FUZZ_MODE)
if(KORIM_FUZZ_MODE STREQUAL "off")
  set(KORIM_FUZZ_MODE "")
elseif(KORIM_FUZZ_MODE STREQUAL "libfuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORIM_FUZZ=libfuzzer needs clang")
  endif()
  # Every library is instrumented for coverage; only the fuzz programs link libFuzzer's main.
  target_compile_options(korim_build_settings INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(korim_build_settings INTERFACE -fsanitize=address,undefined)
elseif(KORIM_FUZZ_MODE AND NOT KORIM_FUZZ_MODE STREQUAL "replay")
  message(FATAL_ERROR "KORIM_FUZZ is OFF, replay or libfuzzer, not '${KORIM_FUZZ}'")
endif()
