# KEYAFTER's handler in front of INT 21h: it counts the reads of a block
# (AH=3Fh with CX at least 1 KiB, or an FCB's block read, AH=27h, which it
# also counts apart) and, once as many as a key waits for have
# been asked for, types that key into the BIOS keyboard buffer, as often as
# the key is to be typed. A key that finds the buffer full waits for the
# next read, as if the typist waited for the program to take some. Then
# DOS carries out the call as if nothing stood in front of it. It runs on
# the caller's stack with the caller's DS: it only reaches its own data
# through DS set to CS, and keeps every register it uses.
    .code16
    .text
    .globl KeyAfterHook
KeyAfterHook:
    cmpb $0x27, %ah
    je 6f
    cmpb $0x3F, %ah
    jne 3f
    cmpw $1024, %cx
    jb 3f
6:  pushw %ds
    pushw %ax
    pushw %bx
    pushw %cx
    movw %cs, %bx
    movw %bx, %ds
    cmpb $0x27, %ah
    jne 7f
    incw HookFcbReads
7:  incw HookReads
1:  movw HookNext, %bx
    cmpw HookCount, %bx
    jae 2f
    shlw $1, %bx
    movw HookReads, %ax
    cmpw HookAt(%bx), %ax
    jb 2f
    movw HookKey(%bx), %cx
    testw %cx, %cx
    jnz 4f
    call ctrlBreak
    jmp 5f
4:  movb $0x05, %ah
    int $0x16
    testb %al, %al
    jnz 2f                      # the buffer is full
5:  decw HookLeft(%bx)
    jnz 1b
    incw HookNext
    jmp 1b
2:  popw %cx
    popw %bx
    popw %ax
    popw %ds
3:  ljmpw *%cs:HookChain

    # Ctrl-Break as the BIOS's keyboard interrupt delivers it: the buffer
    # emptied, the break flag at 0040:0071 set, INT 1Bh raised, and then
    # the key word 0000h put in.
ctrlBreak:
    pushw %es
    pushw $0x0040
    popw %es
    cli
    movw %es:0x80, %ax
    movw %ax, %es:0x1A
    movw %ax, %es:0x1C
    orb $0x80, %es:0x71
    sti
    popw %es
    int $0x1B
    xorw %cx, %cx
    movb $0x05, %ah
    int $0x16
    ret

    .section .note.GNU-stack, "", @progbits
