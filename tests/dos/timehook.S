/* The machine part of TIMEHOOK.COM (timehook.h): an INT 21h handler that
   logs the file calls of the program it runs, and the EXEC of that program.
   The calls of gcc.S's convention (-mregparm=3 -mrtd): 32-bit near calls,
   arguments in EAX and EDX, EBX, ESI, EDI and EBP kept.

   The handler runs on the caller's stack with the caller's DS and ES; it
   reaches its own data through CS, which is this program's segment. */

    .code16

    .set kRecordSize, 48
    .set kRecords, 160

/* The vector's INT 21h, logging the calls whose function is listed; a write
   on the handle of the record just before it adds no record of its own, so
   that a rewrite's blocks leave one. With a read cap, a read (3Fh) asks DOS
   for at most that many bytes, and its short count goes back as it is. */
    .section .text.hook, "ax", @progbits
hook:
    pushf
    cmpb    $0x3F, %ah              /* read */
    je      read
    cmpb    $0x3C, %ah              /* create */
    je      logged
    cmpb    $0x3D, %ah              /* open */
    je      logged
    cmpb    $0x3E, %ah              /* close */
    je      logged
    cmpb    $0x40, %ah              /* write */
    je      logged
    cmpb    $0x41, %ah              /* delete */
    je      logged
    cmpb    $0x56, %ah              /* rename */
    je      logged
    cmpb    $0x57, %ah              /* file date and time */
    je      logged
    cmpb    $0x5B, %ah              /* create new */
    je      logged
    cmpb    $0x6C, %ah              /* extended open */
    je      logged
    popf
chain:
    ljmp    *%cs:old21

read:
    popf
    cmpw    $0, %cs:TimeHookReadCap
    je      chain
    cmpw    %cs:TimeHookReadCap, %cx
    jbe     chain
    pushw   %cx
    movw    %cs:TimeHookReadCap, %cx
    pushf
    lcall   *%cs:old21
    /* The caller's CX again; DOS's flags go back as they are. */
    popw    %cx
    sti
    lretw   $2

logged:
    popf
    pushaw
    pushw   %es
    pushw   %ds
    movw    %sp, %bp                /* 0 DS, 2 ES, 4 DI, 6 SI, ... of the caller */
    movw    $0, %cs:current
    cmpb    $0x40, %ah
    jne     new_record
    movw    %cs:last, %si
    testw   %si, %si
    jz      new_record
    cmpb    $0x40, %cs:1(%si)
    jne     new_record
    cmpw    %bx, %cs:2(%si)
    je      leave
new_record:
    movw    %cs:TimeHookEnd, %si
    cmpw    $records + kRecordSize * kRecords, %si
    jb      1f
    incw    %cs:TimeHookDropped
    jmp     leave
1:  movw    %si, %cs:current
    movw    %ax, %cs:0(%si)
    movw    %bx, %cs:2(%si)
    movw    %cx, %cs:4(%si)
    movw    %dx, %cs:6(%si)
    /* The names at DS:DX (DS:SI for 6Ch) and ES:DI, whatever the function:
       reading a few bytes anywhere is harmless in real mode, and only the
       reader knows which of them are names. */
    leaw    16(%si), %di
    pushw   %cs
    popw    %es
    cmpb    $0x6C, %ah
    je      2f
    movw    %dx, %si
    jmp     3f
2:  movw    6(%bp), %si
3:  callw   copy_name
    movw    %cs:current, %di
    addw    $32, %di
    movw    4(%bp), %si
    movw    2(%bp), %ds
    callw   copy_name
leave:
    popw    %ds
    popw    %es
    popaw
    cmpw    $0, %cs:current
    je      chain
    pushf
    lcall   *%cs:old21
    pushf
    pushw   %si
    pushw   %bp
    movw    %sp, %bp
    movw    %cs:current, %si
    movw    %ax, %cs:8(%si)
    movw    %cx, %cs:10(%si)
    movw    %dx, %cs:12(%si)
    pushw   %ax
    movw    4(%bp), %ax
    movw    %ax, %cs:14(%si)
    popw    %ax
    movw    %si, %cs:last
    addw    $kRecordSize, %si
    movw    %si, %cs:TimeHookEnd
    popw    %bp
    popw    %si
    /* DOS's flags go back to the caller, who called with interrupts on. */
    popf
    sti
    lretw   $2

/* Copies at most 15 bytes of the string at DS:SI to ES:DI, up to and with
   its zero; the record's 16th byte stays zero. Changes AL, CX, SI, DI. */
copy_name:
    movw    $15, %cx
1:  lodsb
    stosb
    testb   %al, %al
    loopnz  1b
    retw

/* TimeHookInstall() */
    .section .text.TimeHookInstall, "ax", @progbits
    .globl TimeHookInstall
TimeHookInstall:
    pushl   %ebx
    pushw   %es
    movw    $0x3521, %ax
    int     $0x21
    movw    %bx, old21
    movw    %es, old21 + 2
    movw    $0x2521, %ax
    movw    $hook, %dx
    int     $0x21
    popw    %es
    popl    %ebx
    retl

/* TimeHookRemove() */
    .section .text.TimeHookRemove, "ax", @progbits
    .globl TimeHookRemove
TimeHookRemove:
    pushw   %ds
    movw    $0x2521, %ax
    ldsw    old21, %dx
    int     $0x21
    popw    %ds
    retl

/* TimeHookRun(path, tail): EXEC's parameter block takes the caller's
   environment and this program's FCBs. DOS 2 keeps no register over an
   EXEC, so SS:SP and the segment registers come back from CS. */
    .section .text.TimeHookRun, "ax", @progbits
    .globl TimeHookRun
TimeHookRun:
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushl   %ebp
    pushw   %es
    movw    %dx, exec_tail
    movw    %cs, exec_tail + 2
    movw    %cs, exec_fcb1 + 2
    movw    %cs, exec_fcb2 + 2
    movw    %sp, saved_sp
    movw    %ax, %dx
    movw    $exec_block, %bx
    movw    $0x4B00, %ax
    int     $0x21
    movw    %cs, %bp
    cli
    movw    %bp, %ss
    movw    %cs:saved_sp, %sp
    sti
    movw    %bp, %ds
    movzwl  %sp, %esp
    jc      1f
    movb    $0x4D, %ah
    int     $0x21
    movzwl  %ax, %eax
    jmp     2f
1:  movl    $-1, %eax
2:  popw    %es
    popl    %ebp
    popl    %edi
    popl    %esi
    popl    %ebx
    retl

    .data
    .balign 2
    .globl TimeHookEnd
TimeHookEnd:
    .word   records
    .globl TimeHookReadCap
TimeHookReadCap:
    .word   0
exec_block:
    .word   0
exec_tail:
    .word   0, 0
exec_fcb1:
    .word   0x5C, 0
exec_fcb2:
    .word   0x6C, 0

    .bss
    .balign 4
old21:
    .space  4
current:
    .space  2
last:
    .space  2
saved_sp:
    .space  2
    .globl TimeHookDropped, TimeHookRecords
TimeHookDropped:
    .space  2
TimeHookRecords:
records:
    .space  kRecordSize * kRecords

    .section .note.GNU-stack, "", @progbits
