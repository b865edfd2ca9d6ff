# Real-mode DOS target built with the host g++ in -m16 mode.
set(DOS_CXX_FLAGS
  -m16 -march=i386 -std=c++17 -Os -ffreestanding -fno-exceptions -fno-rtti
  -fno-pie -fno-pic -fomit-frame-pointer -fno-asynchronous-unwind-tables
  -fno-unwind-tables -fno-stack-protector -fcf-protection=none
  -fno-threadsafe-statics -fno-use-cxa-atexit -mpreferred-stack-boundary=2
  -ffunction-sections -fdata-sections -Wall -Wextra -DDOS_TARGET=1)
set(DOS_LINK_SCRIPT ${CMAKE_SOURCE_DIR}/rt/com.ld)

# add_dos_objects(NAME src...): an object library compiled for the DOS target.
function(add_dos_objects NAME)
  add_library(${NAME} OBJECT ${ARGN})
  target_compile_options(${NAME} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${DOS_CXX_FLAGS}>
    $<$<COMPILE_LANGUAGE:ASM>:-m16>)
  target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# add_dos_com(NAME OBJECTS lib... SOURCES src...): links NAME.elf (kept for its
# symbols) and NAME.COM in the current binary directory.
function(add_dos_com NAME)
  cmake_parse_arguments(ARG "" "" "OBJECTS;SOURCES" ${ARGN})
  add_dos_objects(${NAME}_main ${ARG_SOURCES})
  set(objs $<TARGET_OBJECTS:${NAME}_main>)
  foreach(lib ${ARG_OBJECTS})
    list(APPEND objs $<TARGET_OBJECTS:${lib}>)
  endforeach()
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.elf)
  set(com ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.COM)
  add_custom_command(OUTPUT ${elf} ${com}
    COMMAND ld -m elf_i386 -nostdlib --gc-sections --no-warn-rwx-segments -T ${DOS_LINK_SCRIPT} -o ${elf} ${objs}
    COMMAND objcopy -O binary ${elf} ${com}
    DEPENDS ${NAME}_main ${ARG_OBJECTS} ${objs} ${DOS_LINK_SCRIPT}
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${NAME} ALL DEPENDS ${com})
endfunction()
