# cmake -DARGS_FILE=<compiler and flags, a list> -DMAIN_FILE=<system header> -DOUTPUT=<file.pch>
#       -P BuildPrecompiledHeader.cmake
# Compiles MAIN_FILE and the headers named in the flags into OUTPUT, with the dependencies in
# OUTPUT.d. The header goes to standard output from the root folder, so that no path of this
# build is written into it (see TarvelloPrecompiledHeaders.cmake).
cmake_minimum_required(VERSION 3.25)
file(READ "${ARGS_FILE}" args)
string(STRIP "${args}" args)
list(REMOVE_ITEM args "")
execute_process(
  COMMAND ${args} -MD -MF "${OUTPUT}.d" -MT "${OUTPUT}" -o - "${MAIN_FILE}"
  WORKING_DIRECTORY /
  OUTPUT_FILE "${OUTPUT}.tmp"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "precompiling ${OUTPUT} failed (${result})")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
