find_package(GTest REQUIRED)

# Under ThreadSanitizer only the test files that run code on more than one
# thread are built: a test that starts threads, pumps a UI dispatcher or talks
# to the stand-in service (its handlers run on server threads), directly or
# through a fixture header of its folder. The others run on one thread and
# would only add build time.
set(KORIM_THREADED_TEST_PATTERN
  "std::(j?thread|async)|TThread|Synchronize|UiLoop|PumpedDispatcher|THandleObjectEx|TMutex|TCriticalSection|Service[A-Za-z]*Fixture|TestService|TestProxy|SectionRenderHarness|OrgPersonSectionsFixture|SectionThreadFixture|HtmlReportFixture|WordReportFixture|HeldSectionsFixture|ClientFixture")

# add_korim_test(<name> <library>...): one test executable from the .cpp files
# of the calling folder, linked with the libraries named (the library under test
# and the test support of its layer). CTest runs it one suite per process: a
# process per test costs more in start-up than it gives.
function(add_korim_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(KORIM_SANITIZER STREQUAL "thread")
    set(threaded "")
    foreach(source ${sources})
      file(STRINGS ${source} hits REGEX "${KORIM_THREADED_TEST_PATTERN}" LIMIT_COUNT 1)
      # Files without tests are helpers the chosen tests may call.
      file(STRINGS ${source} tests REGEX "^TEST(_F|_P)?\\(" LIMIT_COUNT 1)
      if(hits OR NOT tests)
        list(APPEND threaded ${source})
      endif()
    endforeach()
    set(sources ${threaded})
  endif()
  if(NOT sources)
    return()
  endif()
  set(libraries ${ARGN})
  # A folder that names no test-support library gets the one of the top layer.
  if(NOT libraries MATCHES "korim_test_support")
    list(APPEND libraries korim_test_support)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${libraries} korim_test_support_platform
    GTest::gtest GTest::gmock korim_build_settings)
  # The test files are optimised lightly: their time goes to the libraries
  # they test (optimised as in the programs) and to waiting, while -O2 on
  # GoogleTest's templates in every file took a third longer to compile (a
  # sixth of a build without a cache). -Og keeps the flow analysis the
  # warnings rely on.
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release|MinSizeRel)$")
    target_compile_options(${name} PRIVATE -Og)
  endif()
  # GoogleTest's headers and the standard ones every test file reads are
  # compiled once per test program: in a build without a cache they took
  # over a third of the test files' compile time.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector>
    <functional> <memory> <map> <mutex> <atomic> <chrono>)
  get_filename_component(prefix ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  korim_add_suite_tests(${name} ${prefix} $<TARGET_FILE:${name}>)
endfunction()

# Registers the suites of a GoogleTest program as CTest tests named
# <prefix>.<suite>, listed from the program each time CTest runs, so a rebuilt
# program brings its new suites along without a re-configure. The program's
# KORIM_LONG_SUITES property, a regular expression of suite names, names the
# suites that take minutes: each of their tests is an entry of its own,
# <prefix>.<suite>.<test>, started before the others.
function(korim_add_suite_tests name prefix executable)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(environment "")
  if(KORIM_SANITIZER STREQUAL "thread")
    set(environment
      "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp:second_deadlock_stack=1")
  elseif(KORIM_SANITIZER STREQUAL "address")
    set(environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
  endif()
  file(GENERATE OUTPUT ${script} CONTENT
"set(korim_test_executable [==[${executable}]==])
set(korim_test_sanitizer_environment [==[${environment}]==])
set(korim_test_prefix [==[${prefix}]==])
set(korim_test_data [==[${PROJECT_SOURCE_DIR}/tests/fixtures]==])
set(korim_test_long_suites [==[$<TARGET_PROPERTY:${name},KORIM_LONG_SUITES>]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/KorimTestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# Libraries are the .cpp files of one folder (not its subfolders), and of the
# subfolders named after SUBFOLDERS: a library whose folder is laid out by
# topic stays one library.
function(add_korim_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SUBFOLDERS")
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(subfolder ${arg_SUBFOLDERS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${subfolder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    # A folder that has no sources yet still gives a linkable library.
    # Written once: a file rewritten at every configure is compiled again and
    # relinks every program above the library.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    if(NOT EXISTS ${sources})
      file(WRITE ${sources} "")
    endif()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC korim_build_settings)
endfunction()
