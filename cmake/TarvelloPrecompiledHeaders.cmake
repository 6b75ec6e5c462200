# Precompiled headers (clang only): one for test programs (GoogleTest, GoogleMock and the
# standard library), one for libraries (the standard library) and one for Qt libraries (adds Qt
# Widgets). Each is built once and used by every target of its kind.
#
# They are built from system headers alone (the main file is the standard <vector>) and written
# to standard output, so the file holds no path of the checkout or the build: its bytes are the
# same in every clone, and ccache hits across clones for every file that uses it. CMake's own
# precompiled headers name the build folder inside the file and on the command line, which makes
# every user miss in another clone. Everything compiles with -fPIC and -pthread, as clang refuses
# a precompiled header whose position-independence or thread support differs from the file's.

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(default ON)
else()
  # GCC 12 spends about as much loading its 100-150 MB headers as it saves in parsing.
  set(default OFF)
endif()
option(TARVELLO_PRECOMPILED_HEADERS "Precompile the common system headers (clang)" ${default})
if(TARVELLO_PRECOMPILED_HEADERS AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TARVELLO_PRECOMPILED_HEADERS needs clang (CC=clang CXX=clang++)")
endif()
if(TARVELLO_PRECOMPILED_HEADERS)
  add_compile_options(-fPIC -pthread)
endif()

set(tarvello_pch_standard_headers
    algorithm array atomic chrono cmath cstdint cstring filesystem functional map memory mutex
    optional set string string_view unordered_map utility variant)
# Every header names a regular file as its main file: ccache compiles a file that reads a
# device (such as /dev/null) without its direct mode.
find_file(TARVELLO_PCH_MAIN_FILE vector PATHS ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES} NO_DEFAULT_PATH)
mark_as_advanced(TARVELLO_PCH_MAIN_FILE)
set(tarvello_pch_test_headers gmock/gmock.h gtest/gtest.h fstream thread ${tarvello_pch_standard_headers})
set(tarvello_pch_qt_headers QtCore/QObject QtCore/QString QtGui/QPainter QtGui/QPainterPath
    QtWidgets/QWidget ${tarvello_pch_standard_headers})

# tarvello_add_precompiled_header(<kind> LIBS <targets whose usage requirements it compiles with>
#                                  HEADERS <headers>)
function(tarvello_add_precompiled_header kind)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  set(dir "${CMAKE_BINARY_DIR}/pch")
  set(output "${dir}/${kind}.pch")
  # A target that is never built, only read: its compile options, definitions and include
  # folders are exactly those of a library linking the same targets.
  set(probe "tarvello_pch_${kind}_flags")
  file(CONFIGURE OUTPUT "${dir}/empty.cpp" CONTENT "")
  add_library(${probe} OBJECT EXCLUDE_FROM_ALL "${dir}/empty.cpp")
  target_link_libraries(${probe} PRIVATE ${ARG_LIBS})
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(base_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  set(includes "")
  foreach(header IN LISTS ARG_HEADERS)
    list(APPEND includes -include ${header})
  endforeach()
  set(property "$<TARGET_PROPERTY:${probe},COMPILE_OPTIONS>")
  set(definitions "$<TARGET_PROPERTY:${probe},COMPILE_DEFINITIONS>")
  # The compiler's own folders stay out, as CMake leaves them out of every compile: naming
  # /usr/include again would reorder the standard library's #include_next chain.
  list(JOIN CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES "|" implicit)
  string(REGEX REPLACE "([+.])" "\\\\\\1" implicit "${implicit}")
  set(folders "$<TARGET_PROPERTY:${probe},INCLUDE_DIRECTORIES>")
  set(folders "$<REMOVE_DUPLICATES:$<FILTER:${folders},EXCLUDE,^(${implicit})$>>")
  file(GENERATE OUTPUT "${dir}/${kind}.args" CONTENT
    "${CMAKE_CXX_COMPILER};${base_flags};${property};$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},;-D>>;\
$<$<BOOL:${folders}>:-isystem;$<JOIN:${folders},;-isystem;>>;-std=c++20;-x;c++-header;\
-Xclang;-fno-pch-timestamp;-fpch-instantiate-templates;${includes}")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DARGS_FILE=${dir}/${kind}.args" "-DMAIN_FILE=${TARVELLO_PCH_MAIN_FILE}"
            "-DOUTPUT=${output}"
            -P "${CMAKE_SOURCE_DIR}/cmake/BuildPrecompiledHeader.cmake"
    DEPENDS "${dir}/${kind}.args" "${CMAKE_SOURCE_DIR}/cmake/BuildPrecompiledHeader.cmake"
    DEPFILE "${output}.d"
    COMMENT "Precompiling the ${kind} headers"
    VERBATIM)
  add_custom_target(tarvello_pch_${kind} DEPENDS "${output}")
endfunction()

if(TARVELLO_PRECOMPILED_HEADERS)
  tarvello_add_precompiled_header(test LIBS GTest::gmock Threads::Threads HEADERS ${tarvello_pch_test_headers})
  tarvello_add_precompiled_header(library LIBS Threads::Threads HEADERS ${tarvello_pch_standard_headers})
  tarvello_add_precompiled_header(qt LIBS Qt6::Widgets Threads::Threads HEADERS ${tarvello_pch_qt_headers})
endif()

# tarvello_use_precompiled_header(<target> <kind>): every C++ file of the target includes it first.
function(tarvello_use_precompiled_header target kind)
  if(NOT TARVELLO_PRECOMPILED_HEADERS)
    return()
  endif()
  set(pch "${CMAKE_BINARY_DIR}/pch/${kind}.pch")
  add_dependencies(${target} tarvello_pch_${kind})
  target_compile_options(${target} PRIVATE "SHELL:-include-pch ${pch}")
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${pch}")
endfunction()
