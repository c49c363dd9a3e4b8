# Run by CTest (see korim_add_suite_tests): a CTest entry per GoogleTest suite,
# or per test of a long suite.
# Expects korim_test_executable, korim_test_prefix, korim_test_data,
# korim_test_sanitizer_environment and korim_test_long_suites.
set(korim_test_environment
  "QT_QPA_PLATFORM=offscreen" "KORIM_TEST_DATA=${korim_test_data}" ${korim_test_sanitizer_environment})

include(${CMAKE_CURRENT_LIST_DIR}/KorimTestListing.cmake)
korim_test_listing("${korim_test_prefix}" "${korim_test_executable}" --gtest_list_tests korim_lines)

# One CTest entry: the tests of the filter, named <prefix>.<name>.
function(korim_add_entry name filter)
  set(test "${korim_test_prefix}.${name}")
  add_test("${test}" "${korim_test_executable}" "--gtest_filter=${filter}")
  # The test main answers 77 when every test that ran was skipped.
  set_tests_properties("${test}" PROPERTIES
    ENVIRONMENT "${korim_test_environment}"
    SKIP_RETURN_CODE 77
    LABELS "${korim_test_prefix}"
    TIMEOUT 600)
  # A long suite's tests start first: a fresh build folder has no timings of
  # an earlier run for CTest to order by, and a run of minutes started last
  # would leave the other cores idle while it ends.
  if(korim_split)
    set_tests_properties("${test}" PROPERTIES COST 1000)
  endif()
endfunction()

set(korim_split OFF)
foreach(korim_line IN LISTS korim_lines)
  # Suite lines start in the first column: "Suite." or "Prefix/Suite.  # TypeParam = ...";
  # their tests follow, indented: "  Test" or "  Test/case  # GetParam() = ...".
  if(korim_line MATCHES "^([^ #][^ ]*)\\.")
    set(korim_suite "${CMAKE_MATCH_1}")
    # The long suites (korim_test_long_suites, a regular expression) run a
    # CTest entry per test, side by side; the others one per suite, as a
    # process per test costs more in start-up than it gives.
    if(NOT korim_test_long_suites STREQUAL "" AND korim_suite MATCHES "${korim_test_long_suites}")
      set(korim_split ON)
    else()
      set(korim_split OFF)
      korim_add_entry("${korim_suite}" "${korim_suite}.*")
    endif()
  elseif(korim_split AND korim_line MATCHES "^  ([^ #]+)")
    korim_add_entry("${korim_suite}.${CMAKE_MATCH_1}" "${korim_suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
