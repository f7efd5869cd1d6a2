# One static library per module. Sources are every .cpp under the module's folder.
option(VAZADAR_WERROR "Treat warnings as errors" ON)

# Queue checks (VAZADAR_DCHECK_ON) are on in debug builds and in builds with tests.
if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR VAZADAR_BUILD_TESTS)
  set(vazadar_dchecks_default ON)
else()
  set(vazadar_dchecks_default OFF)
endif()
option(VAZADAR_DCHECKS "Check that queue-bound methods run on their queue" ${vazadar_dchecks_default})

function(vazadar_compile_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VAZADAR_DCHECKS)
    target_compile_definitions(${target} PRIVATE VAZADAR_DCHECKS=1)
  endif()
  if(VAZADAR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # At -O3 GCC 12 reports false -Wrestrict warnings inside std::string's operator+ and
    # false -Wmaybe-uninitialized ones on std::optional; there they stay warnings.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE
        $<$<CONFIG:Release>:-Wno-error=restrict -Wno-error=maybe-uninitialized>)
    endif()
  endif()
  if(VAZADAR_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=${VAZADAR_SANITIZE} -fno-omit-frame-pointer)
    # GCC 12 reports false maybe-uninitialized warnings under the sanitizers, and -Wtsan on
    # the fences inside Boost.Asio.
    target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
    if(VAZADAR_SANITIZE MATCHES "thread")
      target_compile_options(${target} PRIVATE -Wno-tsan)
    endif()
    target_link_options(${target} PUBLIC -fsanitize=${VAZADAR_SANITIZE})
  endif()
endfunction()

function(vazadar_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # A module's tool programs (Tools/main.cpp) are built on their own.
  list(FILTER sources EXCLUDE REGEX "/Tools/main\\.cpp$")
  if(NOT sources)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_placeholder.cpp)
    file(WRITE ${placeholder} "namespace vazadar {}\n")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  # One include root: includes name their module ("VazadarPlatform/Tasks/SerialQueue.hpp").
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  vazadar_compile_options(${name})
endfunction()

# The checkout's and the helper programs' paths go into one small object per test program
# (tests/support/BuildLocations.cpp, in <target>Locations; add a program's path there), so
# every other file compiles to the same command in any clone and ccache serves it across clones.
function(vazadar_test_locations target)
  add_library(${target}Locations OBJECT ${PROJECT_SOURCE_DIR}/tests/support/BuildLocations.cpp)
  target_include_directories(${target}Locations PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target}Locations PRIVATE
    VAZADAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VAZADAR_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  vazadar_compile_options(${target}Locations)
  target_link_libraries(${target} PRIVATE ${target}Locations)
endfunction()

# One GoogleTest binary per module: every .cpp under tests/<Module>/, except the helper
# programs under tests/<Module>/programs/, which are built on their own.
function(vazadar_module_tests module)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/programs/")
  if(NOT sources)
    return()
  endif()
  set(target ${module}Tests)
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${module} ${ARG_DEPS} VazadarTestSupport GTest::gtest GTest::gmock GTest::gtest_main)
  vazadar_compile_options(${target})
  vazadar_test_locations(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# One Google Benchmark program per source file under bench/<Module>/.
function(vazadar_module_bench module)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp)
  foreach(src IN LISTS sources)
    get_filename_component(stem ${src} NAME_WE)
    set(target bench_${stem})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${module} VazadarTestSupport benchmark::benchmark benchmark::benchmark_main)
    vazadar_compile_options(${target})
  endforeach()
endfunction()
