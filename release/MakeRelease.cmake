# The release target's steps (release/CMakeLists.txt): BUILD the build tree,
# OUT the folder, VERSION, PYTHON, NM, SOURCE this folder, WORK for the rest.
if(NOT PYTHON)
  message(FATAL_ERROR "the release needs Python 3 (STARS.TXT is made by dos_text.py)")
endif()
set(stars stars-${VERSION})
set(rmgfx rmgfx-${VERSION})
file(REMOVE_RECURSE ${OUT}/${stars} ${OUT}/${rmgfx} ${OUT}/${stars}.zip ${OUT}/${rmgfx}.tar.gz ${OUT}/SHA256SUMS)
file(MAKE_DIRECTORY ${OUT}/${stars})

# STARS.TXT quotes the memory the start-up asks for: the link's StackTop,
# bytes from the PSP on.
execute_process(COMMAND ${NM} ${BUILD}/starfield/STARS.elf OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
if(NOT symbols MATCHES "([0-9a-fA-F]+) A StackTop\n")
  message(FATAL_ERROR "no StackTop in STARS.elf")
endif()
math(EXPR NEED "0x${CMAKE_MATCH_1}")
configure_file(${SOURCE}/STARS.TXT.in ${WORK}/STARS.TXT.utf8 @ONLY)
execute_process(COMMAND ${PYTHON} ${SOURCE}/dos_text.py make ${WORK}/STARS.TXT.utf8 ${OUT}/${stars}/STARS.TXT
  COMMAND_ERROR_IS_FATAL ANY)
file(COPY ${BUILD}/starfield/STARS.COM ${BUILD}/starfield/STARS.IMG DESTINATION ${OUT}/${stars})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ../${stars}.zip --format=zip STARS.COM STARS.IMG STARS.TXT
  WORKING_DIRECTORY ${OUT}/${stars} COMMAND_ERROR_IS_FATAL ANY)

# The library as `cmake --install` lays it out, under one folder.
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${OUT}/${rmgfx}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${rmgfx}.tar.gz ${rmgfx}
  WORKING_DIRECTORY ${OUT} COMMAND_ERROR_IS_FATAL ANY)

set(sums)
foreach(archive ${stars}.zip ${rmgfx}.tar.gz)
  file(SHA256 ${OUT}/${archive} hash)
  string(APPEND sums "${hash}  ${archive}\n")
endforeach()
file(WRITE ${OUT}/SHA256SUMS "${sums}")
