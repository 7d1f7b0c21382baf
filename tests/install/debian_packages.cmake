# Makes the Debian packages of the build with cpack, reads their control
# data and file lists (dpkg -I, dpkg -c), unpacks them with dpkg -x into a
# scratch root (never into the machine) and checks the unpacked tree as an
# installed one (installed_tree.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/installed_tree.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
run(${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/packages)

set(runtime libsarvane${SOVERSION})
# One package per entry, its fields separated by '|': the name; a regular
# expression that its Depends field must match; the paths it must hold;
# the paths it must not hold (those of the other packages), with all below
# them. LIBDIR is the install's library directory under the prefix.
set(lib usr/${LIBDIR})
set(packages
  "${runtime}|libc6 .*libstdc\\+\\+6|${lib}/libsarvane.so.${SOVERSION} ${lib}/libsarvane.so.${VERSION}|usr/include usr/bin ${lib}/libsarvane.so$"
  "libsarvane-dev|^${runtime} \\(= ${VERSION}\\)$|usr/include/sarvane.h usr/include/sarvane_gps_time.h usr/include/sarvane_c.h usr/include/sarvane_clock.h usr/include/sarvane_clock_c.h usr/include/sarvane_version.h ${lib}/libsarvane.so ${lib}/cmake/Sarvane/SarvaneConfig.cmake ${lib}/cmake/Sarvane/SarvaneConfigVersion.cmake ${lib}/cmake/Sarvane/SarvaneTargets.cmake ${lib}/pkgconfig/sarvane.pc|${lib}/libsarvane.so.${VERSION} usr/bin")
if(TOOLS)
  list(APPEND packages
    "sarvane-tools|^${runtime} \\(= ${VERSION}\\), .*libc6 .*libstdc\\+\\+6|usr/bin/sarvane-convert usr/bin/sarvane-info usr/bin/sarvane-query|usr/include ${lib}")
endif()

set(root ${WORK_DIR}/root)
foreach(entry IN LISTS packages)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 depends)
  list(GET fields 2 present)
  list(GET fields 3 absent)
  file(GLOB deb ${WORK_DIR}/packages/${name}_${VERSION}_*.deb)
  if(NOT deb)
    message(FATAL_ERROR "cpack made no package ${name} of version ${VERSION}")
  endif()

  run(dpkg-deb --field ${deb} Package Version Depends)
  if(NOT run_output MATCHES "Package: ${name}\nVersion: ${VERSION}\nDepends: ([^\n]*)")
    message(FATAL_ERROR "${name}: control fields:\n${run_output}")
  endif()
  set(actual_depends "${CMAKE_MATCH_1}")
  if(NOT actual_depends MATCHES "${depends}")
    message(FATAL_ERROR "${name}: Depends '${actual_depends}' does not match '${depends}'")
  endif()

  # The file list, as paths without the leading "./" and trailing "/".
  run(dpkg-deb --contents ${deb})
  string(REGEX REPLACE "[^\n]* \\./([^ \n]*[^/ \n])/?( -> [^\n]*)?\n" "\\1;" contents "${run_output}")
  separate_arguments(present)
  separate_arguments(absent)
  foreach(path IN LISTS present)
    if(NOT path IN_LIST contents)
      message(FATAL_ERROR "${name} lacks ${path}; it holds: ${contents}")
    endif()
  endforeach()
  foreach(pattern IN LISTS absent)
    foreach(path IN LISTS contents)
      if(path MATCHES "^${pattern}")
        message(FATAL_ERROR "${name} holds ${path}, which belongs in another package")
      endif()
    endforeach()
  endforeach()

  run(dpkg-deb -x ${deb} ${root})
endforeach()

check_installed_tree(${root}/usr ${WORK_DIR}/check)
