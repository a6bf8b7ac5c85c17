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

/* Both sizes are measured (MEMUSE over the DOSBox flows) and kept with a
 * margin that the flows' test holds them to: the deepest stack use times
 * 1.5 (interrupt handlers and the paths no flow takes run on this stack
 * too), and the heap's high-water mark plus 1 KiB (room for one more
 * form-sized piece). */
STACK_BYTES = 0x1400;
/* The heap must hold the launcher's scan block (2 lines of 64 bytes
 * beside it) and the names and the forms. A program with the scan is
 * linked with --defsym=SCAN_BLOCK_BYTES=...; the others have no block.
 * (That assignment comes after this script, where DEFINED would not see
 * it; PROVIDE yields to it.) */
PROVIDE(SCAN_BLOCK_BYTES = 0);
HEAP_RESERVE = 0x800;
SMALLEST_HEAP = SCAN_BLOCK_BYTES + 0x80 + HEAP_RESERVE;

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
