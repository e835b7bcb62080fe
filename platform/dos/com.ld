/* Lays out a DOS .COM: one 64 KB segment that starts with the PSP, the image
   loaded at offset 100h, then .bss and the stack, which are not in the file. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Room the stack must have above .bss; the start-up checks SP against it. */
__stack_reserve = 0x800;

SECTIONS
{
    . = 0x100;

    /* The start-up code must come first: DOS jumps to offset 100h. */
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    __image_end = .;

    /* Static constructors would need a runner; the program has none. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    ASSERT(SIZEOF(.init_array) == 0, "static constructors in the DOS build")

    .bss (NOLOAD) : ALIGN(4) {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    __end = .;
    ASSERT(__end + __stack_reserve <= 0x10000, "image, data and stack exceed one 64 KB segment")

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
        *(.fini_array .fini_array.* .dtors .dtors.*)
    }
}
