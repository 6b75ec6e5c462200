# The layering test: every #include of src/ must name a header of the file's own library or of
# a library it depends on (directly or through others), as declared by tarvello_library.

# Writes the declared dependencies of every library and registers the test. Call once, after
# every library is declared.
function(tarvello_add_layering_test)
  get_property(libraries GLOBAL PROPERTY TARVELLO_LIBRARIES)
  set(edges "")
  foreach(library IN LISTS libraries)
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${library} LINK_LIBRARIES)
    endif()
    list(FILTER links INCLUDE REGEX "^tarvello_")
    string(APPEND edges "set(deps_${library} \"${links}\")\n")
  endforeach()
  string(APPEND edges "set(libraries \"${libraries}\")\n")
  file(WRITE "${CMAKE_BINARY_DIR}/layering-edges.cmake" "${edges}")
  set(check "${CMAKE_SOURCE_DIR}/cmake/CheckLayering.cmake")
  add_test(NAME layering COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/src
                                 -DEDGES=${CMAKE_BINARY_DIR}/layering-edges.cmake -P ${check})
  # The check itself must catch an include its library does not declare.
  set(planted "${CMAKE_SOURCE_DIR}/tests/fixtures/layering")
  add_test(NAME layering_finds_planted_include
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${planted}/src -DEDGES=${planted}/edges.cmake
                   -P ${check})
  set_tests_properties(layering_finds_planted_include PROPERTIES PASS_REGULAR_EXPRESSION
    "a/Planted.cpp: #include \"b/B.h\" needs tarvello_a to depend on tarvello_b")
  # ... and a kernel header outside platform/, while platform/ itself may include one.
  add_test(NAME layering_finds_planted_system_include
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${planted}/src -DEDGES=${planted}/edges.cmake
                   -P ${check})
  set_tests_properties(layering_finds_planted_system_include PROPERTIES
    PASS_REGULAR_EXPRESSION "c/PlantedSystemCall.cpp: #include <unistd.h> belongs in a primitive.*<xcb/xcb.h> belongs.*<pthread.h> belongs"
    FAIL_REGULAR_EXPRESSION "platform/fs/Wrapped.cpp")
endfunction()
