# KEYAFTER's handler in front of INT 21h: it counts the reads of a block
# (AH=3Fh with CX at least 1 KiB) and, once as many as a key waits for have
# been asked for, types that key into the BIOS keyboard buffer. Then DOS
# carries out the call as if nothing stood in front of it. It runs on the
# caller's stack with the caller's DS: it only reaches its own data
# through DS set to CS, and keeps every register it uses.
    .code16
    .text
    .globl KeyAfterHook
KeyAfterHook:
    cmpb $0x3F, %ah
    jne 3f
    cmpw $1024, %cx
    jb 3f
    pushw %ds
    pushw %ax
    pushw %bx
    pushw %cx
    movw %cs, %ax
    movw %ax, %ds
    incw HookReads
1:  movw HookNext, %bx
    cmpw HookCount, %bx
    jae 2f
    shlw $1, %bx
    movw HookReads, %ax
    cmpw HookAt(%bx), %ax
    jb 2f
    movw HookKey(%bx), %cx
    movb $0x05, %ah
    int $0x16
    incw HookNext
    jmp 1b
2:  popw %cx
    popw %bx
    popw %ax
    popw %ds
3:  ljmpw *%cs:HookChain

    .section .note.GNU-stack, "", @progbits
