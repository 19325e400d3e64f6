// The program's entry. DOS has loaded the code at the start of the load
// module and the data segment behind it; the executable's header makes SS
// that segment and SP the top of the stack. DS and ES hold the program
// segment prefix.
//
// Up to cpu_ok the code is the 8086's own (no operand size prefix, no
// instruction of the 186 or later), so that every PC that ran DOS gets this
// far: an older processor is refused with one line instead of running wild
// on 386 code. The dos workflow's disassembly check holds it to that.
        .code16
        .section .text.start, "ax"
        .globl  schemakr_start
        .globl  cpu_ok
schemakr_start:
        cld
        // DOS 1 has no handles: end at once, having written nothing. Its
        // INT 20h wants CS to be the program segment prefix, whose first
        // bytes hold one; ES still holds its segment.
        movb    $0x30, %ah
        int     $0x21
        cmpb    $2, %al
        jae     1f
        pushw   %es
        xorw    %ax, %ax
        pushw   %ax
        lretw
1:
        // The processor, by FLAGS: bits 12 to 15 cannot be cleared on an
        // 8086, 8088 or 80186, and cannot be set in real mode on an 80286.
#ifdef SCHEMAKR_TEST_CPU_286
        // A test build that stands for an 80286: the FLAGS test is taken
        // as though bits 12 to 14 had stayed clear.
        jmp     no_386
#endif
        pushf
        popw    %ax
        movw    %ax, %cx                // FLAGS as they were
        andw    $0x0FFF, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      no_386
        movw    %cx, %dx
        orw     $0x7000, %dx
        pushw   %dx
        popf
        pushf
        popw    %ax
        pushw   %cx                     // FLAGS back as they were
        popf
        testw   $0x7000, %ax
        jz      no_386
        jmp     cpu_ok
no_386:
        // One line on standard error, from the data segment, and status 255.
        pushw   %ss
        popw    %ds
        movb    $0x40, %ah
        movw    $2, %bx
        movw    $no_386_text_end - no_386_text, %cx
        movw    $no_386_text, %dx
        int     $0x21
        movw    $0x4CFF, %ax
        int     $0x21

        .section .rodata.start, "a"
no_386_text:
        .ascii  "SCHEMAKR needs an 80386 or later.\r\n"
no_386_text_end:

        .section .text.start, "ax"
cpu_ok:
        cli
        movw    %es, %bx                // the program segment prefix
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movl    $schemakr_stack_top, %esp
        xorl    %ebp, %ebp
        sti

        // Empty .bss.
        movl    $schemakr_bss_start, %edi
        movl    $schemakr_bss_end, %ecx
        subl    %edi, %ecx
        xorl    %eax, %eax
        rep stosb
        movw    %bx, schemakr_psp_segment

        // The global objects' constructors.
        movl    $schemakr_init_array_start, %esi
2:      cmpl    $schemakr_init_array_end, %esi
        jae     3f
        pushl   %esi
        calll   *(%esi)
        popl    %esi
        addl    $4, %esi
        jmp     2b
3:
        // main(0, nullptr), a C++ function in this freestanding build: the command line comes from the program segment
        // prefix. Its result is the exit status.
        // Ctrl-C, Ctrl-Break and critical errors are the program's own
        // until it ends; every way out puts DOS's handlers back.
        calll   schemakr_install_break_handlers
        pushl   $0
        pushl   $0
        calll   _Z4mainiPPc  // main(int, char**)
        pushl   %eax
        calll   schemakr_restore_break_handlers
        popl    %eax
        movb    $0x4C, %ah
        int     $0x21
