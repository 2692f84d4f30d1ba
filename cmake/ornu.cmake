# ornu_layer(name [below...]): the static library ornu_<name> from every
# .cpp/.c in the folder and its part folders (any depth), linked with the
# given libraries.  Folders that hold no library code are left out: tests,
# benchmarks, fuzzers and helper programs.
# (Nothing above the layer: scripts/check-layers.py fails the test run on an
# upward call.)
function(ornu_layer name)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  set(_src "")
  foreach(f IN LISTS _all)
    file(RELATIVE_PATH _rel ${CMAKE_CURRENT_SOURCE_DIR} ${f})
    if(NOT _rel MATCHES "(^|/)(tests|bench|fuzz|driver)/")
      list(APPEND _src ${f})
    endif()
  endforeach()
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(ornu_${name} STATIC ${_src})
  target_include_directories(ornu_${name} PUBLIC ${CMAKE_SOURCE_DIR} ${NIFTI_INCLUDE_DIR} ${GIFTI_INCLUDE_DIR})
  # Privately: a layer sees only the layers it names itself (a static
  # library still passes them on to the programs that link it).
  target_link_libraries(ornu_${name} PRIVATE ${ARGN})
endfunction()

# GCC 12 at -O3 takes the std::function members of the tests' case tables
# for maybe-uninitialized; there they stay warnings.
function(ornu_test_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
  endif()
endfunction()

# ornu_tests(name lib...): one GoogleTest program from tests/*.cpp of the
# current folder, linked with the given libraries.
function(ornu_tests name)
  ornu_tests_in(${name} ${CMAKE_CURRENT_SOURCE_DIR}/tests ${ARGN})
endfunction()

# ornu_part_tests(layer lib...): one GoogleTest program per part folder of
# the layer that has a tests/ folder of its own (<layer>_<part>_tests).
function(ornu_part_tests layer)
  file(GLOB _parts LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(p IN LISTS _parts)
    if(IS_DIRECTORY ${p}/tests)
      get_filename_component(_part ${p} NAME)
      if(NOT _part STREQUAL "tests")
        ornu_tests_in(${layer}_${_part} ${p}/tests ${ARGN})
      endif()
    endif()
  endforeach()
endfunction()

# ornu_tests_in(name dir lib...): one GoogleTest program from dir/*.cpp.
function(ornu_tests_in name dir)
  if(NOT ORNU_TESTS)
    return()
  endif()
  file(GLOB _tsrc CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _tsrc)
    return()
  endif()
  add_executable(${name}_tests ${_tsrc})
  ornu_test_warnings(${name}_tests)
  target_link_libraries(${name}_tests PRIVATE ${ARGN} ornu_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
    ORNU_PYTHON="${ORNU_PYTHON}"
    ORNU_SOURCE_ROOT="${CMAKE_SOURCE_DIR}"
    ORNU_BINARY_ROOT="${CMAKE_BINARY_DIR}")
  # Unit tests run with leak detection: what a test or a routine allocates
  # must be freed (the end-to-end tests keep the options scripts/test.sh sets).
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ORNU_BINARY_ROOT=${CMAKE_BINARY_DIR}"
    ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=1:abort_on_error=0")
endfunction()

# ornu_gui_tests(name dir lib... [EACH_SUITE]): one GoogleTest program of GUI
# tests from dir/*.cpp (label "gui"; run them alone with `ctest -L gui`).
# Each ctest entry starts its own private X server (the harness starts one
# per process), so entries run side by side.  Leak detection stays on, with
# the narrow suppressions of tests/support/gui/leaks.supp for the toolkit and
# GL driver.
#
# Without EACH_SUITE the program is one entry, gui_<name>, whose tests share
# one process and one server.  With it, every test suite that the files
# declare (TEST, TEST_F, TEST_P) is an entry of its own, gui_<name>.<Suite>:
# a suite's tests still run together, in order, in one process, but suites
# run in parallel.  gui_<name> then runs whatever those entries leave out (a
# test declared another way), so no test is dropped.  The suites are read
# from the sources when CMake runs: `ctest -N` lists the entries before
# anything is built.
function(ornu_gui_tests name dir)
  if(NOT ORNU_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 _gui "EACH_SUITE" "" "")
  file(GLOB _tsrc CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _tsrc)
    return()
  endif()
  add_executable(${name}_gui_tests ${_tsrc})
  ornu_test_warnings(${name}_gui_tests)
  target_link_libraries(${name}_gui_tests PRIVATE ${_gui_UNPARSED_ARGUMENTS} ornu_gui_test_support GTest::gtest
                        GTest::gtest_main)
  target_compile_definitions(${name}_gui_tests PRIVATE
    ORNU_PYTHON="${ORNU_PYTHON}"
    ORNU_SOURCE_ROOT="${CMAKE_SOURCE_DIR}"
    ORNU_BINARY_ROOT="${CMAKE_BINARY_DIR}")
  set(_entries gui_${name})
  set(_others "")
  if(_gui_EACH_SUITE)
    set(_suites "")
    set(_ws "[ \t\r\n]*")
    foreach(f IN LISTS _tsrc)
      file(READ ${f} _text)
      string(REGEX MATCHALL "(^|[^A-Za-z0-9_])TEST(_F|_P)?${_ws}\\(${_ws}[A-Za-z_][A-Za-z0-9_]*${_ws}," _decls "${_text}")
      foreach(d IN LISTS _decls)
        string(REGEX REPLACE "^.?TEST(_F|_P)?${_ws}\\(${_ws}([A-Za-z0-9_]+).*$" "\\2" _suite "${d}")
        list(APPEND _suites ${_suite})
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES _suites)
    foreach(_suite IN LISTS _suites)
      # A parameterised suite's tests carry the instantiation's prefix.
      add_test(NAME gui_${name}.${_suite} COMMAND ${name}_gui_tests "--gtest_filter=${_suite}.*:*/${_suite}.*")
      list(APPEND _entries gui_${name}.${_suite})
      list(APPEND _others "${_suite}.*:*/${_suite}.*")
    endforeach()
  endif()
  if(_others)
    list(JOIN _others ":" _others)
    add_test(NAME gui_${name} COMMAND ${name}_gui_tests "--gtest_filter=-${_others}")
  else()
    add_test(NAME gui_${name} COMMAND ${name}_gui_tests)
  endif()
  # No entry takes a minute in either build on an idle machine: ten minutes
  # leave room for a loaded one.
  set_tests_properties(${_entries} PROPERTIES LABELS gui
    ENVIRONMENT "ORNU_BINARY_ROOT=${CMAKE_BINARY_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/gui/leaks.supp"
    ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=1:abort_on_error=0"
    TIMEOUT 600)
endfunction()
