# One folder of src/ is one library target. Its sources are every .cpp in the folder except
# *_test.cpp (which form the folder's test program) and *_bench.cpp.
#
#   dz_module(<target> DEPS <libs...> [TEST_DEPS <libs...>])
#
# The test program is <target>_tests; each GoogleTest case becomes a CTest test "Suite.Case".
set(DZ_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)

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
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} dz_testing
                          GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 120
                         PROPERTIES TIMEOUT 300
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
