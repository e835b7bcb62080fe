; The front of the packed 8086 EMUSHIFT.COM: unpacks the program that
; com_pack.cpp packed behind it to offset 100h and starts it there, as DOS
; would have. 8086 instructions only.
;
; The packed data: groups of a flag byte and eight items, the flag's bits
; from the lowest one up telling each item: 1 a byte as it is, 0 a match of
; two bytes, the low eight bits of the distance back minus one, then its
; four high bits below the length minus two in the upper four.
;
; The program and the data overlap where they lie: the unpacker and the
; data move first above the end of the unpacked image, and run from there.

        .8086

kStackRoom      equ 100h        ; what the stack needs while this runs

DGROUP  group _TEXT

_TEXT   segment word public 'CODE'
        assume cs:DGROUP, ds:DGROUP, es:DGROUP, ss:DGROUP
        public  _start, entry

        org     100h

_start:
        jmp     short entry
; Set by com_pack.cpp: the unpacked image's length and the packed data's.
unpacked_length dw      0
packed_length   dw      0
memory_message  db      'Not enough memory.', 0Dh, 0Ah, '$'

entry:
        cld
        ; The unpacker and the data go to a paragraph 256 bytes past the
        ; unpacked image, and the stack must stay clear of them.
        mov     bx, unpacked_length
        add     bx, 100h + 100h + 0Fh
        and     bl, 0F0h
        mov     cx, offset decoder_end - offset decoder
        add     cx, packed_length
        mov     ax, bx
        add     ax, cx
        jc      no_memory
        add     ax, kStackRoom
        jc      no_memory
        cmp     sp, ax
        jb      no_memory
        mov     dx, unpacked_length
        add     dx, 100h                ; DX: the end of the unpacked image
        mov     si, offset decoder
        mov     di, bx
        rep     movsb
        jmp     bx

no_memory:
        mov     dx, offset memory_message
        mov     ah, 09h
        int     21h
        mov     ax, 4CFFh
        int     21h

; From here on the code runs where it was moved to, BX its start: only
; jumps relative to where they stand.
decoder:
        lea     si, [bx + (offset decoder_end - offset decoder)]
        mov     di, 100h
next_group:
        ; The end is looked for once a group: the last one may make up to
        ; eight items more, past the image and short of the unpacker.
        cmp     di, dx
        jae     unpacked
        lodsb
        mov     bh, al                  ; the flags of the group's items
        ; A byte as it is costs a shift, a jump not taken and a move.
        irp     n, <0, 1, 2, 3, 4, 5, 6, 7>
        shr     bh, 1
        jnc     short match&n
        movsb
item&n:
        endm
        jmp     short next_group
        irp     n, <0, 1, 2, 3, 4, 5, 6, 7>
match&n:
        call    match
        jmp     short item&n
        endm

match:
        lodsw                           ; AL: distance low, AH: length, distance high
        mov     cl, ah
        shr     cl, 1
        shr     cl, 1
        shr     cl, 1
        shr     cl, 1
        add     cl, 2
        xor     ch, ch
        and     ah, 0Fh
        inc     ax
        push    si
        mov     si, di
        sub     si, ax
        ; Byte by byte, so that a match may repeat the bytes it makes.
        rep     movsb
        pop     si
        ret

unpacked:
        mov     ax, 100h
        jmp     ax
; The packed data follow.
decoder_end:

_TEXT   ends

        end     _start
