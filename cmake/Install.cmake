# Install rules and the exported CMake package.
#
#   lib/libBrindle.so.1, lib/libInterfaceCreation.so.1   (SONAME: major version)
#   include/brindle/*.h, include/interfacecreation/*.h  (public headers only)
#   bin/brindle                                          (finds ../lib at run time)
#   share/doc/InterfaceCreation/                         (docs/ with the JSON
#                                                         Schemas, README,
#                                                         LICENSE, CHANGELOG)
#   share/man/man1/brindle.1                             (not on Windows)
#   lib/cmake/InterfaceCreation/                         (find_package(InterfaceCreation))
#   lib/pkgconfig/interfacecreation.pc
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
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/interfacecreation
                  ${PROJECT_SOURCE_DIR}/host/include/brindle
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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

configure_file(${CMAKE_CURRENT_LIST_DIR}/interfacecreation.pc.in
               ${PROJECT_BINARY_DIR}/interfacecreation.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/interfacecreation.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
