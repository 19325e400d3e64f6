// The program's entry. DOS has loaded the code at the start of the load
// module and the data segment behind it; the executable's header makes SS
// that segment and SP the top of the stack. ES holds the program segment
// prefix.
        .code16
        .section .text.start, "ax"
        .globl  schemakr_start
schemakr_start:
        cli
        movw    %es, %bx                // the program segment prefix
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movl    $schemakr_stack_top, %esp
        xorl    %ebp, %ebp
        sti
        cld

        // Empty .bss.
        movl    $schemakr_bss_start, %edi
        movl    $schemakr_bss_end, %ecx
        subl    %edi, %ecx
        xorl    %eax, %eax
        rep stosb
        movw    %bx, schemakr_psp_segment

        // DOS 1 has no handles: end at once, having written nothing. Its
        // INT 20h wants CS to be the program segment prefix, whose first
        // bytes hold one.
        movb    $0x30, %ah
        int     $0x21
        cmpb    $2, %al
        jae     1f
        pushw   schemakr_psp_segment
        pushw   $0
        lretw
1:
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
        pushl   $0
        pushl   $0
        calll   _Z4mainiPPc  // main(int, char**)
        movb    $0x4C, %ah
        int     $0x21
