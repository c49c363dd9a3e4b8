# Run by CTest (see korim_add_suite_tests): one test per GoogleTest suite.
# Expects korim_test_executable, korim_test_prefix, korim_test_data and
# korim_test_sanitizer_environment.
set(korim_test_environment
  "QT_QPA_PLATFORM=offscreen" "KORIM_TEST_DATA=${korim_test_data}" ${korim_test_sanitizer_environment})

if(NOT EXISTS "${korim_test_executable}")
  add_test("${korim_test_prefix}.NOT_BUILT" "${korim_test_executable}")
  return()
endif()
execute_process(COMMAND "${korim_test_executable}" --gtest_list_tests
  OUTPUT_VARIABLE korim_listing RESULT_VARIABLE korim_result TIMEOUT 60
  ERROR_VARIABLE korim_errors)
if(NOT korim_result EQUAL 0)
  # The listing runs again as a test, so its failure shows in the results.
  add_test("${korim_test_prefix}.LISTING_FAILED" "${korim_test_executable}" --gtest_list_tests)
  return()
endif()

string(REPLACE "\n" ";" korim_lines "${korim_listing}")
foreach(korim_line IN LISTS korim_lines)
  # Suite lines start in the first column: "Suite." or "Prefix/Suite.  # TypeParam = ...".
  if(korim_line MATCHES "^([^ #][^ ]*)\\.")
    set(korim_suite "${CMAKE_MATCH_1}")
    set(korim_test "${korim_test_prefix}.${korim_suite}")
    add_test("${korim_test}" "${korim_test_executable}" "--gtest_filter=${korim_suite}.*")
    # The test main answers 77 when every test that ran was skipped.
    set_tests_properties("${korim_test}" PROPERTIES
      ENVIRONMENT "${korim_test_environment}"
      SKIP_RETURN_CODE 77
      LABELS "${korim_test_prefix}"
      TIMEOUT 600)
  endif()
endforeach()
