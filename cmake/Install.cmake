include(CMakePackageConfigHelpers)

# Three install components, one Debian package each (cmake/Packaging.cmake):
# runtime, the shared library; development, what building against it
# needs (headers, the linker's unversioned name, the CMake package and the
# pkg-config file); tools, the programs (tools/CMakeLists.txt).
install(TARGETS sarvane EXPORT SarvaneTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

set(sarvane_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Sarvane)
install(EXPORT SarvaneTargets NAMESPACE Sarvane:: DESTINATION ${sarvane_cmake_dir} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/SarvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/SarvaneConfig.cmake INSTALL_DESTINATION ${sarvane_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/SarvaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/SarvaneConfig.cmake ${PROJECT_BINARY_DIR}/SarvaneConfigVersion.cmake
  DESTINATION ${sarvane_cmake_dir} COMPONENT development)

# The pkg-config file finds its prefix relative to itself, so that the
# installed tree may be moved (or installed with --prefix).
file(RELATIVE_PATH sarvane_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/sarvane.pc.in ${PROJECT_BINARY_DIR}/sarvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/sarvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
