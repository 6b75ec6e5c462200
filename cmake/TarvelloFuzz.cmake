# Fuzz targets for the parsers of outside input: every fuzz/<name>.cpp defines
# LLVMFuzzerTestOneInput and has a seed corpus in fuzz/corpus/<name>/.
#
# Normally each target links with fuzz/ReplayMain.cpp, which feeds it every seed, and runs in
# ctest as fuzz_replay_<name>. With TARVELLO_FUZZ=ON (clang only) everything is instrumented for
# coverage and the targets link with libFuzzer instead (see scripts/fuzz).

option(TARVELLO_FUZZ "Build the fuzz targets as libFuzzer programs (needs clang)" OFF)

if(TARVELLO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARVELLO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The g++ build keeps the warnings fatal; clang's own extra warnings must not stop a fuzz run.
  add_compile_options(-Wno-error -Wno-unknown-warning-option)
endif()

# tarvello_fuzz_target(<name> LIBS targets...)
function(tarvello_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(target "fuzz_${name}")
  set(corpus "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
  if(TARVELLO_FUZZ)
    add_executable(${target} "${name}.cpp")
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    # One replay main for every target, compiled once.
    if(NOT TARGET tarvello_fuzz_replay)
      add_library(tarvello_fuzz_replay OBJECT "${CMAKE_CURRENT_SOURCE_DIR}/ReplayMain.cpp")
    endif()
    add_executable(${target} "${name}.cpp" $<TARGET_OBJECTS:tarvello_fuzz_replay>)
    add_test(NAME "fuzz_replay_${name}" COMMAND ${target} "${corpus}")
  endif()
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  set_property(GLOBAL APPEND PROPERTY TARVELLO_FUZZ_TARGETS ${target})
endfunction()
