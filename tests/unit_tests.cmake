# One test program per layer from every *_test.cc in the folder.
function(korvalin_unit_tests layer)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  if(NOT sources)
    return()
  endif()
  add_executable(${layer}_tests ${sources})
  target_link_libraries(${layer}_tests PRIVATE korvalin_${layer} ${ARGN} korvalin_test_support GTest::gtest GTest::gtest_main)
  target_include_directories(${layer}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Fixture trees are found from the test folder itself, not from __FILE__, which a compiler
  # cache may leave relative to the build directory.
  target_compile_definitions(${layer}_tests PRIVATE KORVALIN_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${layer}_tests WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
