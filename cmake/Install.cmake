# Helpers for what `cmake --install` (and so the Debian package) puts under the prefix.

# install_command(TARGET COMMAND)
# Installs the program TARGET as bin/COMMAND. A renamed copy is not stripped by `--strip` as
# targets are, so it is done here, as Debian's own tools do it: the symbols go, and with them
# the .comment and .note sections (the compiler's version strings).
function(install_command target command)
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${command})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${command}\"
        COMMAND_ERROR_IS_FATAL ANY)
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
