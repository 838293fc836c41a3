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
# get more time: four times under the address checker, eight under the thread checker, which
# slows the heaviest tests far more (the long-history balance tests, 8 s in a plain build, took
# about 17 minutes of their 20 under it with the suite running at 8 jobs).
if(DZ_SANITIZE STREQUAL "thread")
  set(DZ_TEST_TIMEOUT_SCALE 8)
elseif(DZ_SANITIZE)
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

# Address- and thread-sanitizer builds build the checkers' suppressions for code that is not ours
# (and their options) into each test program, and into the app, which the window tests start:
# cmake/lsan_suppressions.cpp or cmake/tsan_suppressions.cpp. A program that links Qt WebEngine
# gets cmake/lsan_suppressions_webengine.cpp or cmake/tsan_suppressions_webengine.cpp in their
# place, which add those for Chromium: a suppression names a library or a function wherever it
# runs, so one made for Chromium would hide reports of our own code in a program that never
# loads it. dz_sanitizer_suppressions(<program>) asks for them; dz_add_sanitizer_suppressions(),
# called once every target is made (what a program links is known only then), adds them.
function(dz_sanitizer_suppressions program)
  set_property(GLOBAL APPEND PROPERTY DZ_SANITIZER_PROGRAMS ${program})
endfunction()

# Sets <result> to TRUE when <target> links Qt WebEngine, itself or through the libraries it
# links (a static library's private ones too: they end up in the program).
function(dz_links_webengine target result)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending item)
    if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(item "${CMAKE_MATCH_1}")
    endif()
    if(item MATCHES "^Qt6?::WebEngine")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    # Our own targets lead on; imported ones (Qt's, the system's) other than Qt WebEngine's, and
    # anything that is not a target (a flag, a generator expression), do not.
    if(NOT TARGET "${item}" OR "${item}" IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    get_target_property(imported "${item}" IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type "${item}" TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links "${item}" LINK_LIBRARIES)
      if(links)
        list(APPEND pending ${links})
      endif()
    endif()
    get_target_property(links "${item}" INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

function(dz_add_sanitizer_suppressions)
  if(DZ_SANITIZE STREQUAL "address")
    set(checker lsan)
  elseif(DZ_SANITIZE STREQUAL "thread")
    set(checker tsan)
  else()
    return()
  endif()
  get_property(programs GLOBAL PROPERTY DZ_SANITIZER_PROGRAMS)
  set(web_programs)
  foreach(program IN LISTS programs)
    dz_links_webengine(${program} web)
    if(web)
      target_sources(${program} PRIVATE
                     ${PROJECT_SOURCE_DIR}/cmake/${checker}_suppressions_webengine.cpp)
      list(APPEND web_programs ${program})
    else()
      target_sources(${program} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/${checker}_suppressions.cpp)
    endif()
  endforeach()
  list(JOIN web_programs " " web_programs)
  message(STATUS "Suppressions for Qt WebEngine (${checker}) only in: ${web_programs}")
endfunction()

# Qt's QML compiler and its type registration write C++ into the build folder. A unity batch
# includes such a file by its absolute path, which differs from one build folder to the next, so
# that the batch's object could never be shared between two build folders through the compiler
# cache. These files are compiled instead through batches of their own (as large as the unity
# build's), written into the build folder, that include them by paths relative to themselves;
# the QML cache's loader, alone in its library, is compiled on its own. Called, deferred, for
# every target of dz_module in unity builds.
function(dz_batch_generated_sources target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(generated)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.cpp$" AND IS_ABSOLUTE "${source}")
      cmake_path(IS_PREFIX binary_dir "${source}" NORMALIZE in_build_folder)
      if(in_build_folder)
        list(APPEND generated "${source}")
      endif()
    endif()
  endforeach()
  if(TARGET ${target}_qmlcache)
    set_target_properties(${target}_qmlcache PROPERTIES UNITY_BUILD OFF)
  endif()
  if(NOT generated)
    return()
  endif()
  # Compiled only through the batches.
  set_source_files_properties(${generated} PROPERTIES HEADER_FILE_ONLY ON)
  set(batch 0)
  set(count 0)
  set(content)
  list(LENGTH generated remaining)
  foreach(source IN LISTS generated)
    file(RELATIVE_PATH relative "${binary_dir}" "${source}")
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR remaining "${remaining} - 1")
    if(count EQUAL DZ_UNITY_BATCH_SIZE OR remaining EQUAL 0)
      set(batch_file "${binary_dir}/${target}_generated_${batch}.cpp")
      file(GENERATE OUTPUT "${batch_file}" CONTENT "${content}")
      set_source_files_properties("${batch_file}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
                                  GENERATED ON)
      target_sources(${target} PRIVATE "${batch_file}")
      math(EXPR batch "${batch} + 1")
      set(count 0)
      set(content)
    endif()
  endforeach()
endfunction()

function(dz_module target)
  # TEST_COST: ctest's cost of each of the module's tests, for a program whose tests are the
  # suite's longest: without the timings of an earlier run (a fresh clone), ctest starts tests
  # in the order of their cost, so these start first instead of trailing at the end of the run.
  # SLOW_TESTS: a gtest filter of the module's tests whose work takes minutes of another process
  # (a web page's own), which a loaded machine stretches past the usual time: they get four
  # times the time of the others, the suite's longest cost, and their waits the same.
  cmake_parse_arguments(ARG "" "TEST_COST;SLOW_TESTS" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_(test|bench)\\.cpp$")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)

  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${DZ_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    if(DZ_QMLCACHEGEN)
      set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_EXECUTABLE ${DZ_QMLCACHEGEN})
    endif()
    if(CMAKE_UNITY_BUILD)
      cmake_language(EVAL CODE "cmake_language(DEFER CALL dz_batch_generated_sources [[${target}]])")
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()

  if(tests)
    add_executable(${target}_tests ${tests} ${PROJECT_SOURCE_DIR}/cmake/death_test_style.cpp)
    dz_sanitizer_suppressions(${target}_tests)
    target_compile_options(${target}_tests PRIVATE ${DZ_WARNINGS})
    if(DZ_TEST_OPTIMIZATION)
      target_compile_options(${target}_tests PRIVATE
                             $<$<CONFIG:RelWithDebInfo>:${DZ_TEST_OPTIMIZATION}>)
    endif()
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} dz_testing
                          GTest::gmock GTest::gtest_main)
    math(EXPR timeout "300 * ${DZ_TEST_TIMEOUT_SCALE}")
    set(cost)
    if(ARG_TEST_COST)
      set(cost COST ${ARG_TEST_COST})
    endif()
    set(others)
    if(ARG_SLOW_TESTS)
      math(EXPR slow_timeout "${timeout} * 4")
      gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 120 TEST_FILTER "${ARG_SLOW_TESTS}"
                           PROPERTIES TIMEOUT ${slow_timeout} LABELS ${target}_tests COST 1000
                           ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${dz_test_environment})
      set(others TEST_FILTER "-${ARG_SLOW_TESTS}")
    endif()
    gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 120 ${others}
                         PROPERTIES TIMEOUT ${timeout} LABELS ${target}_tests ${cost}
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${dz_test_environment})
    dz_test_program(${target}_tests)
  endif()
endfunction()
