/* VORLAN.COM and the other programs of the DOS build: one flat 64 KiB
 * segment, CS = DS = ES = SS, laid out from low to high as
 *
 *   0x0000  the PSP (DOS's, 256 bytes)
 *   0x0100  code (.startup first: DOS jumps to 0x100), read-only data,
 *           the static constructors' table, initialised data
 *           -- the end of the .COM file --
 *           .bss (zeroed by the start-up: DOS does not)
 *           the heap, from the end of .bss up to the stack's floor
 *   0x10000 - STACK_BYTES .. 0xFFF0: the stack, growing down
 *
 * The start-up refuses to run in less than a whole segment.
 */
/* Linked as ELF (so --gc-sections can drop what no one calls); objcopy
 * then writes the loaded sections from 0x100 on as the flat file. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_BYTES = 0x2000;
/* The heap must hold the launcher's scan block (given with --defsym) and,
 * beside it, the names and the forms (4 KiB is twice what they take). */
SMALLEST_HEAP = (DEFINED(SCAN_BLOCK_BYTES) ? SCAN_BLOCK_BYTES + 0x80 : 0) + 0x1000;

SECTIONS
{
  . = 0x100;
  .startup : { KEEP(*(.startup)) }
  .text : { *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __file_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  __heap_start = ALIGN(16);
  __heap_end = 0x10000 - STACK_BYTES;
  __stack_top = 0xFFF0;
  ASSERT(__heap_end >= __heap_start + SMALLEST_HEAP, "code and data leave too little heap")
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.gnu*) }
}
