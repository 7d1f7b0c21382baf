# The release's one version number is the project's (project(... VERSION)).
# The shared library's file version and soname (src/facade), the headers
# (sarvane_version.h, configured here), the tools' --version, the pkg-config
# file, the CMake package's version file and the Debian packages all take it
# from there.
set(SARVANE_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
configure_file(${PROJECT_SOURCE_DIR}/cmake/sarvane_version.h.in
               ${SARVANE_GENERATED_INCLUDE_DIR}/sarvane_version.h @ONLY)
