# RUN.COM: starts one program the way a test needs it, which COMMAND.COM
# cannot do: standard input, output and error each on a file of its own,
# keys put into the BIOS keyboard buffer first, and the return code written
# to a file afterwards.
#
#   RUN CONTROL-FILE
#
# The control file holds, in this order: six zero-terminated names (the file
# for handle 0, empty to leave it on the console; the file for handle 1 and
# the file for handle 2, each empty to close it; the file that receives the status; the program to
# start; the file that receives the text screen as the program left it, or
# empty for none: the screen is cleared before the program starts), one
# length byte and that many bytes of command tail, one count byte
# and that many keys as two bytes each (the character code, then the scan
# code; an extended key has code 0).
#
# The status file receives one line: the return code in decimal, a blank,
# and the number of keys still waiting when the program ended (in the
# keyboard buffer, or held back by the console; they are read away then). When the program could not be
# started, it holds "EXEC" and DOS's error code instead; a fault of the
# runner itself ends it with return code 1 and no status file.
        .code16
        .text
        .globl  _start
_start:
        mov     $0x2000, %sp            # the stack at the end of our 8 KiB

        # The control file's name: the first word of our own tail.
        mov     $0x81, %si
        mov     $ctl_name, %di
1:      lodsb
        cmp     $' ', %al
        je      1b
2:      cmp     $0x0d, %al
        je      3f
        cmp     $' ', %al
        je      3f
        stosb
        lodsb
        jmp     2b
3:      movb    $0, (%di)

        mov     $0x3d00, %ax            # open it for reading
        mov     $ctl_name, %dx
        int     $0x21
        jc      fault
        mov     %ax, %bx
        mov     $0x3f, %ah              # read it whole
        mov     $ctl_size, %cx
        mov     $ctl, %dx
        int     $0x21
        jc      fault
        mov     $0x3e, %ah
        int     $0x21

        # The six names.
        mov     $ctl, %si
        mov     $names, %di
        mov     $6, %cx
4:      mov     %si, (%di)
        add     $2, %di
5:      lodsb
        test    %al, %al
        jnz     5b
        loop    4b

        # The command tail: its length at 80h-style offset 0, the bytes, CR.
        lodsb
        mov     %al, tail
        xor     %ah, %ah
        mov     %ax, %cx
        mov     $tail + 1, %di
        rep movsb
        movb    $0x0d, (%di)

        # The keys, straight into the BIOS ring at 0040:001Eh.
        lodsb
        xor     %ah, %ah
        mov     %ax, %cx
        push    %es
        mov     $0x40, %ax
        mov     %ax, %es
        mov     $0x1e, %di
        cli
        movw    $0x1e, %es:0x1a         # head
        jcxz    7f
6:      lodsw
        stosw
        loop    6b
7:      mov     %di, %es:0x1c           # tail
        sti
        pop     %es

        # Handles 0, 1 and 2.
        mov     names, %dx
        mov     %dx, %si
        cmpb    $0, (%si)
        je      8f
        mov     $0x3d00, %ax
        xor     %cx, %cx
        call    redirect
8:      mov     $0x3c00, %ax
        mov     names + 2, %dx
        mov     $1, %cx
        call    redirect
        mov     $0x3c00, %ax
        mov     names + 4, %dx
        mov     $2, %cx
        call    redirect

        # Give back the memory above our 8 KiB.
        mov     $0x4a, %ah
        mov     $0x200, %bx
        int     $0x21
        jc      fault

        mov     names + 10, %si       # a clear screen, when it is kept
        cmpb    $0, (%si)
        je      17f
        mov     $0x0003, %ax
        int     $0x10
17:     mov     %cs, %ax
        mov     %ax, param_tail + 2
        mov     %ax, param_fcb1 + 2
        mov     %ax, param_fcb2 + 2
        mov     %sp, saved_sp
        mov     $0x4b00, %ax
        mov     names + 8, %dx
        mov     $param, %bx
        int     $0x21
        # DOS 2 keeps no register but CS and IP across the call.
        cli
        mov     %cs, %bx
        mov     %bx, %ss
        mov     %cs:saved_sp, %sp
        sti
        mov     %bx, %ds
        mov     %bx, %es
        cld
        mov     $text, %di
        jnc     9f
        mov     %ax, %bx
        mov     $exec_word, %si
        mov     $5, %cx
        rep movsb
        mov     %bx, %ax
        call    decimal
        jmp     10f

9:      mov     $0x4d, %ah
        int     $0x21
        xor     %ah, %ah
        call    decimal
        movb    $' ', (%di)
        inc     %di
        # Keys left over, then the ring emptied for the next program.
        push    %es
        mov     $0x40, %ax
        mov     %ax, %es
        cli
        mov     %es:0x1c, %ax
        sub     %es:0x1a, %ax
        jns     11f
        add     $32, %ax
11:     shr     $1, %ax
        mov     %es:0x1c, %bx
        mov     %bx, %es:0x1a
        sti
        pop     %es
        # A key the console has taken but not handed over (the second code
        # of an extended key) counts too, and is read away.
        mov     names, %si
        cmpb    $0, (%si)
        jne     15f
        mov     %ax, %si
14:     mov     $0x0b, %ah
        int     $0x21
        test    %al, %al
        jz      16f
        mov     $0x07, %ah
        int     $0x21
        inc     %si
        jmp     14b
16:     mov     %si, %ax
15:     call    decimal

10:     mov     names + 10, %dx       # the screen: 80 by 25 characters
        mov     %dx, %si
        cmpb    $0, (%si)
        je      18f
        mov     $0x3c00, %ax
        xor     %cx, %cx
        int     $0x21
        jc      fault
        mov     %ax, %bx
        push    %ds
        mov     $0xb800, %ax
        mov     %ax, %ds
        mov     $0x40, %ah
        mov     $4000, %cx
        xor     %dx, %dx
        int     $0x21
        pop     %ds
        mov     $0x3e, %ah
        int     $0x21
18:     movw    $0x0a0d, (%di)
        add     $2, %di
        mov     $0x3c00, %ax            # the status file
        xor     %cx, %cx
        mov     names + 6, %dx
        int     $0x21
        jc      fault
        mov     %ax, %bx
        mov     $0x40, %ah
        mov     %di, %cx
        mov     $text, %dx
        sub     %dx, %cx
        int     $0x21
        mov     $0x3e, %ah
        int     $0x21
        mov     $0x4c00, %ax
        int     $0x21

fault:  mov     $0x4c01, %ax
        int     $0x21

# Opens DS:DX (AX = 3D00h to open, 3C00h to create) and puts it on handle CX;
# an empty name closes handle CX instead, as a runner may leave it.
redirect:
        mov     %dx, %si
        cmpb    $0, (%si)
        jne     1f
        mov     %cx, %bx
        mov     $0x3e, %ah
        int     $0x21
        ret
1:      push    %cx
        xor     %cx, %cx
        int     $0x21
        pop     %cx
        jc      fault
        mov     %ax, %bx
        mov     $0x46, %ah
        int     $0x21
        jc      fault
        mov     $0x3e, %ah
        int     $0x21
        ret

# Writes AX in decimal at ES:DI, DI moved past it.
decimal:
        mov     $10, %bx
        xor     %cx, %cx
12:     xor     %dx, %dx
        div     %bx
        push    %dx
        inc     %cx
        test    %ax, %ax
        jnz     12b
13:     pop     %ax
        add     $'0', %al
        stosb
        loop    13b
        ret

exec_word:
        .ascii  "EXEC "
param:  .word   0                       # the environment: a copy of ours
param_tail:
        .word   tail, 0
param_fcb1:
        .word   0x5c, 0
param_fcb2:
        .word   0x6c, 0

        .bss
saved_sp:
        .word   0
names:  .skip   12
ctl_name:
        .skip   128
tail:   .skip   130
text:   .skip   32
        .set    ctl_size, 2048
ctl:    .skip   ctl_size
