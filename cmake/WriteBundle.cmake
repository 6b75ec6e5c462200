# Writes what ships beside the program: Info.plist (the project version and a build number) and
# the Resources folder (the icon, the notices of the libraries the program links). Run at every
# build: cmake -DSOURCE_DIR=... -DBUNDLE_DIR=... -DVERSION=... [-DBUILD_NUMBER=...] -P WriteBundle.cmake
# Each file is replaced only when its contents change, so nothing downstream rebuilds for nothing.

function(write_if_changed path contents)
  set(temporary "${path}.new")
  file(WRITE "${temporary}" "${contents}")
  configure_file("${temporary}" "${path}" COPYONLY)
  file(REMOVE "${temporary}")
endfunction()

# The build number: given, else the number of commits of the checkout, else none.
if(NOT BUILD_NUMBER)
  execute_process(COMMAND git -C "${SOURCE_DIR}" rev-list --count HEAD
                  OUTPUT_VARIABLE BUILD_NUMBER ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result)
  if(NOT git_result EQUAL 0)
    set(BUILD_NUMBER "")
  endif()
endif()

set(build_entry "")
if(BUILD_NUMBER)
  set(build_entry "  <key>CFBundleVersion</key>\n  <string>${BUILD_NUMBER}</string>\n")
endif()
write_if_changed("${BUNDLE_DIR}/Info.plist" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">
<plist version=\"1.0\">
<dict>
  <key>CFBundleIdentifier</key>
  <string>co.morvane.Tarvello</string>
  <key>CFBundleName</key>
  <string>Tarvello</string>
  <key>CFBundleShortVersionString</key>
  <string>${VERSION}</string>
${build_entry}  <key>TarvelloSupportEmailAddress</key>
  <string>support@morvane.co</string>
</dict>
</plist>
")

file(MAKE_DIRECTORY "${BUNDLE_DIR}/Resources")
configure_file("${SOURCE_DIR}/resources/Tarvello.svg" "${BUNDLE_DIR}/Resources/Tarvello.svg" COPYONLY)

# Library name, then the documentation folders of the packages that ship its notices (the first
# one found is taken).
set(libraries
  "Qt 6 (Core, GUI, Widgets, D-Bus)|libqt6core6*"
  "Qt SVG|libqt6svg6*"
  "Qt PDF|libqt6pdf6*"
  "SQLite|libsqlite3-0*"
  "libplist|libplist-2.0-[0-9]*|libplist[0-9]*"
  "ICU|libicu[0-9]*"
  "OpenSSL|libssl3*|libssl[0-9]*"
  "curl|libcurl4*"
  "GLib and GIO|libglib2.0-0*"
  "XCB|libxcb1"
  "XCB Input|libxcb-xinput0"
  "JSON for Modern C++|nlohmann-json3-dev"
  "Inter|fonts-inter"
  "JetBrains Mono|fonts-jetbrains-mono"
  "Material Design Icons|fonts-material-design-icons-iconfont")
file(READ "${SOURCE_DIR}/resources/OpenSourceNoticesHeader.txt" notices)
foreach(entry IN LISTS libraries)
  string(REPLACE "|" ";" parts "${entry}")
  list(POP_FRONT parts name)
  set(text "")
  foreach(pattern IN LISTS parts)
    file(GLOB candidates "/usr/share/doc/${pattern}/copyright")
    if(candidates AND NOT text)
      list(GET candidates 0 found)
      file(READ "${found}" text)
    endif()
  endforeach()
  if(NOT text)
    list(GET parts 0 package)
    set(text "Its notices were not found on the machine that built this copy; they ship with the package ${package}.\n")
  endif()
  string(APPEND notices "\n==== ${name} ====\n\n${text}")
endforeach()
write_if_changed("${BUNDLE_DIR}/Resources/OpenSourceNotices.txt" "${notices}")
