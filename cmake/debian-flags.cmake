# The build flags Debian gives its own packages (fortify, stack protector,
# relro, bindnow; PIE is the compiler's default), read from dpkg-buildflags
# so that the package is hardened the way lintian checks. On in the package
# preset; elsewhere the sanitizers and the fuzzers want their own flags.
option(ZEB_DEBIAN_FLAGS "Build with the hardening flags of dpkg-buildflags" OFF)
if(ZEB_DEBIAN_FLAGS)
  find_program(ZEB_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${ZEB_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE zeb_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(APPEND CMAKE_C_FLAGS " ${zeb_CPPFLAGS} ${zeb_CFLAGS}")
  string(APPEND CMAKE_CXX_FLAGS " ${zeb_CPPFLAGS} ${zeb_CXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${zeb_LDFLAGS}")
endif()
