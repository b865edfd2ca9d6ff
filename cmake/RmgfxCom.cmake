# rmgfx_add_com(TARGET [COM name]): TARGET, an executable linked with
# rmgfx::rmgfx, is linked as TARGET.elf (kept for its symbols) and copied
# flat into the .COM beside it: upper-case TARGET.COM unless COM names it.
# DOS wants an 8.3 name.
function(rmgfx_add_com TARGET)
  cmake_parse_arguments(ARG "" "COM" "" ${ARGN})
  if(NOT ARG_COM)
    string(TOUPPER ${TARGET}.COM ARG_COM)
  endif()
  if(NOT ARG_COM MATCHES "^[A-Za-z0-9_~!#$%&'()@^{}-]+\\.[Cc][Oo][Mm]$")
    message(FATAL_ERROR "rmgfx_add_com(${TARGET}): ${ARG_COM} is no .COM file name")
  endif()
  string(REGEX REPLACE "\\.[Cc][Oo][Mm]$" "" stem ${ARG_COM})
  string(LENGTH ${stem} length)
  if(length GREATER 8)
    message(FATAL_ERROR "rmgfx_add_com(${TARGET}): ${ARG_COM} is longer than DOS's 8.3 names; give COM <name>.COM")
  endif()
  set(objcopy ${CMAKE_OBJCOPY})
  if(NOT objcopy)
    set(objcopy objcopy)
  endif()
  set_target_properties(${TARGET} PROPERTIES SUFFIX .elf)
  add_custom_command(TARGET ${TARGET} POST_BUILD
    COMMAND ${objcopy} -O binary $<TARGET_FILE:${TARGET}> $<TARGET_FILE_DIR:${TARGET}>/${ARG_COM}
    COMMENT "${ARG_COM}" VERBATIM)
  set_property(TARGET ${TARGET} APPEND PROPERTY ADDITIONAL_CLEAN_FILES $<TARGET_FILE_DIR:${TARGET}>/${ARG_COM})
endfunction()
