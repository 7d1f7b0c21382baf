include(CMakePackageConfigHelpers)

install(TARGETS sarvane EXPORT SarvaneTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(sarvane_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Sarvane)
install(EXPORT SarvaneTargets NAMESPACE Sarvane:: DESTINATION ${sarvane_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/SarvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/SarvaneConfig.cmake INSTALL_DESTINATION ${sarvane_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/SarvaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/SarvaneConfig.cmake ${PROJECT_BINARY_DIR}/SarvaneConfigVersion.cmake
  DESTINATION ${sarvane_cmake_dir})

# The pkg-config file finds its prefix relative to itself, so that the
# installed tree may be moved (or installed with --prefix).
file(RELATIVE_PATH sarvane_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/sarvane.pc.in ${PROJECT_BINARY_DIR}/sarvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/sarvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
