/* The layout of SCHEMAKR.EXE: an MZ header without relocations, the code at
   offset 0 of the load module's first segment, and at the next paragraph the
   data segment - read-only data, initialised data, .bss, the heap and the
   stack - at offset 0 of a segment of its own. DOS gives the program as
   many paragraphs behind the load module as the data segment needs for its
   full 64 KiB. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(schemakr_start)

stack_bytes = 6144;  /* 5.3 KiB were seen in use: the driver keeps 4 KiB of a table there */
segment_bytes = 65536;

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                               /* "MZ" */
    SHORT(file_bytes % 512)                     /* bytes in the last page */
    SHORT((file_bytes + 511) / 512)             /* pages of 512 bytes */
    SHORT(0)                                    /* relocations */
    SHORT(2)                                    /* header paragraphs */
    SHORT(extra_paragraphs)                     /* least memory behind the image */
    SHORT(extra_paragraphs)                     /* most memory behind the image */
    SHORT(code_paragraphs)                      /* SS, from the load segment */
    SHORT(schemakr_stack_top)                   /* SP */
    SHORT(0)                                    /* checksum */
    SHORT(0)                                    /* IP */
    SHORT(0)                                    /* CS, from the load segment */
    SHORT(0x1C)                                 /* relocation table */
    SHORT(0)                                    /* overlay */
    . = 32;
  }

  .text 0 : AT(32)
  {
    KEEP(*(.text.start))
    *(.text .text.*)
    . = ALIGN(16);
  }
  code_bytes = SIZEOF(.text);
  code_paragraphs = code_bytes / 16;

  .data 0 : AT(32 + code_bytes)
  {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    schemakr_init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    schemakr_init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  data_file_bytes = SIZEOF(.data);

  .bss (NOLOAD) :
  {
    schemakr_bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    schemakr_bss_end = .;
  }

  schemakr_heap_start = schemakr_bss_end;
  schemakr_stack_top = segment_bytes - 16;
  schemakr_heap_end = schemakr_stack_top - stack_bytes;
  ASSERT(schemakr_heap_start < schemakr_heap_end, "the data segment is full")
  ASSERT(code_bytes <= 65536, "the code does not fit one segment")

  file_bytes = 32 + code_bytes + data_file_bytes;
  extra_paragraphs = (segment_bytes - data_file_bytes) / 16;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame*) *(.fini_array*) }
}
