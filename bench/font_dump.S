# FONT8: writes the video BIOS's 8x8 font for codes 00h-7Fh (INT 10h AX=1130h,
# BH=03h) to FONT8.BIN in the current directory, 1024 bytes, so that text
# drawn with that font can be read back off a dump of the screen. Exit code 0,
# 1 when the file cannot be written.
	.code16
	.section .text.start, "ax"
	.globl	_start
_start:
	movw	$0x1130, %ax
	movb	$0x03, %bh
	int	$0x10
	movw	%es, font+2
	movw	%bp, font
	pushw	%cs
	popw	%es
	movb	$0x3c, %ah
	xorw	%cx, %cx
	movw	$name, %dx
	int	$0x21
	jc	fail
	movw	%ax, %bx
	movw	$1024, %cx
	pushw	%ds
	ldsw	font, %dx
	movb	$0x40, %ah
	int	$0x21
	popw	%ds
	jc	fail
	cmpw	$1024, %ax
	jne	fail
	movb	$0x3e, %ah
	int	$0x21
	jc	fail
	movw	$0x4c00, %ax
	int	$0x21
fail:	movw	$0x4c01, %ax
	int	$0x21

	.data
name:	.asciz	"FONT8.BIN"
font:	.word	0, 0

	.section .note.GNU-stack, "", @progbits
