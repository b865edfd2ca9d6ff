# Writes DAC entries 10 and 11, then reads them back from entry 10.
	.code16
	.globl	_start, DacOut
_start:
	movw	$0x3c6, %dx
	movb	$0xff, %al
	outb	%al, %dx
	movw	$0x3c8, %dx
	movb	$10, %al
	outb	%al, %dx
	movw	$0x3c9, %dx
	movb	$1, %al
	outb	%al, %dx
	movb	$2, %al
	outb	%al, %dx
	movb	$3, %al
	outb	%al, %dx
	movb	$4, %al
	outb	%al, %dx
	movb	$5, %al
	outb	%al, %dx
	movb	$0xff, %al		# only six bits reach the DAC
	outb	%al, %dx
	movw	$0x3c7, %dx
	movb	$10, %al
	outb	%al, %dx
	movw	$0x3c9, %dx
	movw	$DacOut, %di
	movw	$6, %cx
	cld
1:	inb	%dx, %al
	stosb
	loop	1b
	movw	$0x4c00, %ax
	int	$0x21
DacOut:	.fill	6, 1, 0xee
