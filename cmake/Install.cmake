# Install rules and the exported CMake package.
#
#   lib/libBrindle.so.1, lib/libInterfaceCreation.so.1   (SONAME: major version)
#   include/brindle/*.h, include/interfacecreation/*.h  (public headers only)
#   bin/brindle                                          (finds ../lib at run time)
#   share/doc/InterfaceCreation/                         (README, LICENSE, CHANGELOG and,
#                                                         as in the source tree, docs/
#                                                         with the JSON Schemas,
#                                                         examples/shapes/, abi/slots.txt,
#                                                         fuzz/README.md: the links hold)
#   share/man/man1/brindle.1                             (not on Windows)
#   lib/cmake/InterfaceCreation/                         (find_package(InterfaceCreation))
#   lib/pkgconfig/interfacecreation.pc                   (relocatable: paths from its folder)
#
# find_package(InterfaceCreation 1.0 CONFIG REQUIRED) gives the targets
# InterfaceCreation::InterfaceCreation (the module), InterfaceCreation::Host
# (the host stand-in library) and InterfaceCreation::Headers (the module's
# public headers alone); a version with another major number is refused.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BRINDLE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/InterfaceCreation)

# Installed programs and libraries find the libraries beside them.
set_target_properties(Brindle InterfaceCreation PROPERTIES
                      INSTALL_RPATH "$ORIGIN")
if(TARGET brindle)
  file(RELATIVE_PATH brindle_bin_to_lib
       ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(brindle PROPERTIES
                        INSTALL_RPATH "$ORIGIN/${brindle_bin_to_lib}")
  install(TARGETS brindle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(BRINDLE_MANUAL_PAGE)
  install(FILES ${BRINDLE_MANUAL_PAGE}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(TARGETS InterfaceCreationHeaders Brindle InterfaceCreation
        EXPORT InterfaceCreationTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The module contract and the module's public classes install into one
# folder, include/interfacecreation/; the platform's and the host's headers
# into another, include/brindle/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/contract/include/interfacecreation
                  ${PROJECT_SOURCE_DIR}/include/interfacecreation
                  ${PROJECT_SOURCE_DIR}/platform/include/brindle
                  ${PROJECT_SOURCE_DIR}/host/include/brindle
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
# The documents keep the source tree's folders, so that their relative links
# hold where they are installed too.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs
                  ${PROJECT_SOURCE_DIR}/examples
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        USE_SOURCE_PERMISSIONS)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/abi/slots.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/abi)
install(FILES ${PROJECT_SOURCE_DIR}/fuzz/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/fuzz)

install(EXPORT InterfaceCreationTargets
        NAMESPACE InterfaceCreation::
        DESTINATION ${BRINDLE_PACKAGE_DIR})
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/InterfaceCreationConfig.cmake.in
  ${PROJECT_BINARY_DIR}/InterfaceCreationConfig.cmake
  INSTALL_DESTINATION ${BRINDLE_PACKAGE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/InterfaceCreationConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/InterfaceCreationConfig.cmake
              ${PROJECT_BINARY_DIR}/InterfaceCreationConfigVersion.cmake
        DESTINATION ${BRINDLE_PACKAGE_DIR})

# The pkg-config file names the prefix by its own place (${pcfiledir}), so
# it holds for the prefix `cmake --install --prefix` chooses and when the
# installed tree is moved. Absolute install folders are written as they are.
set(BRINDLE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(BRINDLE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH brindle_pc_to_prefix /prefix/${BRINDLE_PKGCONFIG_DIR} /prefix)
  string(REGEX REPLACE "/$" "" brindle_pc_to_prefix "${brindle_pc_to_prefix}")
  set(BRINDLE_PC_PREFIX "\${pcfiledir}/${brindle_pc_to_prefix}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(BRINDLE_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(BRINDLE_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
# The module's file name, the one the host loads (its SONAME; a DLL's own
# name on Windows), is known at generation time.
if(WIN32)
  set(BRINDLE_PC_MODULE_FILE "$<TARGET_FILE_NAME:InterfaceCreation>")
else()
  set(BRINDLE_PC_MODULE_FILE "$<TARGET_SONAME_FILE_NAME:InterfaceCreation>")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/interfacecreation.pc.in
               ${PROJECT_BINARY_DIR}/interfacecreation.pc.in @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/interfacecreation.pc
     INPUT ${PROJECT_BINARY_DIR}/interfacecreation.pc.in)
install(FILES ${PROJECT_BINARY_DIR}/interfacecreation.pc
        DESTINATION ${BRINDLE_PKGCONFIG_DIR})
