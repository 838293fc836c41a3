# One folder of src/ is one library target. Its sources are every .cpp in the folder except
# *_test.cpp (which form the folder's test program) and *_bench.cpp.
#
#   dz_module(<target> DEPS <libs...> [TEST_DEPS <libs...>])
#
# The test program is <target>_tests; each GoogleTest case becomes a CTest test "Suite.Case".
set(DZ_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)

# The test programs' own files compile at -Og in RelWithDebInfo builds: the code they test is
# the libraries', compiled as the app is (-O2); the tests' files are mostly fixtures and
# coroutine bodies that -O2 spends a third of their compile time on for no gain. Empty keeps
# the build type's level.
set(DZ_TEST_OPTIMIZATION "-Og" CACHE STRING
    "Optimisation of the test programs' own files in RelWithDebInfo builds (empty: -O2)")

# The test programs' temporary files (their SQLite databases and journals) go to a RAM disk when
# one with room exists, so that the tests' commits do not wait for the disk. DZ_TEST_TMPDIR
# names another directory; "none" leaves TMPDIR as it is.
set(DZ_TEST_TMPDIR "" CACHE STRING
    "Temporary directory of the test programs (empty: a RAM disk with room, if any)")
set(dz_test_tmpdir "${DZ_TEST_TMPDIR}")
if(dz_test_tmpdir STREQUAL "" AND IS_DIRECTORY /dev/shm)
  execute_process(COMMAND df -Pk /dev/shm OUTPUT_VARIABLE dz_shm RESULT_VARIABLE dz_shm_result
                  ERROR_QUIET)
  # The fourth column of df's second line is the space available, in KiB: at least 1 GiB.
  if(dz_shm_result EQUAL 0 AND dz_shm MATCHES "\n[^ ]+ +[0-9]+ +[0-9]+ +([0-9]+)"
     AND CMAKE_MATCH_1 GREATER_EQUAL 1048576)
    set(dz_test_tmpdir /dev/shm)
  endif()
endif()
if(dz_test_tmpdir STREQUAL "" OR dz_test_tmpdir STREQUAL "none")
  set(dz_test_environment)
else()
  set(dz_test_environment ENVIRONMENT_MODIFICATION "TMPDIR=set:${dz_test_tmpdir}")
endif()

# Test programs are labelled with their own name (ctest -L dz_store_tests runs one program's
# tests), and each is added to dz_test_programs, the target `make test` builds: the suite needs
# its programs, not the benchmarks. Sanitizer builds run several times slower, so their tests
# get four times the time.
if(DZ_SANITIZE)
  set(DZ_TEST_TIMEOUT_SCALE 4)
else()
  set(DZ_TEST_TIMEOUT_SCALE 1)
endif()
# Sources that walk every item of a window, foreign ones included (Qt WebEngine's view delegate
# is a QQuickItem built without run-time type information, whose dynamic type the undefined-
# behaviour sanitizer cannot read, so it reports every member call made on it): in sanitizer
# builds they are compiled on their own, without that one check. Call it in the directory that
# adds the target. Every other check, and that check everywhere else, stays.
function(dz_walks_foreign_items)
  if(DZ_SANITIZE STREQUAL "address" OR DZ_SANITIZE STREQUAL "undefined")
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
                                COMPILE_OPTIONS -fno-sanitize=vptr)
  endif()
endfunction()

function(dz_test_program target)
  set_property(GLOBAL APPEND PROPERTY DZ_TEST_PROGRAMS ${target})
endfunction()

function(dz_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_(test|bench)\\.cpp$")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)

  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${DZ_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()

  if(tests)
    add_executable(${target}_tests ${tests} ${DZ_SANITIZER_TEST_SOURCES}
                   ${PROJECT_SOURCE_DIR}/cmake/death_test_style.cpp)
    target_compile_options(${target}_tests PRIVATE ${DZ_WARNINGS})
    if(DZ_TEST_OPTIMIZATION)
      target_compile_options(${target}_tests PRIVATE
                             $<$<CONFIG:RelWithDebInfo>:${DZ_TEST_OPTIMIZATION}>)
    endif()
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} dz_testing
                          GTest::gmock GTest::gtest_main)
    math(EXPR timeout "300 * ${DZ_TEST_TIMEOUT_SCALE}")
    gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 120
                         PROPERTIES TIMEOUT ${timeout} LABELS ${target}_tests
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${dz_test_environment})
    dz_test_program(${target}_tests)
  endif()
endfunction()
