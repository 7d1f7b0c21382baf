# What the install test and the Debian package test check of an installed
# tree: every carrier of the version agrees with the release's, and a
# program builds and runs against the tree, once through
# find_package(Sarvane) and once through pkg-config.
#
# Takes CONSUMER_DIR, CXX, GENERATOR, VERSION, SOVERSION and TOOLS from
# the caller (-D).

cmake_policy(VERSION 3.20)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_output what expected)
  string(STRIP "${run_output}" actual)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what} printed '${actual}', expected '${expected}'")
  endif()
endfunction()

# prefix: the installed tree; work: a scratch directory of the check's.
function(check_installed_tree prefix work)
  file(REMOVE_RECURSE ${work})
  set(installed include/sarvane.h include/sarvane_gps_time.h include/sarvane_c.h include/sarvane_clock.h include/sarvane_clock_c.h
                include/sarvane_version.h)
  if(TOOLS)
    list(APPEND installed bin/sarvane-convert bin/sarvane-info bin/sarvane-query)
  endif()
  foreach(file ${installed})
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "${file} is not in ${prefix}")
    endif()
  endforeach()

  # The library under its soname, which changes with the major version.
  file(GLOB_RECURSE sonames ${prefix}/*/libsarvane.so.${SOVERSION})
  if(NOT sonames)
    message(FATAL_ERROR "no libsarvane.so.${SOVERSION} in ${prefix}")
  endif()

  # The tools report the release version (the query tool also finds the
  # installed library beside it).
  if(TOOLS)
    foreach(tool sarvane-convert sarvane-info sarvane-query)
      run(${prefix}/bin/${tool} --version)
      expect_output("${tool} --version" "${VERSION}")
    endforeach()
  endif()

  # find_package(Sarvane VERSION EXACT) and the Sarvane::sarvane target; the
  # C consumer prints the version the library reports after checking it
  # against the header's.
  run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${work}/build -G ${GENERATOR}
      -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DSARVANE_EXPECTED_VERSION=${VERSION})
  run(${CMAKE_COMMAND} --build ${work}/build)
  run(${work}/build/consumer)
  expect_output("consumer" "consumer ok")
  run(${work}/build/consumer_c)
  expect_output("C consumer" "C consumer ok, library ${VERSION}")

  # pkg-config, where the machine has it.
  find_program(PKG_CONFIG pkg-config)
  if(PKG_CONFIG)
    file(GLOB_RECURSE pc_files ${prefix}/*/sarvane.pc)
    list(GET pc_files 0 pc_file)
    get_filename_component(pc_dir ${pc_file} DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} ${pc_dir})
    run(${PKG_CONFIG} --modversion sarvane)
    expect_output("pkg-config --modversion sarvane" "${VERSION}")
    run(${PKG_CONFIG} --cflags --libs sarvane)
    string(STRIP "${run_output}" flags)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    run(${CXX} -std=c++17 ${CONSUMER_DIR}/main.cpp ${flags} -o ${work}/consumer-pc)
    string(REGEX MATCH "-L[^ ;]+" libdir_flag "${flags}")
    string(SUBSTRING "${libdir_flag}" 2 -1 libdir)
    set(ENV{LD_LIBRARY_PATH} ${libdir})
    run(${work}/consumer-pc)
    unset(ENV{LD_LIBRARY_PATH})
  endif()
endfunction()
