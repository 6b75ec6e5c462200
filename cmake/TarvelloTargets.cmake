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
    tarvello_unity_sources(${name} sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
    if("Qt6::Widgets" IN_LIST ARG_DEPS)
      tarvello_use_precompiled_header(${name} qt)
    else()
      tarvello_use_precompiled_header(${name} library)
    endif()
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

# tarvello_tests(<folder under tests> [LIBS targets...] [RESOURCE_LOCK names...] [LABELS names...]
#                [THREAD_SUITES suites...])
# Builds every .cpp of the folder into one GoogleTest program, linked to the folder's library.
# Each suite of the program is one ctest entry (see tarvello_register_suites). THREAD_SUITES run
# real threads against each other: their entries also carry the label `threads`, and the program
# belongs to `tarvello_thread_tests`, which `scripts/test --tsan` builds under ThreadSanitizer.
# SUITE_LABELS <regex>=<label>... labels the suites whose names match beyond the folder's
# LABELS; the suites matching UNLOCKED_SUITES <regex> take none of its RESOURCE_LOCK names.
function(tarvello_tests folder)
  cmake_parse_arguments(ARG "" "UNLOCKED_SUITES" "LIBS;RESOURCE_LOCK;LABELS;THREAD_SUITES;SUITE_LABELS"
                        ${ARGN})
  string(REPLACE "/" "_" base "tarvello_${folder}")
  set(name "${base}_tests")
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  if(ARG_THREAD_SUITES AND TARVELLO_SANITIZE_THREADS)
    # The ThreadSanitizer build runs only the thread suites: their files make the program.
    tarvello_thread_files(sources sources "${ARG_THREAD_SUITES}")
  endif()
  tarvello_unity_sources(${name} sources)
  add_executable(${name} ${sources})
  set(libs ${ARG_LIBS})
  if(TARGET ${base})
    list(APPEND libs ${base})
  endif()
  target_link_libraries(${name} PRIVATE ${libs} tarvello_testsupport GTest::gmock_main)
  tarvello_use_precompiled_header(${name} test)
  tarvello_register_suites(${name} "${folder}" RESOURCE_LOCK ${ARG_RESOURCE_LOCK}
                           LABELS ${ARG_LABELS} THREAD_SUITES ${ARG_THREAD_SUITES}
                           SUITE_LABELS ${ARG_SUITE_LABELS} UNLOCKED_SUITES "${ARG_UNLOCKED_SUITES}")
  if(ARG_THREAD_SUITES)
    if(NOT TARGET tarvello_thread_tests)
      add_custom_target(tarvello_thread_tests)
    endif()
    add_dependencies(tarvello_thread_tests ${name})
  endif()
endfunction()

# tarvello_thread_files(<result> <sources variable> <suites>): the files of a test folder that
# define one of the suites, and those that define none (the folder's helpers).
function(tarvello_thread_files result sources_var suites)
  set(files "")
  foreach(source IN LISTS ${sources_var})
    file(STRINGS "${source}" tests REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?\\(")
    string(REGEX MATCHALL "TEST(_F|_P)?\\([ \t]*[A-Za-z0-9_]+" defined "${tests}")
    list(TRANSFORM defined REPLACE "^.*\\([ \t]*" "")
    set(wanted TRUE)
    if(defined)
      set(wanted FALSE)
      foreach(suite IN LISTS defined)
        if(suite IN_LIST suites)
          set(wanted TRUE)
        endif()
      endforeach()
    endif()
    if(wanted)
      list(APPEND files "${source}")
    endif()
  endforeach()
  set(${result} "${files}" PARENT_SCOPE)
endfunction()

# ---- What a test sees of the machine ----
# Every entry runs with a home of its own, made fresh at its start (test-home/<folder>/<suite>,
# by TarvelloFreshHome.sh), with the user's folders, the machine's configuration folders, the
# session bus and the display taken away and with the fonts of tests/fonts.conf alone, so that a
# user's mimeapps.list, recently-used.xbel, ~/Applications, icons or fonts, a desktop's bus, an
# earlier run or an entry running beside it never join a test. The machine's data folders
# (/usr/share: the MIME database, icon themes) stay; a test that needs desktop entries brings its
# own (support/FixtureDesktopEntries.h). See docs/test-environment.md.
set(tarvello_test_home "${CMAKE_BINARY_DIR}/test-home")
set(tarvello_fresh_home "${CMAKE_SOURCE_DIR}/cmake/TarvelloFreshHome.sh")
set(tarvello_test_environment
    "QT_QPA_PLATFORM=offscreen"
    "FONTCONFIG_FILE=${CMAKE_SOURCE_DIR}/tests/fonts.conf")
set(tarvello_test_environment_removed
    "DBUS_SESSION_BUS_ADDRESS=unset:" "DISPLAY=unset:" "WAYLAND_DISPLAY=unset:")
# ---- end of what a test sees ----

# ---- One ctest entry per GoogleTest suite ----
# A process per test case spends most of its time starting (Qt, ICU, OpenSSL, sanitizers); a
# process per suite keeps ctest's names meaningful (`<folder>:<Suite>`, so `ctest -R Suite`
# works) while the output of a failing entry still names the failing case. The suites are
# listed right after linking; ctest reads that list through the directory's include file.
# RESOURCE_LOCK names keep the program's suites from running beside others holding the same lock.
function(tarvello_register_suites target folder)
  cmake_parse_arguments(ARG "" "UNLOCKED_SUITES" "RESOURCE_LOCK;LABELS;THREAD_SUITES;SUITE_LABELS"
                        ${ARGN})
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DTEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            "-DSUITES_FILE=${suites_file}" -P "${CMAKE_SOURCE_DIR}/cmake/TarvelloTestSuites.cmake"
    VERBATIM)
  set(properties "WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]")
  string(APPEND properties " ENVIRONMENT [==[${tarvello_test_environment}]==]")
  string(APPEND properties " ENVIRONMENT_MODIFICATION [==[${tarvello_test_environment_removed}]==]")
  string(APPEND properties " TIMEOUT 600")
  set(lock_all "")
  set(label_all "")
  if(ARG_LABELS)
    set(label_all "  set_tests_properties(\"${folder}:*\" PROPERTIES LABELS [==[${ARG_LABELS}]==])\n")
  endif()
  # ctest's scripts cannot append to a property: each entry's labels are given whole.
  set(suite_labels "")
  foreach(entry IN LISTS ARG_SUITE_LABELS)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 labelled)
    list(GET pair 1 label)
    string(APPEND suite_labels "  if(suite MATCHES [==[${labelled}]==])\n    list(APPEND labels ${label})\n  endif()\n")
  endforeach()
  # An entry's lock cannot be taken back once set: an unlocked suite never gets it.
  set(locked "")
  if(ARG_RESOURCE_LOCK)
    set(lock "set_tests_properties(\"${folder}:\${suite}\" PROPERTIES RESOURCE_LOCK [==[${ARG_RESOURCE_LOCK}]==])")
    if(ARG_UNLOCKED_SUITES)
      set(locked "  if(NOT suite MATCHES [==[${ARG_UNLOCKED_SUITES}]==])\n    ${lock}\n  endif()\n")
    else()
      set(locked "  ${lock}\n")
    endif()
    set(lock_all "  set_tests_properties(\"${folder}:*\" PROPERTIES RESOURCE_LOCK [==[${ARG_RESOURCE_LOCK}]==])\n")
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT "\
set(tarvello_suites \"\")
set(tarvello_thread_suites \"${ARG_THREAD_SUITES}\")
unset(tarvello_suites_unlisted)
if(EXISTS \"${suites_file}\")
  include(\"${suites_file}\")
else()
  set(tarvello_suites_unlisted TRUE)
endif()
foreach(suite IN LISTS tarvello_suites)
  add_test(\"${folder}:\${suite}\" \"${tarvello_fresh_home}\" \"${tarvello_test_home}/${folder}/\${suite}\"
           \"$<TARGET_FILE:${target}>\" \"--gtest_filter=\${suite}.*\")
  set_tests_properties(\"${folder}:\${suite}\" PROPERTIES ${properties})
  set(labels ${ARG_LABELS})
  list(FIND tarvello_thread_suites \"\${suite}\" thread_suite)
  if(NOT thread_suite EQUAL -1)
    list(APPEND labels threads)
  endif()
${suite_labels}  if(labels)
    set_tests_properties(\"${folder}:\${suite}\" PROPERTIES LABELS \"\${labels}\")
  endif()
${locked}endforeach()
if(tarvello_suites_unlisted)
  add_test(\"${folder}:*\" \"${tarvello_fresh_home}\" \"${tarvello_test_home}/${folder}/all\"
           \"$<TARGET_FILE:${target}>\")
  set_tests_properties(\"${folder}:*\" PROPERTIES ${properties})
${lock_all}${label_all}endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
# ---- end of ctest entries ----

# Adds every direct subfolder of `dir` that has a CMakeLists.txt, at any depth.
function(tarvello_add_subfolders dir)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${dir}/*/CMakeLists.txt")
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(sub "${list_file}" DIRECTORY)
    add_subdirectory("${sub}")
  endforeach()
endfunction()

