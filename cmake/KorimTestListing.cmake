# korim_test_listing(<prefix> <executable> <list option> <variable>): the
# lines a test program lists its tests with, in <variable>; empty when there
# is none, after a test <prefix>.NOT_BUILT (no program) or
# <prefix>.LISTING_FAILED (the listing runs again as a test, so its failure
# shows in the results).
function(korim_test_listing prefix executable option variable)
  set(${variable} "" PARENT_SCOPE)
  if(NOT EXISTS "${executable}")
    add_test("${prefix}.NOT_BUILT" "${executable}")
    return()
  endif()
  execute_process(COMMAND "${executable}" ${option}
    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60 ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    add_test("${prefix}.LISTING_FAILED" "${executable}" ${option})
    return()
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(${variable} "${lines}" PARENT_SCOPE)
endfunction()
