# ornu_layer(name [below...]): the static library ornu_<name> from every
# .cpp/.c in the folder, linked with the libraries of the layers below it
# (and nothing above: scripts/check-layers.py fails the test run on an
# upward call).
function(ornu_layer name)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(ornu_${name} STATIC ${_src})
  target_include_directories(ornu_${name} PUBLIC ${CMAKE_SOURCE_DIR} ${NIFTI_INCLUDE_DIR} ${GIFTI_INCLUDE_DIR})
  target_compile_definitions(ornu_${name} PRIVATE ORNU_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
  target_link_libraries(ornu_${name} PUBLIC ${ARGN})
endfunction()

# ornu_tests(name lib...): one GoogleTest program from tests/*.cpp of the
# current folder, linked with the given libraries.
function(ornu_tests name)
  if(NOT ORNU_TESTS)
    return()
  endif()
  file(GLOB _tsrc CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT _tsrc)
    return()
  endif()
  add_executable(${name}_tests ${_tsrc})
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
