# One static library per folder of src/, one test program per folder of tests/.

# tarvello_library(<folder under src> [DEPS targets...] [QT] [EXCLUDE files...])
# Builds every .cpp directly in the folder into tarvello_<folder with / as _>.
function(tarvello_library folder)
  cmake_parse_arguments(ARG "QT" "" "DEPS;EXCLUDE" ${ARGN})
  string(REPLACE "/" "_" name "tarvello_${folder}")
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  set_property(GLOBAL APPEND PROPERTY TARVELLO_LIBRARIES ${name})
endfunction()

# tarvello_tests(<folder under tests> [LIBS targets...])
# Builds every .cpp of the folder into one GoogleTest program, linked to the folder's library.
function(tarvello_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  string(REPLACE "/" "_" base "tarvello_${folder}")
  set(name "${base}_tests")
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set(libs ${ARG_LIBS})
  if(TARGET ${base})
    list(APPEND libs ${base})
  endif()
  target_link_libraries(${name} PRIVATE ${libs} tarvello_testsupport GTest::gmock_main)
  target_compile_definitions(${name} PRIVATE
    TARVELLO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TARVELLO_BUILD_DIR="${CMAKE_BINARY_DIR}"
    TARVELLO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Adds every direct subfolder of `dir` that has a CMakeLists.txt, at any depth.
function(tarvello_add_subfolders dir)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${dir}/*/CMakeLists.txt")
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(sub "${list_file}" DIRECTORY)
    add_subdirectory("${sub}")
  endforeach()
endfunction()

include(GoogleTest)
