# brindle_add_test(NAME source... [LIBS lib...])
# Registers one GoogleTest program with CTest. Every test links the shared
# test fixtures, the module and the host stand-in unless LIBS says otherwise.
function(brindle_add_test name)
  if(NOT BRINDLE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  else()
    target_link_libraries(${name} PRIVATE BrindleTesting InterfaceCreation Brindle
                          GTest::gtest GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
