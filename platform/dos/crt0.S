/* Start-up of the DOS .COM: DOS enters at offset 100h with CS = DS = ES = SS
   on the PSP. Clears .bss, splits the command tail into argv and hands over
   to DosStart (os_dos.cpp), which never returns. */

    .code16

/* argv[0], up to kMaxArgs words of the tail, and the null that ends argv.
   A tail holds at most 127 characters, so at most 64 words: none is lost. */
    .set kMaxArgs, 64
    .set kTailRoom, 128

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
