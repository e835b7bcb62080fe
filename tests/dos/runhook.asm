; RUNHOOK.COM: runs a DOS program for the real-DOS test lanes (FreeDOS in
; QEMU, the 8088 PC in MAME) with the machine watched or cut under it.
; 8086 code, so that one tool serves both lanes.
;
;   RUNHOOK [/Vm.nn] [/Rn] [/Wn] [/C] [/E] [/B] [/M] program [arguments]
;   RUNHOOK /X
;   RUNHOOK /S
;
;   /Vm.nn  INT 21h function 30h reports DOS m.nn to the program
;   /Rn     short reads: every read (INT 21h function 3Fh) asks DOS for at
;           most n bytes, and its count goes back to the program as it is,
;           as a network drive may answer
;   /Wn     power cut: the n-th BIOS disk write (INT 13h 03h or 43h) after
;           the start ends the machine dead, without that write and without
;           flushing anything: port 0F4h gets 10h (QEMU's isa-debug-exit
;           then exits with status 33)
;   /C      RUNHOOK.TXT in the current directory gets what the run did:
;           "writes W calls C breaks B type T errorlevel E" (disk writes,
;           all INT 13h calls, Ctrl-Breaks the BIOS saw, how the program
;           ended: 0 normally, 1 by Ctrl-C or Ctrl-Break, and its
;           errorlevel)
;   /E      once the program has ended (and RUNHOOK.TXT is written), ends
;           the machine as /X does, without going back to the shell
;   /B      Ctrl-Break window: "G" goes to COM1 just before the program
;           starts and "D" once it has ended, so that the host presses
;           Ctrl-Break only while it runs; the breaks still in flight are
;           swallowed afterwards, so that the batch goes on. The program
;           starts with a handler that ignores them, until it sets its own.
;   /S      no program: checks the keyboard through DOS (function 0Bh,
;           where DOS acts on a Ctrl-C or Ctrl-Break) for about 1.5 s, then
;           ends with errorlevel 0, unless a break ended it first (its
;           handler asks DOS to); the control of the Ctrl-Break rows
;   /M      marks for the benchmark's watcher on port 0F5h: 1 before the
;           program is loaded, 5 once it is loaded (EXEC only loads it,
;           function 4B01h, and it is started from here), 2 once it has
;           ended, 3 and 4 around every INT 13h call (before 3, its sector
;           count goes to port 0F7h and its function to 0F6h, where the
;           watcher reads CX and DX), and every INT 21h call of the
;           program (AL to port 0F9h, then AH to 0F8h), with 6 once it
;           returns (the calls that end the program do not)
;   /X      writes out DOS's buffers (INT 21h 0Dh) and ends the machine:
;           port 0F4h gets 0 (QEMU exits with status 1; MAME's watcher
;           ends MAME)
;
; The errorlevel is the program's, 255 when it could not be run.

        cpu     8086
        org     100h

kCutPort        equ     0F4h
kMarkPort       equ     0F5h
kMarkFunction   equ     0F6h
kMarkCount      equ     0F7h
kMarkDos        equ     0F8h
kMarkDosAl      equ     0F9h
kCom1           equ     3F8h

start:
        mov     sp, stack_top
        ; Keep only this program's paragraphs, so that EXEC has the rest.
        mov     bx, (stack_top - start + 100h + 15) / 16
        mov     ah, 4Ah
        int     21h

        mov     si, 81h
options:
        call    skip_blanks
        cmp     al, '/'
        jne     program
        inc     si
        lodsb
        and     al, 0DFh                ; the letter in capitals
        cmp     al, 'V'
        je      opt_version
        cmp     al, 'R'
        je      opt_reads
        cmp     al, 'W'
        je      opt_cut
        cmp     al, 'C'
        je      opt_count
        cmp     al, 'B'
        je      opt_break
        cmp     al, 'M'
        je      opt_marks
        cmp     al, 'X'
        je      opt_exit
        cmp     al, 'S'
        je      opt_spin
        cmp     al, 'E'
        je      opt_end
        jmp     usage

opt_version:
        call    read_number
        mov     [fake_major], al
        cmp     byte [si], '.'
        jne     usage
        inc     si
        call    read_number
        mov     [fake_minor], al
        mov     byte [fake_version], 1
        jmp     options
opt_reads:
        call    read_number
        mov     [read_cap], ax
        jmp     options
opt_cut:
        call    read_number
        mov     [cut_at], ax
        jmp     options
opt_count:
        mov     byte [count], 1
        jmp     options
opt_break:
        mov     byte [break_window], 1
        jmp     options
opt_marks:
        mov     byte [marks], 1
        jmp     options
opt_end:
        mov     byte [end_machine], 1
        jmp     options
opt_exit:
        mov     ah, 0Dh
        int     21h
        mov     al, 0
        out     kCutPort, al
        ; Where nothing listens on the port: stop here all the same.
        cli
.halt:  hlt
        jmp     .halt

opt_spin:
        ; A break ends this program: its handler asks DOS to (carry set).
        mov     ax, 2523h
        mov     dx, abort_break
        int     21h
        push    ds
        xor     ax, ax
        mov     ds, ax
        mov     bx, [46Ch]
.check: pop     ds
        push    ds
        mov     ah, 0Bh
        int     21h
        xor     ax, ax
        mov     ds, ax
        mov     ax, [46Ch]
        sub     ax, bx
        cmp     ax, 27
        jb      .check
        pop     ds
        mov     ax, 4C00h
        int     21h

; The program's path runs to the next blank; the rest of the tail, from
; that blank on, is the program's own tail.
program:
        cmp     al, 0Dh
        je      usage
        mov     di, path
.copy:  lodsb
        cmp     al, ' '
        je      .end
        cmp     al, 9
        je      .end
        cmp     al, 0Dh
        je      .end
        stosb
        jmp     .copy
.end:   mov     byte [di], 0
        dec     si
        mov     di, tail + 1
        xor     cx, cx
.tail:  lodsb
        stosb
        cmp     al, 0Dh
        je      .done
        inc     cx
        jmp     .tail
.done:  mov     [tail], cl

        call    install
        cmp     byte [break_window], 0
        je      .run
        ; This program ignores Ctrl-C and Ctrl-Break: a break that DOS acts
        ; on outside the program under test (before its start, at its end)
        ; would go to the shell's handler, which notes it and then stops
        ; the batch to ask whether to end it. The program starts with this
        ; handler too, until it installs its own.
        mov     ax, 2523h
        mov     dx, ignore_break
        int     21h
        mov     al, 'G'
        call    to_com1
.run:   mov     al, 1
        call    mark
        mov     [exec_tail + 2], cs
        mov     [exec_fcb1 + 2], cs
        mov     [exec_fcb2 + 2], cs
        mov     [saved_sp], sp
        mov     dx, path
        mov     bx, exec_block
        mov     ax, 4B00h
        cmp     byte [marks], 0
        je      .exec
        mov     al, 01h
.exec:  int     21h
        ; DOS 2 keeps no register over an EXEC. With /M this is reached
        ; twice: once the program is loaded, and once it has ended (DOS
        ; goes back to where EXEC was called, the carry clear).
        mov     bp, cs
        cli
        mov     ss, bp
        mov     sp, [cs:saved_sp]
        sti
        mov     ds, bp
        mov     es, bp
        mov     byte [result], 255
        jc      .ended
        cmp     byte [marks], 0
        je      .waited
        cmp     byte [started], 0
        jne     .waited
        mov     byte [started], 1
        ; DOS keeps the registers of the EXEC call on the stack below
        ; saved_sp and goes back through them when the program ends: the
        ; calls from here on push theirs well below.
        sub     sp, 128
        ; Started as DOS starts a program: DS and ES its PSP (which EXEC
        ; made the current one), on its stack, without the word for AX
        ; that EXEC left on top (the validity of its FCBs' drives).
        mov     ah, 62h
        int     21h
        mov     al, 5
        call    mark
        mov     cx, [exec_cs]
        mov     dx, [exec_ip]
        cli
        mov     ss, [exec_ss]
        mov     sp, [exec_sp]
        sti
        pop     ax
        push    cx
        push    dx
        mov     ds, bx
        mov     es, bx
        retf
.waited:
        mov     ah, 4Dh
        int     21h
        mov     [result], al
        mov     [end_type], ah
.ended: mov     byte [running], 0
        mov     al, 2
        call    mark
        cmp     byte [break_window], 0
        je      .unhook
        mov     al, 'D'
        call    to_com1
        call    swallow_breaks
.unhook:
        call    remove
        cmp     byte [count], 0
        je      .exit
        call    write_counts
.exit:  cmp     byte [end_machine], 0
        jne     opt_exit
        mov     al, [result]
        mov     ah, 4Ch
        int     21h

usage:
        mov     dx, usage_text
        mov     ah, 9
        int     21h
        mov     ax, 4CFFh
        int     21h

; ---- The hooks -------------------------------------------------------------

; INT 21h: function 30h answers with the version of /V, function 3Fh reads
; at most the bytes of /R; with /M every call of the program's is marked
; (AH on port 0F8h, AL on 0F9h), and its return (6 on port 0F5h).
hook21:
        cmp     ah, 3Fh
        jne     .other
        cmp     cx, [cs:read_cap]
        jbe     .other
        cmp     word [cs:read_cap], 0
        je      .other
        ; The caller's CX comes back; DOS's flags and count go back as
        ; they are.
        push    cx
        mov     cx, [cs:read_cap]
        call    mark_call
        pushf
        call    far [cs:old21]
        call    mark_back
        pop     cx
        retf    2
.other: cmp     byte [cs:fake_version], 0
        je      .real
        cmp     ah, 30h
        je      .version
.real:  call    mark_call
        jz      .chain
        pushf
        call    far [cs:old21]
        ; DOS's flags (its carry) go back to the caller: nothing from here
        ; on changes them.
        call    mark_back
        retf    2
.chain: jmp     far [cs:old21]
.version:
        call    mark_call
        pushf
        call    far [cs:old21]
        mov     al, [cs:fake_major]
        mov     ah, [cs:fake_minor]
        call    mark_back
        iret

; With /M, while the program runs: marks the DOS call in AX (AL on port
; 0F9h, then AH on 0F8h). ZF set when the call is not marked.
mark_call:
        cmp     byte [cs:marks], 0
        je      .done
        cmp     byte [cs:running], 0
        je      .done
        out     kMarkDosAl, al
        push    ax
        mov     al, ah
        out     kMarkDos, al
        pop     ax
.done:  ret

; Marks a DOS call's return (6 on port 0F5h) as mark_call marked the call;
; keeps the flags.
mark_back:
        pushf
        cmp     byte [cs:marks], 0
        je      .done
        cmp     byte [cs:running], 0
        je      .done
        push    ax
        mov     al, 6
        out     kMarkPort, al
        pop     ax
.done:  popf
        ret

; INT 13h: counts the calls and the writes, cuts the power at the write of
; /W, and marks every call for the benchmark.
hook13:
        cmp     byte [cs:running], 0
        je      .chain
        inc     word [cs:calls]
        cmp     ah, 03h
        je      .write
        cmp     ah, 43h
        jne     .call
.write: inc     word [cs:writes]
        push    ax
        mov     ax, [cs:writes]
        cmp     ax, [cs:cut_at]
        pop     ax
        jne     .call
        ; The power cut: nothing more reaches the disk.
        mov     al, 10h
        out     kCutPort, al
        cli
.dead:  hlt
        jmp     .dead
.call:  cmp     byte [cs:marks], 0
        je      .chain
        out     kMarkCount, al
        push    ax
        mov     al, ah
        out     kMarkFunction, al
        mov     al, 3
        out     kMarkPort, al
        pop     ax
        pushf
        call    far [cs:old13]
        ; The BIOS's flags (its carry) go back to the caller.
        push    ax
        mov     al, 4
        out     kMarkPort, al
        pop     ax
        retf    2
.chain: jmp     far [cs:old13]

; INT 1Bh, the BIOS's Ctrl-Break: counted, then handed on to DOS.
hook1b:
        cmp     byte [cs:running], 0
        je      .chain
        inc     word [cs:breaks]
.chain: jmp     far [cs:old1b]

ignore_break:
        iret

abort_break:
        stc
        retf

; ---- Pieces ----------------------------------------------------------------

; Saves the vectors and points INT 13h, 1Bh and (with /V, /R or /M) 21h here; from
; now on the hooks count.
install:
        mov     ax, 3513h
        int     21h
        mov     [old13], bx
        mov     [old13 + 2], es
        mov     ax, 351Bh
        int     21h
        mov     [old1b], bx
        mov     [old1b + 2], es
        mov     ax, 3521h
        int     21h
        mov     [old21], bx
        mov     [old21 + 2], es
        push    cs
        pop     es
        mov     ax, 2513h
        mov     dx, hook13
        int     21h
        mov     ax, 251Bh
        mov     dx, hook1b
        int     21h
        call    hooks_dos
        jz      .done
        mov     ax, 2521h
        mov     dx, hook21
        int     21h
.done:  mov     byte [running], 1
        ret

; Puts the vectors back.
remove:
        push    ds
        mov     ax, 2513h
        lds     dx, [old13]
        int     21h
        pop     ds
        push    ds
        mov     ax, 251Bh
        lds     dx, [old1b]
        int     21h
        pop     ds
        call    hooks_dos
        jz      .done
        push    ds
        mov     ax, 2521h
        lds     dx, [old21]
        int     21h
        pop     ds
.done:  ret

; ZF clear when INT 21h is hooked: for /V, /R or /M.
hooks_dos:
        mov     al, [fake_version]
        or      al, [marks]
        or      al, [read_cap]
        or      al, [read_cap + 1]
        ret

; Sends AL to the first serial port, when there is one.
to_com1:
        mov     dx, kCom1
        out     dx, al
        ret

; AL to the mark port, with /M.
mark:
        cmp     byte [marks], 0
        je      .done
        out     kMarkPort, al
.done:  ret

; Waits about a third of a second for the Ctrl-Breaks still on their way,
; lets DOS see any it noted (function 0Bh checks for a break, which the
; ignoring handler takes), and empties the keyboard buffer.
swallow_breaks:
        push    ds
        xor     ax, ax
        mov     ds, ax
        mov     bx, [46Ch]
.wait:  mov     ax, [46Ch]
        sub     ax, bx
        cmp     ax, 6
        jb      .wait
        ; The BIOS's own note of a break.
        and     byte [471h], 7Fh
        pop     ds
.drain: mov     ah, 0Bh
        int     21h
        mov     ah, 1
        int     16h
        jz      .empty
        mov     ah, 0
        int     16h
        jmp     .drain
.empty: ret

; Writes RUNHOOK.TXT: "writes W calls C breaks B type T errorlevel E", CR LF.
write_counts:
        mov     di, line
        mov     si, word_writes
        call    copy_text
        mov     ax, [writes]
        call    put_number
        mov     si, word_calls
        call    copy_text
        mov     ax, [calls]
        call    put_number
        mov     si, word_breaks
        call    copy_text
        mov     ax, [breaks]
        call    put_number
        mov     si, word_type
        call    copy_text
        mov     al, [end_type]
        xor     ah, ah
        call    put_number
        mov     si, word_errorlevel
        call    copy_text
        mov     al, [result]
        xor     ah, ah
        call    put_number
        mov     ax, 0A0Dh
        stosw
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, counts_name
        int     21h
        jc      .done
        mov     bx, ax
        mov     cx, di
        sub     cx, line
        mov     dx, line
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.done:  ret

; Copies the zero-ended text at SI to DI, without its zero.
copy_text:
        lodsb
        test    al, al
        jz      .done
        stosb
        jmp     copy_text
.done:  ret

; Writes AX in decimal at DI.
put_number:
        mov     bx, 10
        xor     cx, cx
.split: xor     dx, dx
        div     bx
        push    dx
        inc     cx
        test    ax, ax
        jnz     .split
.put:   pop     ax
        add     al, '0'
        stosb
        loop    .put
        ret

; Skips blanks and tabs at SI; AL is the first other character.
skip_blanks:
        lodsb
        cmp     al, ' '
        je      skip_blanks
        cmp     al, 9
        je      skip_blanks
        dec     si
        ret

; Reads a decimal number at SI into AX.
read_number:
        xor     ax, ax
        mov     bx, 10
.digit: mov     cl, [si]
        sub     cl, '0'
        cmp     cl, 9
        ja      .done
        mul     bx
        xor     ch, ch
        add     ax, cx
        inc     si
        jmp     .digit
.done:  ret

; ---- Data ------------------------------------------------------------------

usage_text      db      'usage: RUNHOOK [/Vm.nn] [/Rn] [/Wn] [/C] [/E] [/B] [/M] program [arguments]', 13, 10
                db      '       RUNHOOK /X', 13, 10, '       RUNHOOK /S', 13, 10, '$'
counts_name     db      'RUNHOOK.TXT', 0
word_writes     db      'writes ', 0
word_calls      db      ' calls ', 0
word_breaks     db      ' breaks ', 0
word_type       db      ' type ', 0
word_errorlevel db      ' errorlevel ', 0

        align   2
exec_block      dw      0               ; the caller's environment
exec_tail       dw      tail, 0
exec_fcb1       dw      5Ch, 0
exec_fcb2       dw      6Ch, 0
exec_sp         dw      0               ; EXEC 4B01h fills these in
exec_ss         dw      0
exec_ip         dw      0
exec_cs         dw      0
cut_at          dw      0
read_cap        dw      0
writes          dw      0
calls           dw      0
breaks          dw      0
old13           dd      0
old1b           dd      0
old21           dd      0
saved_sp        dw      0
fake_version    db      0
fake_major      db      0
fake_minor      db      0
count           db      0
break_window    db      0
marks           db      0
running         db      0
started         db      0
end_machine     db      0
result          db      0
end_type        db      0

path            times 80 db 0
tail            times 130 db 0
line            times 64 db 0
        align   2
                times 384 db 0
stack_top:
