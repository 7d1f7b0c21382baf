# A Windows cross build with the tools off still builds sarvane-query, whose
# answers are compared with the Linux build's, and the tool libraries that
# the end-to-end tests convert their data with. The converter and the info
# tool are not built as programs.
find_package(ZLIB REQUIRED)

# CLI11 is header-only and the same for every target: a copy of the host's
# headers, so that the cross compiler's include path never reaches into the
# host's /usr/include.
find_path(SARVANE_HOST_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT SARVANE_HOST_CLI11_INCLUDE)
  message(FATAL_ERROR "CLI11 headers not found (Debian package libcli11-dev)")
endif()
file(COPY ${SARVANE_HOST_CLI11_INCLUDE}/CLI DESTINATION ${PROJECT_BINARY_DIR}/cli11/include)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${PROJECT_BINARY_DIR}/cli11/include)

add_subdirectory(tools/common)
add_subdirectory(tools/convert EXCLUDE_FROM_ALL)
# The query tool finds reasons with the inspector's library.
add_subdirectory(tools/info EXCLUDE_FROM_ALL)
add_subdirectory(tools/query)
add_subdirectory(tools/accuracy EXCLUDE_FROM_ALL)
