# The portable build (-DPORTABLE=ON, which scripts/build --portable sets): the pager and the
# launcher each linked as one static-pie executable, for users outside Debian. Such a program
# needs no library installed (no dynamic loader, no libstdc++ or libtermkey of the system's)
# and runs on any x86-64 Linux; it also starts faster, since nothing is loaded and relocated
# before main. The Debian package keeps linking the system's shared libraries.
# PORTABLE is defined with the other build options, in CMakeLists.txt.
if(PORTABLE AND (SANITIZE OR FUZZ))
  message(FATAL_ERROR "PORTABLE=ON links static-pie executables, which the sanitizers cannot "
                      "run in: build the portable programs without SANITIZE or FUZZ")
endif()
# The libraries found are their static archives, so that the programs hold them whole (the
# tests, linked against the same archives, stay ordinary executables).
if(PORTABLE)
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
endif()

# Links an executable as the build's programs are linked: static-pie in the portable build,
# against the shared libraries otherwise, and then only those it uses (the compiler driver
# names the maths library for every C++ program; the loader need not look through it first).
# Unused functions and data are left out of either (-ffunction-sections and -fdata-sections put
# each in a section of its own, --gc-sections drops those nothing refers to).
add_compile_options(-ffunction-sections -fdata-sections)
function(link_as_the_programs target)
  if(PORTABLE)
    target_link_options(${target} PRIVATE -static-pie -Wl,--gc-sections)
  else()
    target_link_options(${target} PRIVATE -Wl,--as-needed -Wl,--gc-sections)
    # libstdc++ first among the shared libraries, where the program uses it: the loader
    # resolves libstdc++'s 1,700 references to its own symbols by searching the libraries in
    # that order, and each one it looks through first costs every one of them.
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT libraries)
      set(libraries "")
    endif()
    set_target_properties(${target} PROPERTIES LINK_LIBRARIES "stdc++;${libraries}")
  endif()
endfunction()
