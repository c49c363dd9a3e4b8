# Run by CTest (see bench/CMakeLists.txt): a smoke run of each benchmark of
# korim_bench, once and as short as it can be, as a CTest entry of its own,
# bench.smoke.<benchmark>. Expects korim_bench_executable.
include(${CMAKE_CURRENT_LIST_DIR}/KorimTestListing.cmake)
korim_test_listing(bench.smoke "${korim_bench_executable}" --benchmark_list_tests korim_names)
foreach(korim_name IN LISTS korim_names)
  if(korim_name STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "([][.^$*+?(){}|\\])" "\\\\\\1" korim_pattern "${korim_name}")
  add_test("bench.smoke.${korim_name}" "${korim_bench_executable}"
    "--benchmark_filter=^${korim_pattern}$" --benchmark_min_time=0
    --benchmark_counters_tabular=true)
  # Google Benchmark ends with status 0 after a benchmark's error, and when
  # its filter matches nothing: its line of either fails the test.
  # KORIM_BENCH_SMOKE: a benchmark over many real jobs makes only a few. The
  # benchmarks that time korim's batch runs wait on it for a minute or so
  # each: they start first, side by side.
  set_tests_properties("bench.smoke.${korim_name}" PROPERTIES
    FAIL_REGULAR_EXPRESSION "ERROR OCCURRED;Failed to match any benchmarks"
    TIMEOUT 900 LABELS bench ENVIRONMENT KORIM_BENCH_SMOKE=1 COST 1000)
endforeach()
