# Mode 13h, font address, a few pixel stores of each size, then text mode.
	.code16
	.globl	_start, FontSeg, FontOff, FontCx, FontDl
_start:
	movw	$0x0013, %ax
	int	$0x10
	movw	$0x1130, %ax
	movb	$3, %bh
	int	$0x10
	movw	%es, FontSeg
	movw	%bp, FontOff
	movw	%cx, FontCx
	movb	%dl, FontDl
	movw	$0xa000, %ax
	movw	%ax, %es
	movb	$15, %es:0
	movw	$0x0201, %es:320
	movl	$0x0c0b0a09, %es:63996
	int	$0xf0
	movw	$0x0003, %ax
	int	$0x10
	movw	$0xb800, %ax
	movw	%ax, %es
	movw	$0x1f41, %es:0		# 'A', white on blue, top-left
	movw	$0x4edb, %es:3998	# full block, yellow on red, bottom-right
	int	$0xf0
	movw	$0x4c00, %ax
	int	$0x21
FontSeg: .word	0
FontOff: .word	0
FontCx:	.word	0
FontDl:	.byte	0
