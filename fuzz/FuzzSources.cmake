# brindle_fuzz_support(NAME)
# The code the fuzz targets, their replay drivers and the seed writer share
# (fuzz/FuzzSupport.cpp, fuzz/FuzzProject.cpp, and testing/'s generated
# projects for the round-trip target), as an object library: its
# objects go into each program, since FuzzSupport.cpp defines the
# program's CoCreateGuid.
function(brindle_fuzz_support name)
  if(TARGET ${name})
    return()
  endif()
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/fuzz/FuzzSupport.cpp
                             ${PROJECT_SOURCE_DIR}/fuzz/FuzzProject.cpp)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC BrindleHostileFiles BrindleProjectModel
                        InterfaceCreation Brindle)
endfunction()
