# Helpers for what `cmake --install` (and so the Debian package) puts under the prefix.

# install_command(TARGET COMMAND)
# Installs the program TARGET as bin/COMMAND. A renamed copy of the build's program is not
# treated as installed targets are, so it is done here: the build's run path goes (it names
# where the build found its libraries, such as a private folder of a cross build; the
# installed program finds them where the system puts them), and with `--strip` the symbols go,
# and with them the .comment and .note sections (the compiler's version strings), as Debian's
# own tools do it.
function(install_command target command)
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${command})
  install(CODE "
    set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${command}\")
    file(RPATH_REMOVE FILE \"\${installed}\")
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\${installed}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endfunction()

# gzip_for_install(OUTPUT_VARIABLE FILE...)
# Compresses each FILE at build time into the current binary directory as FILE's name plus
# .gz, as Debian installs manual pages and changelogs (gzip -9n: no name or time stamp in the
# header, so every build gives the same bytes), and sets OUTPUT_VARIABLE to the .gz paths.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(gzip_for_install out_var)
  set(outputs)
  foreach(source IN LISTS ARGN)
    get_filename_component(name ${source} NAME)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${output}
      COMMAND ${GZIP_PROGRAM} -9n -c ${source} > ${output}
      DEPENDS ${source}
      COMMENT "Compressing ${name}")
    list(APPEND outputs ${output})
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
