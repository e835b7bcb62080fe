; The machine level of the DOS build made with Open Watcom (machine.h): the
; start-up, the software interrupts, far reads and stores, the memory
; functions and the 32-bit arithmetic helpers the compiler calls. 8086
; instructions only. DOS enters at offset 100h with CS = DS = ES = SS on the
; PSP; code and data share the one segment DGROUP.
;
; The compiler's convention (watcall, small model): near calls, arguments in
; AX, DX, BX and CX, the result in AX (DX:AX for 32 bits); every register
; but the result's is kept, the direction flag clear. C names end with "_",
; data names begin with "_".

        .8086

kMaxArgs        equ 64          ; words of the command tail kept; a tail
kTailRoom       equ 128         ; holds at most 127 characters: none is lost
kStackReserve   equ 800h        ; room the stack must have above the data

DGROUP  group _TEXT, CONST, CONST2, _DATA, _BSS, _BSSEND

_TEXT   segment word public 'CODE'
        assume cs:DGROUP, ds:DGROUP, es:DGROUP, ss:DGROUP

        extrn   DosStart_:near
        public  _start

        org     100h

; Checks that the stack has its room, clears the data that are not in the
; file, splits the command tail into argv and hands over to DosStart.
_start:
        cld
        ; DOS gives a .COM the whole segment when it can, but with less free
        ; memory SP ends lower and the stack would run into the data.
        mov     ax, offset DGROUP:bss_end
        add     ax, kStackReserve
        jc      no_memory
        cmp     sp, ax
        jb      no_memory

        mov     di, offset DGROUP:bss_start
        mov     cx, offset DGROUP:bss_end
        sub     cx, di
        xor     al, al
        rep     stosb

        ; Copy the tail (length byte at 80h, text from 81h up to a CR) into
        ; the tail buffer, ending each word with a zero; blanks and tabs
        ; separate words.
        xor     ch, ch
        mov     cl, ds:[80h]
        cmp     cx, kTailRoom - 1
        jbe     tail_length_ok
        mov     cx, kTailRoom - 1
tail_length_ok:
        mov     si, 81h
        mov     di, offset DGROUP:tail
        mov     bx, offset DGROUP:_DosArgv + 2
        xor     ah, ah                  ; 1 while inside a word
next_char:
        jcxz    tail_done
        dec     cx
        lodsb
        cmp     al, 0Dh
        je      tail_done
        cmp     al, ' '
        je      blank
        cmp     al, 09h
        je      blank
        test    ah, ah
        jnz     store
        cmp     bx, offset DGROUP:_DosArgv + 2 * (kMaxArgs + 1)
        jae     store
        mov     [bx], di
        add     bx, 2
        mov     ah, 1
store:
        stosb
        jmp     next_char
blank:
        test    ah, ah
        jz      next_char
        xor     ax, ax
        stosb
        jmp     next_char
tail_done:
        xor     al, al
        stosb

        mov     word ptr _DosArgv, offset DGROUP:program_name
        sub     bx, offset DGROUP:_DosArgv
        shr     bx, 1
        mov     _DosArgc, bx
        call    DosStart_

no_memory:
        mov     dx, offset DGROUP:memory_message
        mov     ah, 09h
        int     21h
        mov     ax, 4CFFh
        int     21h

; The body of DosInt21, DosInt10 and DosInt2F: raises INT number with the
; registers of the CallRegs at AX and stores them back; the carry stays.
raise   macro   number
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    bp
        push    es
        mov     si, ax
        mov     ax, [si]
        mov     bx, [si + 2]
        mov     cx, [si + 4]
        mov     dx, [si + 6]
        mov     di, [si + 8]
        push    si
        int     number
        pop     si
        mov     [si], ax
        mov     [si + 2], bx
        mov     [si + 4], cx
        mov     [si + 6], dx
        mov     [si + 8], di
        pop     es
        pop     bp
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        endm

        public  DosInt21_
DosInt21_:
        raise   21h
        sbb     ax, ax
        neg     ax
        ret

        public  DosInt10_
DosInt10_:
        raise   10h
        ret

        public  DosInt2F_
DosInt2F_:
        raise   2Fh
        ret

; DosPeekByte(segment, offset)
        public  DosPeekByte_
DosPeekByte_:
        push    bx
        push    es
        mov     es, ax
        mov     bx, dx
        mov     al, es:[bx]
        xor     ah, ah
        pop     es
        pop     bx
        ret

; DosPokeWord(segment, offset, value)
        public  DosPokeWord_
DosPokeWord_:
        push    di
        push    es
        mov     es, ax
        mov     di, dx
        mov     es:[di], bx
        pop     es
        pop     di
        ret

; DosScrollCells(scroll): both segment registers point at video memory for
; the string moves; nothing of the program's own data is touched until they
; are back.
        public  DosScrollCells_
DosScrollCells_:
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    ds
        push    es
        mov     bx, ax
        mov     si, [bx + 2]
        mov     cx, [bx + 4]
        mov     dx, [bx + 6]
        mov     ax, [bx + 8]
        mov     bx, [bx]
        mov     ds, bx
        mov     es, bx
        xor     di, di
        rep     movsw
        mov     cx, dx
        rep     stosw
        pop     es
        pop     ds
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        ret

; DosExit(status)
        public  DosExit_
DosExit_:
        mov     ah, 4Ch
        int     21h

; memchr(area, value, count): the first byte equal to value, or 0.
        public  memchr_
memchr_:
        push    bx
        push    cx
        push    di
        mov     cx, bx
        mov     di, ax
        mov     al, dl
        xor     bx, bx
        jcxz    memchr_done
        repne   scasb
        jne     memchr_done
        lea     bx, [di - 1]
memchr_done:
        mov     ax, bx
        pop     di
        pop     cx
        pop     bx
        ret

; memcpy(target, source, count)
        public  memcpy_
memcpy_:
        push    cx
        push    si
        push    di
        mov     cx, bx
        mov     di, ax
        mov     si, dx
        rep     movsb
        pop     di
        pop     si
        pop     cx
        ret

; memset(target, value, count)
        public  memset_
memset_:
        push    cx
        push    di
        push    ax
        mov     cx, bx
        mov     di, ax
        mov     al, dl
        rep     stosb
        pop     ax
        pop     di
        pop     cx
        ret

; The 32-bit helpers: DX:AX is the left operand, CX:BX the right one.

; __U4M, __I4M: DX:AX = DX:AX * CX:BX, the low 32 bits (the same for signed
; and unsigned operands). CX and BX are kept.
        public  __U4M, __I4M
__U4M:
__I4M:
        push    cx
        push    si
        mov     si, ax                  ; the left low word
        mov     ax, dx
        mul     bx                      ; left high * right low
        xchg    ax, cx                  ; CX = that, AX = the right high word
        mul     si                      ; right high * left low
        add     cx, ax                  ; the cross products, high word
        mov     ax, si
        mul     bx                      ; left low * right low
        add     dx, cx
        pop     si
        pop     cx
        ret

; __U4D: DX:AX = DX:AX / CX:BX and CX:BX = the remainder, unsigned. A zero
; divisor raises the processor's divide error, as a 16-bit division does.
        public  __U4D
__U4D:
        test    cx, cx
        jnz     u4d_long
        ; A 16-bit divisor: the high word first, its remainder carried into
        ; the division of the low word.
        mov     cx, ax
        mov     ax, dx
        xor     dx, dx
        div     bx
        xchg    ax, cx                  ; CX = the quotient's high word
        div     bx
        mov     bx, dx
        mov     dx, cx
        xor     cx, cx
        ret
u4d_long:
        ; Shift and subtract, one quotient bit a step: the dividend shifts
        ; out of DX:AX into the remainder DI:SI while the quotient shifts in.
        push    si
        push    di
        push    bp
        xor     si, si
        xor     di, di
        mov     bp, 32
u4d_step:
        shl     ax, 1
        rcl     dx, 1
        rcl     si, 1
        rcl     di, 1
        jc      u4d_subtract            ; 33 bits are above any divisor
        cmp     di, cx
        jb      u4d_next
        ja      u4d_subtract
        cmp     si, bx
        jb      u4d_next
u4d_subtract:
        sub     si, bx
        sbb     di, cx
        inc     ax                      ; the bit shifted in was 0
u4d_next:
        dec     bp
        jnz     u4d_step
        mov     bx, si
        mov     cx, di
        pop     bp
        pop     di
        pop     si
        ret

; __I4D: DX:AX = DX:AX / CX:BX rounded toward zero and CX:BX = the
; remainder, which takes the dividend's sign.
        public  __I4D
__I4D:
        push    si
        xor     si, si                  ; bit 0: negate the quotient, bit 1: the remainder
        test    dx, dx
        jns     i4d_left_positive
        neg     dx
        neg     ax
        sbb     dx, 0
        mov     si, 3
i4d_left_positive:
        test    cx, cx
        jns     i4d_right_positive
        neg     cx
        neg     bx
        sbb     cx, 0
        xor     si, 1
i4d_right_positive:
        call    __U4D
        test    si, 1
        jz      i4d_quotient_done
        neg     dx
        neg     ax
        sbb     dx, 0
i4d_quotient_done:
        test    si, 2
        jz      i4d_remainder_done
        neg     cx
        neg     bx
        sbb     cx, 0
i4d_remainder_done:
        pop     si
        ret

_TEXT   ends

CONST   segment word public 'DATA'
program_name    db      'EMUSHIFT', 0
memory_message  db      'Not enough memory.', 0Dh, 0Ah, '$'
CONST   ends

CONST2  segment word public 'DATA'
CONST2  ends

_DATA   segment word public 'DATA'
_DATA   ends

_BSS    segment word public 'BSS'
bss_start       label   byte
        public  _DosArgc, _DosArgv
_DosArgc        dw      ?
_DosArgv        dw      kMaxArgs + 2 dup (?)
tail            db      kTailRoom dup (?)
_BSS    ends

; Last in the group: its start is the end of the data.
_BSSEND segment word public 'BSS'
bss_end         label   byte
_BSSEND ends

        end     _start
