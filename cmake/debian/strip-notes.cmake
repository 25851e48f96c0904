# Run by CPack on the staged tree after its strip: the programs lose the
# .comment and .note sections too, as Debian's own packages do.
file(GLOB_RECURSE zeb_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(f ${zeb_staged})
  if(IS_SYMLINK "${f}")
    continue()
  endif()
  file(READ "${f}" zeb_magic LIMIT 4 HEX)
  if(zeb_magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_ZEB_STRIP}" --remove-section=.comment --remove-section=.note "${f}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
