# Optimised builds (Release, RelWithDebInfo, MinSizeRel) take Debian's hardening flags from
# dpkg-buildflags, as a Debian package's build would: checked (fortified) string and memory
# functions, the strong stack protector, format-string checks, and a relocation table that is
# read-only and bound at start-up (relro, now). The optimisation and debug flags stay the build
# type's. Sanitizer and fuzz builds keep their own instrumentation alone.
# HARDENING is defined with the other build options, in CMakeLists.txt.

if(HARDENING AND NOT SANITIZE AND NOT FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags (dpkg-dev) not found: run scripts/setup, or configure "
                        "with -DHARDENING=OFF for a build without Debian's hardening flags")
  endif()
  # hardening=+all: every feature, bindnow included, which the vendor default leaves out; added
  # to the options the environment asks for (a package's build may ask for more, such as
  # future=+lfs), not put in their place. Run from the source tree, whose path the
  # reproducibility flags map to ".".
  set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS} hardening=+all")
  string(STRIP "${maint_options}" maint_options)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
              ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O|g)")
    list(JOIN flags " " hardening_${kind})
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${hardening_CPPFLAGS} ${hardening_CXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${hardening_LDFLAGS}")
  message(STATUS "Hardening flags: ${hardening_CPPFLAGS} ${hardening_CXXFLAGS} ${hardening_LDFLAGS}")
endif()
