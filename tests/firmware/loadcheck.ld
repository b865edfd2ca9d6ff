/* LOADCHECK fills the segment from 100h to FFFFh and runs on the stack the
   loader gives it at FFFEh: there is no room for the BSS and stack the .COM
   script asks for, so this one only places the image at 100h. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : { *(.text) }
  /DISCARD/ : { *(.note*) *(.comment) }
  ASSERT(. <= 0x10000, "LOADCHECK is larger than a .COM can be")
}
