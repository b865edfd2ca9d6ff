/* The loader: the boot sector at 7C00h, then the services at 7E00h. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x7C00;
  .stage1 : { KEEP(*(.stage1)) }
  ASSERT(SIZEOF(.stage1) <= 508, "the boot sector's code is over 508 bytes")
  .loadsum 0x7DFC : { LoadSum = .; SHORT(0) }
  .signature 0x7DFE : { SHORT(0xAA55) }
  .stage2 0x7E00 : {
    KEEP(*(.params))
    KEEP(*(.stage2))
  }
  Stage2Bytes = SIZEOF(.stage2);
  Stage2Sectors = (Stage2Bytes + 511) / 512;
  /DISCARD/ : { *(.note*) *(.comment) *(.text) *(.data) *(.bss) }
  ASSERT(ParamBlock == 0x7E00, "the parameter block must open the services")
  /* Below the bounce buffer's reach and the PSP's segment. */
  ASSERT(0x7E00 + Stage2Bytes <= 0x10000, "the services do not fit below 1000:0000")
}
