find_package(GTest REQUIRED)
include(GoogleTest)

# add_korim_test(<name> <library>...): one test executable from the .cpp files
# of the calling folder, discovered by CTest.
function(add_korim_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} korim_test_support
    GTest::gtest GTest::gmock GTest::gtest_main korim_build_settings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    ENVIRONMENT_MODIFICATION "KORIM_TEST_DATA=set:${PROJECT_SOURCE_DIR}/tests/fixtures")
endfunction()

# Libraries are the .cpp files of one folder (not its subfolders).
function(add_korim_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder that has no sources yet still gives a linkable library.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC korim_build_settings)
endfunction()
