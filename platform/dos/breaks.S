// The program's own handlers of Ctrl-C (INT 23h) and of critical errors
// (INT 24h), installed by the start-up code before main and put back when
// the program ends (see stops.cc). DOS calls both on the program's own stack; DS may be
// DOS's, so each takes the data segment kept in the code segment here.
        .code16
        .section .text.breaks, "ax"

// The data segment, kept by schemakr_keep_data_segment.
data_segment:
        .word   0

// Called from C++: keeps DS for the handlers.
        .globl  schemakr_keep_data_segment
schemakr_keep_data_segment:
        movw    %ds, %cs:data_segment
        retl

// INT 23h: schemakr_on_break (C++) removes the new file, if there is one,
// and ends the run, or, while the module is being put in place, only marks
// the break; the interrupted call then goes on.
        .globl  schemakr_int23
schemakr_int23:
        pushw   %ds
        pushw   %es
        pushal
        movw    %cs:data_segment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cld
        calll   schemakr_on_break
        popal
        popw    %es
        popw    %ds
        iret

// INT 24h: keeps DOS's code of the error (19 + the low byte of DI) in
// schemakr_critical_error and answers schemakr_critical_answer: 3, "Fail",
// from DOS 3.0 on, so that the call fails and the program tells of it; 0,
// "Ignore", on DOS 2, which has no "Fail" (the host then takes the call as
// failed by the code kept).
        .globl  schemakr_int24
schemakr_int24:
        pushw   %ds
        pushw   %bx
        movw    %cs:data_segment, %bx
        movw    %bx, %ds
        movw    %di, %bx
        xorb    %bh, %bh
        addw    $19, %bx
        movw    %bx, schemakr_critical_error
        movb    schemakr_critical_answer, %al
        popw    %bx
        popw    %ds
        iret
