# Screen dumps of DOSBox runs: the DUMP.COM wrapper, the host decoder
# dumpfile.py, add_dosbox_dump_test() and their own tests. Included from this
# folder's CMakeLists.txt, after add_dosbox_asm_com() and add_dosbox_test().
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(DOSBOX_DUMP_COM ${CMAKE_CURRENT_BINARY_DIR}/dump/DUMP.COM
  CACHE INTERNAL "the screen-dumping wrapper for DOSBox runs")
add_dosbox_asm_com(dosbox_dump dump.S ${DOSBOX_DUMP_COM})

# add_dosbox_dump_test(NAME COM <path> MACHINE <m> CYCLES <n> [KEYS "<keyin>"]
#     [DUMP_TICKS <n>] EXPECT_EXIT <code> [TIMEOUT <s>] [ARGS <arg>...]
#     [CHECK <script> [CHECK_ARGS <arg>...]])
# Runs "DUMP [<n>] <program> <args>" in DOSBox with <path> and DUMP.COM on C:
# and passes when the exit code is <code> and "python3 <script> <dir>
# <check args>" passes, <dir> being the C: folder with SCREEN.DMP or
# FINAL.DMP. The work directory, with every dump decoded to text and PNG,
# stays in dosbox-work/<NAME>.
function(add_dosbox_dump_test NAME)
  cmake_parse_arguments(T ""
    "COM;MACHINE;CYCLES;KEYS;DUMP_TICKS;EXPECT_EXIT;TIMEOUT;CHECK"
    "ARGS;CHECK_ARGS" ${ARGN})
  foreach(required COM MACHINE CYCLES EXPECT_EXIT)
    if(NOT DEFINED T_${required})
      message(FATAL_ERROR "add_dosbox_dump_test(${NAME}): ${required} is required")
    endif()
  endforeach()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  set(kit ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(cmd bash ${kit}/dump-run.sh -m ${T_MACHINE} -c ${T_CYCLES}
    -t ${T_TIMEOUT} -e ${T_EXPECT_EXIT} -D ${DOSBOX_DUMP_COM}
    -P ${Python3_EXECUTABLE})
  if(T_KEYS)
    list(APPEND cmd -k ${T_KEYS} -K ${DOSBOX_KEYIN_COM})
  endif()
  if(T_DUMP_TICKS)
    list(APPEND cmd -T ${T_DUMP_TICKS})
  endif()
  if(T_CHECK)
    list(APPEND cmd -x ${T_CHECK})
    foreach(arg IN LISTS T_CHECK_ARGS)
      list(APPEND cmd -a ${arg})
    endforeach()
  endif()
  add_test(NAME ${NAME}
    COMMAND ${cmd} ${CMAKE_CURRENT_BINARY_DIR}/dosbox-work/${NAME}
      ${T_COM} ${T_ARGS})
  set_dosbox_test_limits(${NAME} ${T_TIMEOUT})
endfunction()

# The wrapper's own tests.
set(dumptxt ${CMAKE_CURRENT_BINARY_DIR}/dumptxt/DUMPTXT.COM)
add_dosbox_asm_com(dosbox_dumptxt dumptxt.S ${dumptxt})
set(dump13 ${CMAKE_CURRENT_BINARY_DIR}/dump13/DUMP13.COM)
add_dosbox_asm_com(dosbox_dump13 dump13.S ${dump13})
set(dumpkit ${CMAKE_CURRENT_SOURCE_DIR})

add_test(NAME dosbox_dump_decoder
  COMMAND ${Python3_EXECUTABLE} ${dumpkit}/dump_decoder_test.py)

# A text screen left at the end, its exit code 1 still seen by the batch and
# its arguments passed on; a tick the child does not live to see gives the
# final screen too.
add_dosbox_dump_test(dosbox_dump_text_at_end COM ${dumptxt} MACHINE svga_s3
  CYCLES 10000 ARGS hello world EXPECT_EXIT 1 TIMEOUT 30
  CHECK ${dumpkit}/dump-check-text.py CHECK_ARGS FINAL.DMP 0 " hello world")
add_dosbox_dump_test(dosbox_dump_text_tick_not_reached COM ${dumptxt}
  MACHINE svga_s3 CYCLES 10000 DUMP_TICKS 200 ARGS x EXPECT_EXIT 1 TIMEOUT 30
  CHECK ${dumpkit}/dump-check-text.py CHECK_ARGS FINAL.DMP 200 " x")

# The mode 13h screen and DAC copied in a tick while the child waits for its
# key; exit code 3 says the DAC index the child had pending was put back.
# name | machine | pending DAC access
set(mode13_cases
  "write_pending|svga_s3|w"
  "read_pending|svga_s3|r"
  "vgaonly|vgaonly|w")
foreach(row ${mode13_cases})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 machine)
  list(GET row 2 how)
  add_dosbox_dump_test(dosbox_dump_mode13_${name} COM ${dump13}
    MACHINE ${machine} CYCLES 10000 KEYS "36:0D" DUMP_TICKS 18 ARGS ${how}
    EXPECT_EXIT 3 TIMEOUT 30
    CHECK ${dumpkit}/dump-check-mode13.py CHECK_ARGS 18)
endforeach()

# The wrapper's own failures, told from any child's exit code; a DUMP run
# under DUMP shows its message.
# name | arguments | exit code | message
set(dump_fail_cases
  "no_arguments||250|usage: DUMP [ticks] file.ext [args]"
  "tick_zero|0 DUMPTXT.COM|250|usage: DUMP"
  "tick_too_big|65536 DUMPTXT.COM|250|usage: DUMP"
  "tick_without_name|18|250|usage: DUMP"
  "no_such_program|NOSUCH.COM|251|DUMP: cannot run NOSUCH.COM (DOS error 02)"
  "name_of_digits|5 1X.COM|251|DUMP: cannot run 1X.COM (DOS error 02)")
foreach(row ${dump_fail_cases})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 args)
  list(GET row 2 code)
  list(GET row 3 message)
  separate_arguments(args)
  add_dosbox_dump_test(dosbox_dump_fails_${name} COM ${DOSBOX_DUMP_COM}
    MACHINE svga_s3 CYCLES 10000 ARGS ${args} EXPECT_EXIT ${code} TIMEOUT 30
    CHECK ${dumpkit}/dump-check-shows.py CHECK_ARGS FINAL.DMP "${message}")
endforeach()
