# 70 Hz on, retuned to 19 Hz while sounding, then off; bits 2-3 of 61h set first.
	.code16
	.globl	_start
_start:
	movb	$0x0c, %al
	outb	%al, $0x61
	inb	$0x61, %al
	orb	$3, %al
	outb	%al, $0x61
	movb	$0xb6, %al
	outb	%al, $0x43
	movw	$17045, %ax
	outb	%al, $0x42
	movb	%ah, %al
	outb	%al, $0x42
	int	$0xf0
	movw	$62799, %ax
	outb	%al, $0x42
	movb	%ah, %al
	outb	%al, $0x42
	inb	$0x61, %al
	andb	$0xfc, %al
	outb	%al, $0x61
	movw	$0x4c00, %ax
	int	$0x21
