# add_unit_tests(NAME LABEL label SOURCES ... LIBS ...)
# One GoogleTest executable whose tests CTest discovers one by one and tags with its label: the
# name of the layer folder it tests (host, terminal, real_mode, base, screen, names, lines,
# pager, desktop, launcher) or a kind of test (e2e, bench, pictures), so that `ctest -L lines`
# runs the tests of pager/lines/ (CONTRIBUTING.md lists them all).
function(add_unit_tests name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 120 DISCOVERY_TIMEOUT 60)
endfunction()
