# The toolchain of a build for another Debian architecture (scripts/build --arch ARCH):
#     cmake -DCMAKE_TOOLCHAIN_FILE=cmake/Toolchain.cmake -DQUILLEX_ARCH=ARCH ...
# Debian's cross compiler for ARCH (g++-<GNU triplet>), the libraries of ARCH's multiarch
# packages (scripts/setup --arch ARCH installs both), and the hardening flags that
# dpkg-buildflags gives for ARCH.
if(NOT QUILLEX_ARCH)
  message(FATAL_ERROR "cmake/Toolchain.cmake: set QUILLEX_ARCH to a Debian architecture")
endif()
# try_compile's projects read this file too, and need the architecture as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLEX_ARCH)

foreach(name GNU_TYPE MULTIARCH GNU_CPU)
  execute_process(COMMAND dpkg-architecture -a${QUILLEX_ARCH} -qDEB_HOST_${name}
                  OUTPUT_VARIABLE arch_${name} OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${arch_GNU_CPU})
set(CMAKE_CXX_COMPILER ${arch_GNU_TYPE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${arch_MULTIARCH})
# dpkg-buildflags (cmake/Hardening.cmake) answers for the architecture built for.
set(ENV{DEB_HOST_ARCH} ${QUILLEX_ARCH})

# try_compile's projects (which run in this process, in directories of their own) need no
# libraries, and must not point pkg-config at their directories.
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(in_try_compile)
  return()
endif()

# pkg-config finds ARCH's libraries, and none of the machine's own. libunibilium-dev and
# libncurses-dev cannot be installed for ARCH beside the machine's own (scripts/setup says why):
# ARCH has their run-time packages alone, and the link name and the pkg-config file that
# their -dev packages would give are made here, in the build, for the machine's headers.
set(arch_libdir /usr/lib/${arch_MULTIARCH})
set(private_dir ${CMAKE_BINARY_DIR}/multiarch)

# run_time_library(NAME SOVERSION PACKAGE)
# The pkg-config module NAME for libNAME.so.SOVERSION of ARCH's run-time PACKAGE, where ARCH
# has no pkg-config file of its own for it.
function(run_time_library name soversion package)
  set(library ${arch_libdir}/lib${name}.so.${soversion})
  if(EXISTS ${arch_libdir}/pkgconfig/${name}.pc OR NOT EXISTS ${library})
    return()
  endif()
  execute_process(COMMAND dpkg-query -W "-f=\${source:Upstream-Version}" ${package}:${QUILLEX_ARCH}
                  OUTPUT_VARIABLE version COMMAND_ERROR_IS_FATAL ANY)
  file(MAKE_DIRECTORY ${private_dir}/lib ${private_dir}/pkgconfig)
  file(CREATE_LINK ${library} ${private_dir}/lib/lib${name}.so SYMBOLIC)
  file(WRITE ${private_dir}/pkgconfig/${name}.pc
       "Name: ${name}\n"
       "Description: lib${name} of ${package}:${QUILLEX_ARCH}\n"
       "Version: ${version}\n"
       "Libs: -L${private_dir}/lib -l${name}\n"
       "Cflags:\n")
endfunction()

run_time_library(unibilium 4 libunibilium4)
run_time_library(tinfo 6 libtinfo6)
set(ENV{PKG_CONFIG_LIBDIR} "${private_dir}/pkgconfig:${arch_libdir}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
