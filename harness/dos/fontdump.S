# FONTDUMP: test-only program that saves the BIOS 8x8 font.
# Writes the 2048 bytes that INT 10h AX=1130h BH=03h points at (ES:BP) to
# FONT.BIN in the current directory. Exit code 0, or 1 when the file could
# not be created or written in full.

	.code16
	.text
	.globl	_start
_start:
	movw	$0x1130, %ax
	movb	$0x03, %bh
	pushw	%bp
	int	$0x10
	movw	%es, font_seg
	movw	%bp, font_off
	popw	%bp
	pushw	%ds
	popw	%es

	movw	$name, %dx
	xorw	%cx, %cx
	movb	$0x3c, %ah
	int	$0x21
	jc	failed
	movw	%ax, %bx
	pushw	%ds
	movw	font_off, %dx
	movw	font_seg, %ds
	movw	$2048, %cx
	movb	$0x40, %ah
	int	$0x21
	popw	%ds
	jc	failed
	cmpw	$2048, %ax
	jne	failed
	movb	$0x3e, %ah
	int	$0x21
	jc	failed
	movw	$0x4c00, %ax
	int	$0x21
failed:
	movw	$0x4c01, %ax
	int	$0x21

name:		.asciz	"FONT.BIN"
font_seg:	.word	0
font_off:	.word	0
