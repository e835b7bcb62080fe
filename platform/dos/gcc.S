/* The machine level of the DOS builds made with g++ -m16 (machine.h): the
   start-up, the software interrupts, far reads and stores, and the memory
   functions the compiler calls. DOS enters at offset 100h with
   CS = DS = ES = SS on the PSP.

   The compiler's convention (-mregparm=3 -mrtd): 32-bit near calls,
   arguments in EAX, EDX and ECX, the result in EAX; EBX, ESI, EDI, EBP and
   the direction flag (clear) are kept. Each function has a section of its
   own, so that the link drops those a program does not call. */

    .code16

/* argv[0], up to kMaxArgs words of the tail, and the null that ends argv.
   A tail holds at most 127 characters, so at most 64 words: none is lost. */
    .set kMaxArgs, 64
    .set kTailRoom, 128

/* Clears .bss, splits the command tail into argv and hands over to
   DosStart, which never returns. */
    .section .text.start, "ax", @progbits
    .globl _start
_start:
    cld
    /* The compiler's code addresses the stack through ESP: its upper half
       must be zero. */
    movzwl  %sp, %esp

    /* DOS gives a .COM the whole segment when it can, but with less free
       memory SP ends lower and the stack would run into .bss. */
    movl    $__end, %eax
    addl    $__stack_reserve, %eax
    cmpl    %eax, %esp
    jb      no_memory

    movw    $__bss_start, %di
    movw    $__bss_end, %cx
    subw    %di, %cx
    xorw    %ax, %ax
    rep stosb

    /* Copy the tail (length byte at 80h, text from 81h up to a CR) into
       DosTail, ending each word with a zero; blanks and tabs separate words. */
    movzbw  0x80, %cx
    cmpw    $kTailRoom - 1, %cx
    jbe     1f
    movw    $kTailRoom - 1, %cx
1:  movw    $0x81, %si
    movw    $DosTail, %di
    movw    $DosArgv + 4, %bx
    xorb    %ah, %ah                /* 1 while inside a word */
next_char:
    jcxz    tail_done
    decw    %cx
    lodsb
    cmpb    $0x0D, %al
    je      tail_done
    cmpb    $' ', %al
    je      blank
    cmpb    $0x09, %al
    je      blank
    testb   %ah, %ah
    jnz     store
    cmpw    $DosArgv + 4 * (kMaxArgs + 1), %bx
    jae     store
    movzwl  %di, %edx
    movl    %edx, (%bx)
    addw    $4, %bx
    movb    $1, %ah
store:
    stosb
    jmp     next_char
blank:
    testb   %ah, %ah
    jz      next_char
    xorb    %ah, %ah
    xorb    %al, %al
    stosb
    jmp     next_char
tail_done:
    xorb    %al, %al
    stosb

    movl    $program_name, DosArgv
    subw    $DosArgv, %bx
    shrw    $2, %bx
    movzwl  %bx, %ebx
    movl    %ebx, DosArgc
    calll   DosStart

no_memory:
    movw    $memory_message, %dx
    movb    $0x09, %ah
    int     $0x21
    movw    $0x4CFF, %ax
    int     $0x21

/* The body of DosInt21, DosInt10 and DosInt2F, shared: raises the
   interrupt of the stub at CX ("int n; retw") with the registers of the
   CallRegs at EAX and stores them back; the carry stays. A 16-bit near
   call from its entries, which return to the compiler's code. */
    .section .text.DosRaise, "ax", @progbits
DosRaise:
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushl   %ebp
    pushw   %es
    movw    %cx, %bp
    movw    %ax, %si
    movw    (%si), %ax
    movw    2(%si), %bx
    movw    4(%si), %cx
    movw    6(%si), %dx
    movw    8(%si), %di
    pushw   %si
    callw   *%bp
    popw    %si
    movw    %ax, (%si)
    movw    %bx, 2(%si)
    movw    %cx, 4(%si)
    movw    %dx, 6(%si)
    movw    %di, 8(%si)
    popw    %es
    popl    %ebp
    popl    %edi
    popl    %esi
    popl    %ebx
    retw

    .section .text.DosInt21, "ax", @progbits
    .globl DosInt21
DosInt21:
    movw    $1f, %cx
    callw   DosRaise
    sbbl    %eax, %eax
    negl    %eax
    retl
1:  int     $0x21
    retw

    .section .text.DosInt10, "ax", @progbits
    .globl DosInt10
DosInt10:
    movw    $1f, %cx
    callw   DosRaise
    retl
1:  int     $0x10
    retw

    .section .text.DosInt2F, "ax", @progbits
    .globl DosInt2F
DosInt2F:
    movw    $1f, %cx
    callw   DosRaise
    retl
1:  int     $0x2F
    retw

/* DosPeekByte(segment, offset) */
    .section .text.DosPeekByte, "ax", @progbits
    .globl DosPeekByte
DosPeekByte:
    pushw   %es
    movw    %ax, %es
    movzwl  %dx, %edx
    movzbl  %es:(%edx), %eax
    popw    %es
    retl

/* DosPokeWord(segment, offset, value) */
    .section .text.DosPokeWord, "ax", @progbits
    .globl DosPokeWord
DosPokeWord:
    pushw   %es
    movw    %ax, %es
    movzwl  %dx, %edx
    movw    %cx, %es:(%edx)
    popw    %es
    retl

/* DosScrollCells(scroll): both segment registers point at video memory for
   the string moves; nothing of the program's own data is touched until they
   are back. */
    .section .text.DosScrollCells, "ax", @progbits
    .globl DosScrollCells
DosScrollCells:
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushw   %ds
    pushw   %es
    movw    %ax, %bx
    movw    2(%bx), %si
    movw    4(%bx), %cx
    movw    6(%bx), %dx
    movw    8(%bx), %ax
    movw    (%bx), %bx
    movw    %bx, %ds
    movw    %bx, %es
    xorw    %di, %di
    rep movsw
    movw    %dx, %cx
    rep stosw
    popw    %es
    popw    %ds
    popl    %edi
    popl    %esi
    popl    %ebx
    retl

/* DosExit(status) */
    .section .text.DosExit, "ax", @progbits
    .globl DosExit
DosExit:
    movb    $0x4C, %ah
    int     $0x21

/* The memory functions, with DS = ES = the program's segment. */

/* memset(target, value, count) */
    .section .text.memset, "ax", @progbits
    .globl memset
memset:
    pushl   %edi
    pushl   %eax
    movw    %ax, %di
    movb    %dl, %al
    rep stosb
    popl    %eax
    popl    %edi
    retl

/* memcpy(target, source, count) */
    .section .text.memcpy, "ax", @progbits
    .globl memcpy
memcpy:
    pushl   %esi
    pushl   %edi
    movw    %ax, %di
    movw    %dx, %si
    rep movsb
    popl    %edi
    popl    %esi
    retl

/* memmove(target, source, count): an overlap with the target above the
   source is copied from the top down. */
    .section .text.memmove, "ax", @progbits
    .globl memmove
memmove:
    cmpw    %dx, %ax
    jbe     memcpy
    jcxz    memcpy
    pushl   %esi
    pushl   %edi
    movw    %ax, %di
    movw    %dx, %si
    addw    %cx, %di
    decw    %di
    addw    %cx, %si
    decw    %si
    std
    rep movsb
    cld
    popl    %edi
    popl    %esi
    retl

/* memchr(area, value, count): the first byte equal to value, or 0. */
    .section .text.memchr, "ax", @progbits
    .globl memchr
memchr:
    jcxz    1f
    pushl   %edi
    movw    %ax, %di
    movb    %dl, %al
    repne scasb
    movzwl  %di, %eax
    popl    %edi
    jne     1f
    decl    %eax
    retl
1:  xorl    %eax, %eax
    retl

/* memcmp(a, b, count): the difference of the first bytes that differ. */
    .section .text.memcmp, "ax", @progbits
    .globl memcmp
memcmp:
    pushl   %esi
    pushl   %edi
    movw    %ax, %si
    movw    %dx, %di
    xorl    %eax, %eax
    xorl    %edx, %edx
    jcxz    1f
    repe cmpsb
    je      1f
    movb    -1(%si), %al
    movb    -1(%di), %dl
    subl    %edx, %eax
1:  popl    %edi
    popl    %esi
    retl

    .section .rodata
program_name:
    .asciz  "EMUSHIFT"
memory_message:
    .ascii  "Not enough memory.\r\n$"

    .bss
    .balign 4
    .globl DosArgc, DosArgv
DosArgc:
    .space  4
DosArgv:
    .space  4 * (kMaxArgs + 2)
DosTail:
    .space  kTailRoom

    .section .note.GNU-stack, "", @progbits
