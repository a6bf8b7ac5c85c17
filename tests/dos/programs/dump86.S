# DUMP86: SCRDUMP for any PC, in 8086 instructions and without the
# program start-up (which refuses processors before the 386). Writes the
# same 4004 bytes into SCREEN86.BIN: the colour text page, then the
# cursor's row and column and its first and last scan line.
    .code16

    .section .startup, "ax"
    .globl _start
_start:
    movb $0x03, %ah             # INT 10h AH=03h: DH row, DL column,
    movb $0, %bh                # CH first and CL last scan line
    int $0x10
    movb %dh, cursor
    movb %dl, cursor + 1
    movb %ch, cursor + 2
    movb %cl, cursor + 3
    movw $0x3C00, %ax           # AH=3Ch create: CX attributes, DS:DX name
    xorw %cx, %cx
    movw $name, %dx
    int $0x21
    jc failed
    movw %ax, %bx               # the handle, for the writes and the close
    pushw %ds
    movw $0xB800, %ax           # AH=40h write: 4000 bytes from B800:0000
    movw %ax, %ds
    xorw %dx, %dx
    movw $4000, %cx
    movb $0x40, %ah
    int $0x21
    popw %ds
    jc failed
    movb $0x40, %ah             # then the cursor's 4 bytes
    movw $4, %cx
    movw $cursor, %dx
    int $0x21
    jc failed
    movb $0x3E, %ah             # AH=3Eh close
    int $0x21
    jc failed
    movw $0x4C00, %ax
    int $0x21
failed:
    movw $0x4C01, %ax
    int $0x21

name:
    .asciz "SCREEN86.BIN"
cursor:
    .byte 0, 0, 0, 0

    .section .note.GNU-stack, "", @progbits
