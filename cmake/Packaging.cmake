# Debian packages with CPack: `cpack -G DEB` in a build directory makes one
# package per install component (cmake/Install.cmake):
#   libsarvaneN     runtime      the shared library (N: its soname's version)
#   libsarvane-dev  development  headers, CMake package, pkg-config file
#   sarvane-tools   tools        sarvane-convert, sarvane-info, sarvane-query
# Their dependencies on Debian's packages come from dpkg-shlibdeps (dpkg-dev);
# the development and tools packages depend on the runtime package of the
# same version. tests/install/debian_packages.cmake checks them.
if(WIN32 OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(SARVANE_PACKAGE_CONTACT "Sarvane maintainers <sarvane@localhost>" CACHE STRING
    "Maintainer field of the Debian packages")

set(CPACK_PACKAGE_NAME sarvane)
set(CPACK_PACKAGE_VENDOR "Sarvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SARVANE_PACKAGE_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)

set(CPACK_COMPONENTS_ALL runtime development)
if(SARVANE_BUILD_TOOLS)
  list(APPEND CPACK_COMPONENTS_ALL tools)
endif()
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
# sarvane-query links the library of the runtime package, which no
# installed package provides: dpkg-shlibdeps finds it in the build tree
# (the dependency on it is the component dependency above).
get_target_property(sarvane_library_dir sarvane BINARY_DIR)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${sarvane_library_dir})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libsarvane${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# A shlibs file, so that packages built against it depend on this soname
# in this version or later.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# Each package's description: its summary line, then the longer text.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "GPS orbit interpolation library: the shared library
Positions, velocities and clock offsets of GPS satellites interpolated
from precise orbits in EF18 files, and the reception geometry of a
pseudorange, through a C++ class and a C interface.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libsarvane-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "GPS orbit interpolation library: development files
The C++ and C headers, the CMake package (find_package(Sarvane)) and
the pkg-config file (sarvane).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME sarvane-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION science)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "GPS orbit interpolation library: command-line tools
sarvane-convert (SP3 to EF18), sarvane-info (what an EF18 file holds)
and sarvane-query (positions, states and reception geometry).")

include(CPack)
