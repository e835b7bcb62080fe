/* The front of both packed EMUSHIFT.COM files (8086 and 80386): unpacks the
   program that com_pack.cpp packed behind it to offset 100h and starts it
   there, as DOS would have. 8086 instructions only, so that it runs on every
   machine either program ran on; GNU as, so that both builds have it.

   The packed data: a stream of items, its bits read a byte at a time,
   highest first, from where the unpacker next reads when it needs a bit and
   has none; the bytes of the items lie between. A count is an interleaved
   Elias gamma code: from 1, while a bit is 0 the next bit is shifted in, a
   1 ends it. The first item is bytes as they are: a count, then the bytes.
   After bytes, a bit: 0 a match at the last distance (a count, its
   length), 1 a match at a new distance. After a match, a bit: 0 bytes as
   they are, 1 a match at a new distance: a count, its distance minus one
   over 256, plus one; a byte, the rest; a count, its length minus one. The
   last distance is 1 at the start. The data end where the program does.

   The program, its data and the unpacker overlap where they lie: the
   decoder moves to the address com_pack.cpp chose (past the end of the
   unpacked image), the data to just below it, and the program is made from 100h up under them,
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
   where they stand. BH holds the bits not yet used, followed by a 1. An
   8088 pays more for a call than for the few bytes of a bit read, a count
   or a copy, so those are written out where they are needed. */

/* The carry: the next bit. A new byte is wanted once in eight, so its
   read lies out of the way, in subsection 1, behind the decoder. */
    .macro  bit
    addb    %bh, %bh
    jz      .Lrefill\@
.Lbit\@:
    .subsection 1
.Lrefill\@:
    movb    (%si), %bh
    incw    %si
    adcb    %bh, %bh
    jmp     .Lbit\@
    .subsection 0
    .endm

/* CX: a count. */
    .macro  count
    movw    $1, %cx
.Lcount\@:
    bit
    jc      .Lcounted\@
    bit
    adcw    %cx, %cx
    jmp     .Lcount\@
.Lcounted\@:
    .endm

/* CX bytes from BP back, byte by byte, so that a match may repeat the bytes
   it makes; the flags then tell whether the image is whole (above or equal). */
    .macro  copy
    movw    %si, %ax
    movw    %di, %si
    subw    %bp, %si
    rep movsb
    movw    %ax, %si
    cmpw    %dx, %di
    .endm

decoder:
    movw    %di, %si
    movw    $0x100, %di
    movb    $0x80, %bh
    movw    $1, %bp                 /* BP: the last distance */
bytes:
    count
    rep movsb
    cmpw    %dx, %di
    jae     unpacked
    bit
    jc      new_distance
    count
    copy
    jae     unpacked
    bit
    jnc     bytes
new_distance:
    count
    decw    %cx
    movb    %cl, %ch
    lodsb
    movb    %al, %cl
    incw    %cx
    movw    %cx, %bp
    count
    incw    %cx
    copy
    jae     unpacked
    bit
    jnc     bytes
    jmp     new_distance

unpacked:
    movw    $0x100, %ax
    jmp     *%ax
/* The packed data follow, past the reads of new bytes. */
    .subsection 2
decoder_end:

    .section .note.GNU-stack, "", @progbits
