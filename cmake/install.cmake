# How the suite is installed and packaged, and the `suite` target that
# builds only what a student runs (the programs, the course, the manual and
# the launcher), which is what ./zeb builds before it starts the menu.
#
# Installed layout (GNU directories under the prefix):
#   bin/zeb-science                 the launcher
#   libexec/zeb-science/            the seven programs, and the web server with
#                                   its two helpers (roster, progress)
#   share/zeb-science/web/          the page the web server serves
#   share/zeb-science/testN/        the compiled course files of each test
#   share/doc/zeb-science/          the manual as text and its chart pictures,
#                                   the copyright file and the changelog
#   share/man/man1/zeb-science.1.gz the manual page of the launcher
include(GNUInstallDirs)

set(ZEB_PROGRAMS zeb_menu zeb_s zeb_sx zeb_st zeb_ss qs_set intro)
# The web server's programs exist only where Boost and libsodium were found.
set(ZEB_SERVE_TOOLS)
foreach(tool zeb_serve zeb_roster zeb_progress)
  if(TARGET ${tool})
    list(APPEND ZEB_SERVE_TOOLS ${tool})
  endif()
endforeach()
set(ZEB_INSTALL_PROGRAMS_DIR ${CMAKE_INSTALL_LIBEXECDIR}/zeb-science)
set(ZEB_INSTALL_WEB_DIR ${CMAKE_INSTALL_DATADIR}/zeb-science/web)
set(ZEB_INSTALL_COURSE_DIR ${CMAKE_INSTALL_DATADIR}/zeb-science)
set(ZEB_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zeb-science)
set(ZEB_DOC_BUILD_DIR ${CMAKE_BINARY_DIR}/doc)

# The student's manual as plain text, from its source.
set(ZEB_MANUAL_TEXT ${ZEB_DOC_BUILD_DIR}/manual.txt)
add_custom_command(
  OUTPUT ${ZEB_MANUAL_TEXT}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/docs/manual.md -DOUT=${ZEB_MANUAL_TEXT}
          -P ${CMAKE_SOURCE_DIR}/cmake/manual-text.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/manual.md ${CMAKE_SOURCE_DIR}/cmake/manual-text.cmake
  COMMENT "Writing the manual as text"
  VERBATIM)

# The manual page, with the version filled in, compressed as Debian keeps them.
find_program(ZEB_GZIP gzip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/docs/zeb-science.1.in ${ZEB_DOC_BUILD_DIR}/zeb-science.1 @ONLY)
add_custom_command(
  OUTPUT ${ZEB_DOC_BUILD_DIR}/zeb-science.1.gz
  COMMAND ${ZEB_GZIP} -9nkf ${ZEB_DOC_BUILD_DIR}/zeb-science.1
  DEPENDS ${ZEB_DOC_BUILD_DIR}/zeb-science.1
  VERBATIM)
# The package's changelog, compressed as Debian keeps it; the copyright
# file goes as it is.
add_custom_command(
  OUTPUT ${ZEB_DOC_BUILD_DIR}/changelog.gz
  COMMAND ${ZEB_GZIP} -9nc ${CMAKE_SOURCE_DIR}/cmake/debian/changelog > ${ZEB_DOC_BUILD_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/debian/changelog
  VERBATIM)
add_custom_target(zeb_docs ALL DEPENDS ${ZEB_MANUAL_TEXT} ${ZEB_DOC_BUILD_DIR}/zeb-science.1.gz
  ${ZEB_DOC_BUILD_DIR}/changelog.gz)

# Two launchers from one script: the build tree's, which ./zeb starts, finds
# everything by absolute paths; the installed one relative to itself, so the
# installed tree may be moved (a scratch prefix, an unpacked package).
function(zeb_configure_launcher out programs tools web courses manual docs)
  set(ZEB_LAUNCH_PROGRAMS "${programs}")
  set(ZEB_LAUNCH_TOOLS "${tools}")
  set(ZEB_LAUNCH_WEB "${web}")
  set(ZEB_LAUNCH_COURSES "${courses}")
  set(ZEB_LAUNCH_MANUAL "${manual}")
  set(ZEB_LAUNCH_DOCS "${docs}")
  configure_file(${CMAKE_SOURCE_DIR}/launcher/zeb-science.in ${out} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
endfunction()

if(NOT IS_DIRECTORY "${ZEB_WEB_PAGE_DIR}")
  message(FATAL_ERROR "the web page is not assembled (web/ sets ZEB_WEB_PAGE_DIR)")
endif()
zeb_configure_launcher(${CMAKE_BINARY_DIR}/zeb-science
  "'${ZEB_BIN_DIR}'" "'${CMAKE_BINARY_DIR}/tools'" "'${ZEB_WEB_PAGE_DIR}'"
  "'${ZEB_COURSES_DIR}'"
  "'${ZEB_MANUAL_TEXT}'"
  "'${CMAKE_SOURCE_DIR}/docs/charts'")

file(RELATIVE_PATH zeb_to_programs ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${ZEB_INSTALL_PROGRAMS_DIR})
file(RELATIVE_PATH zeb_to_course ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${ZEB_INSTALL_COURSE_DIR})
file(RELATIVE_PATH zeb_to_web ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${ZEB_INSTALL_WEB_DIR})
file(RELATIVE_PATH zeb_to_docs ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${ZEB_INSTALL_DOC_DIR})
zeb_configure_launcher(${CMAKE_BINARY_DIR}/install/zeb-science
  "\"$here/${zeb_to_programs}\"" "\"$here/${zeb_to_programs}\"" "\"$here/${zeb_to_web}\""
  "\"$here/${zeb_to_course}\""
  "\"$here/${zeb_to_docs}/manual.txt\"" "\"$here/${zeb_to_docs}/charts\"")

add_custom_target(suite)
add_dependencies(suite ${ZEB_PROGRAMS} course_data zeb_docs)
foreach(n ${ZEB_PRACTICE_TESTS})
  if(n GREATER 1)
    add_dependencies(suite course_data_${n})
  endif()
endforeach()
# The web server and its helpers, apart: ./zeb builds them only for serve
# and roster, which keeps the first start of the terminal suite quick.
add_custom_target(serve_tools)
if(ZEB_SERVE_TOOLS)
  add_dependencies(serve_tools ${ZEB_SERVE_TOOLS})
endif()

# Installing copies what was built and builds nothing itself: ./zeb package
# and the tests build the `suite` and `serve_tools` targets first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# Before anything is copied: the suite must be built whole, and the web
# server is installed when it was built (all of it) and left out when it was
# not, so that an install is never half done.
set(zeb_required)
foreach(p ${ZEB_PROGRAMS})
  list(APPEND zeb_required "${ZEB_BIN_DIR}/${p}")
endforeach()
list(APPEND zeb_required ${CMAKE_BINARY_DIR}/course/course_data.stamp)
foreach(n ${ZEB_PRACTICE_TESTS})
  if(n GREATER 1)
    list(APPEND zeb_required ${CMAKE_BINARY_DIR}/course/course_data_${n}.stamp)
  endif()
endforeach()
list(APPEND zeb_required ${ZEB_MANUAL_TEXT} ${ZEB_DOC_BUILD_DIR}/zeb-science.1.gz ${ZEB_DOC_BUILD_DIR}/changelog.gz
  ${CMAKE_BINARY_DIR}/install/zeb-science)
set(zeb_server_files)
foreach(tool ${ZEB_SERVE_TOOLS})
  list(APPEND zeb_server_files "${CMAKE_BINARY_DIR}/tools/${tool}")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/install-check.cmake.in
  ${CMAKE_BINARY_DIR}/install-check.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/install-check.cmake)

install(TARGETS ${ZEB_PROGRAMS} RUNTIME DESTINATION ${ZEB_INSTALL_PROGRAMS_DIR})
if(ZEB_SERVE_TOOLS)
  install(TARGETS ${ZEB_SERVE_TOOLS} RUNTIME DESTINATION ${ZEB_INSTALL_PROGRAMS_DIR} OPTIONAL)
  # The page goes with the server; install(DIRECTORY) cannot be conditional
  # at install time, so this is the same copy written out.
  install(CODE "if(ZEB_INSTALL_SERVER)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${ZEB_INSTALL_WEB_DIR}\" TYPE DIRECTORY
    FILES \"${ZEB_WEB_PAGE_DIR}/\" FILES_MATCHING REGEX \"\\\\.(html|css|js)$\")
endif()")
endif()
install(DIRECTORY ${CMAKE_BINARY_DIR}/course-data/ DESTINATION ${ZEB_INSTALL_COURSE_DIR}/test1)
foreach(n ${ZEB_PRACTICE_TESTS})
  if(n GREATER 1)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/course-data-${n}/ DESTINATION ${ZEB_INSTALL_COURSE_DIR}/test${n})
  endif()
endforeach()
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/zeb-science DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ZEB_DOC_BUILD_DIR}/zeb-science.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZEB_MANUAL_TEXT} ${ZEB_DOC_BUILD_DIR}/changelog.gz
  ${CMAKE_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${ZEB_INSTALL_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/charts/ DESTINATION ${ZEB_INSTALL_DOC_DIR}/charts)

# The Debian package: `./zeb package`, or cpack in a build directory after
# building the `suite` target. The library dependencies are read off the
# programs by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeb-science)
set(CPACK_PACKAGE_VENDOR "ZEB Science")
set(CPACK_PACKAGE_CONTACT "ZEB Science developers <developers@zeb-science.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "drill and practice for the science section of a college-entrance examination")
set(CPACK_PACKAGE_DESCRIPTION
  "A keyboard-driven course with three practice tests, TEST #1, TEST #2 and\nTEST #3: for each, a timed test of forty questions with exam tools, a\ntutorial with explanations, a review of the answers and a score analysis\nby topic, with the history of earlier attempts.\n.\nIt runs in a terminal, in a web browser through its own web server (for one\nstudent or a whole class), and in a reading console of plain lines for\nscreen readers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
# After CPack's strip the programs also lose .comment and .note.
set(CPACK_ZEB_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian/strip-notes.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The report goes to the lp queue when no other printer is set; the web
# server draws the screen in the VGA console fonts of console-setup-linux
# (read from /usr/share/consolefonts), which the terminal suite does not need.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, console-setup-linux")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
