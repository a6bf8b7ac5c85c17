# Where DOS enters the program: the start of the .COM, and the handlers
# DOS and the BIOS call (Ctrl-Break and critical errors). Everything else of
# the start-up is in start.cpp.
#include "common/exit_codes.h"

    .code16

    .section .startup, "ax"
    .globl _start
_start:
    # The compiler's code is 386 code: on an 8086 or a 286 its first 32-bit
    # instruction is an invalid opcode and the machine stops. So the
    # processor is told apart first, in 8086 instructions only. FLAGS bits
    # 12-15 cannot be cleared on an 8086 (or 80186); in real mode on a 286
    # they cannot be set; a 386 or later keeps what is written there.
    pushfw                      # the flags as DOS left them, put back after
    pushfw
    popw %ax
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je 2f                       # an 8086
    pushfw
    popw %ax
    orw $0x7000, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    testw $0x7000, %ax
    jz 2f                       # a 286
    popfw
    cld
    # A full 64 KiB segment or nothing: the word at PSP offset 2 is the
    # first paragraph beyond the memory DOS gave the program.
    movw %cs:2, %ax
    movw %cs, %bx
    subw %bx, %ax
    cmpw $0x1000, %ax
    jae 1f
    calll RefuseToStart         # on DOS's own stack; does not return
1:  movl $__stack_top, %esp     # the stack: the top of the segment, down
    fninit
    # Nothing is on the stack yet: every byte of it gets the paint, so
    # that StackDeepestUse can find the lowest one the run overwrote.
    movw $__heap_end, %di
    movw $__stack_top, %cx
    subw %di, %cx
    movb $STACK_PAINT, %al
    rep stosb
    calll StartProgram          # does not return

    # Less than a 386: one line on standard error (INT 21h AH=40h) and the
    # processor's own errorlevel (AH=4Ch), in 8086 instructions.
2:  pushw %cs
    popw %ds
    movw $0x4000, %ax
    movw $2, %bx
    movw $(processorMessageEnd - processorMessage), %cx
    movw $processorMessage, %dx
    int $0x21
    movw $(0x4C00 + VORLAN_EXIT_OLD_PROCESSOR), %ax
    int $0x21
processorMessage:
    .ascii "VORLAN needs a 386 or later.\r\n"
processorMessageEnd:

    .set STACK_PAINT, 0xA5
    .section .rodata.StackPaint, "a"
    .globl StackPaint
StackPaint:
    .byte STACK_PAINT

    .text
    # INT 23h: DOS saw Ctrl-C or Ctrl-Break. Only noted here; the console
    # acts on it where that is safe. IRET lets DOS carry on.
    .globl BreakHandler
BreakHandler:
    pushw %ds
    pushw %cs
    popw %ds
    movb $1, BreakPending
    popw %ds
    iret

    # INT 1Bh: the keyboard interrupt saw Ctrl-Break (it has emptied the
    # BIOS buffer, set the break flag at 0040:0071 and puts the key word
    # 0000h in after this). Noted here as INT 23h notes it, and kept from
    # DOS: DOS's own handler would leave a break pending that the shell
    # acts on after the program has ended (MS-DOS holds a ^C in the
    # console driver; FreeDOS reads the flag at 0040:0071, cleared here).
    .globl KeyboardBreakHandler
KeyboardBreakHandler:
    pushw %ds
    pushw %cs
    popw %ds
    movb $1, BreakPending
    pushw $0x0040
    popw %ds
    andb $0x7F, 0x71
    popw %ds
    iret

    # INT 24h: a disk error (write-protected, not ready, full). AL=3 tells
    # DOS to fail the call, so the program sees the error itself instead
    # of "Abort, Retry, Fail?" over its screen.
    .globl CriticalErrorHandler
CriticalErrorHandler:
    movb $3, %al
    iret

    # The stack is not executable.
    .section .note.GNU-stack, "", @progbits
