/* The front of both packed EMUSHIFT.COM files (8086 and 80386): unpacks the
   program that com_pack.cpp packed behind it to offset 100h and starts it
   there, as DOS would have. 8086 instructions only, so that it runs on every
   machine either program ran on; GNU as, so that both builds have it.

   The packed data: groups of a flag byte and eight items, the flag's bits
   from the lowest one up telling each item: 1 a byte as it is, 0 a match of
   two bytes, the low eight bits of the distance back minus one, then its
   four high bits below the length minus two in the upper four.

   The program, its data and the unpacker overlap where they lie: the
   decoder moves to the address com_pack.cpp chose (past the end of the
   unpacked image, clear of what the last group may write past it), the
   data to just below it, and the program is made from 100h up under them,
   in place: com_pack.cpp chose the address so that what is made never
   reaches data not yet read, and the room needed is not much more than the
   image's. */

    .code16
    .arch i8086

    .set kStackRoom, 0x100      /* what the stack needs while this runs */

    .section .text.start, "ax", @progbits
    .globl _start, entry
_start:
    jmp     entry
/* Set by com_pack.cpp: the unpacked image's length, the packed data's, and
   where the decoder runs (the data end there). */
unpacked_length:
    .word   0
packed_length:
    .word   0
decoder_at:
    .word   0
memory_message:
    .ascii  "Not enough memory.\r\n$"

entry:
    cld
    /* The stack must stay clear of the decoder. */
    movw    decoder_at, %bx
    movw    %bx, %ax
    addw    $decoder_end - decoder + kStackRoom, %ax
    jc      no_memory
    cmpw    %ax, %sp
    jb      no_memory
    movw    $decoder, %si
    movw    %bx, %di
    movw    $decoder_end - decoder, %cx
    rep movsb
    /* The data up to end at BX, from the top down: they may overlap where
       they lie. */
    movw    packed_length, %cx
    movw    $decoder_end - 1, %si
    addw    %cx, %si
    leaw    -1(%bx), %di
    std
    rep movsb
    cld
    incw    %di                     /* DI: the data */
    movw    unpacked_length, %dx
    addw    $0x100, %dx             /* DX: the end of the unpacked image */
    jmp     *%bx

no_memory:
    movw    $memory_message, %dx
    movb    $0x09, %ah
    int     $0x21
    movw    $0x4CFF, %ax
    int     $0x21

/* From here on the code runs where it was moved to: only jumps relative to
   where they stand. */
decoder:
    movw    %di, %si
    movw    $0x100, %di
next_group:
    /* The end is looked for once a group: the last one may make up to
       eight items more, past the image and short of the unpacker. */
    cmpw    %dx, %di
    jae     unpacked
    lodsb
    movb    %al, %bh                /* the flags of the group's items */
    /* A byte as it is costs a shift, a jump not taken and a move. */
    .irp n, 0, 1, 2, 3, 4, 5, 6, 7
    shrb    $1, %bh
    jnc     match\n
    movsb
item\n:
    .endr
    jmp     next_group
    .irp n, 0, 1, 2, 3, 4, 5, 6, 7
match\n:
    call    match
    jmp     item\n
    .endr

match:
    lodsw                           /* AL: distance low, AH: length, distance high */
    movb    %ah, %cl
    shrb    $1, %cl
    shrb    $1, %cl
    shrb    $1, %cl
    shrb    $1, %cl
    addb    $2, %cl
    xorb    %ch, %ch
    andb    $0x0F, %ah
    incw    %ax
    pushw   %si
    movw    %di, %si
    subw    %ax, %si
    /* Byte by byte, so that a match may repeat the bytes it makes. */
    rep movsb
    popw    %si
    ret

unpacked:
    movw    $0x100, %ax
    jmp     *%ax
/* The packed data follow. */
decoder_end:

    .section .note.GNU-stack, "", @progbits
