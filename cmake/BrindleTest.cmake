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
  # Under an emulator (Wine) a program's first start can take seconds.
  if(CMAKE_CROSSCOMPILING)
    set(discovery_timeout 120)
  else()
    set(discovery_timeout 5)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT ${discovery_timeout}
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

# brindle_module_folder(PREFIX)
# Adds the sources of the calling folder to the module library and registers
# each X_test.cpp there as the test program PREFIX_X_test.
function(brindle_module_folder prefix)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  target_sources(InterfaceCreation PRIVATE ${sources})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(test_source ${tests})
    get_filename_component(test_name ${test_source} NAME_WE)
    brindle_add_test(${prefix}_${test_name} ${test_source})
  endforeach()
endfunction()

# brindle_add_python_test(FILE [ENVIRONMENT NAME=value...])
# Registers one pytest file (tests/test_X.py) as the test python_X, run by
# the Python the extension is built for (Python3_EXECUTABLE). pytest keeps
# no cache and Python writes no bytecode, so the run leaves the source tree
# as it was.
function(brindle_add_python_test test_file)
  if(NOT BRINDLE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  get_filename_component(test_name ${test_file} NAME_WE)
  string(REGEX REPLACE "^test_" "" test_name ${test_name})
  add_test(NAME python_${test_name}
           COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
                   ${test_file}
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(python_${test_name} PROPERTIES
                       ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;${ARG_ENVIRONMENT}")
endfunction()
