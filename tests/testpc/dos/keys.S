# Polls for a key, reads it, waits for a second one, then reads an empty buffer.
	.code16
	.globl	_start, Key1, Key2, Key3
_start:
	sti
1:	movb	$0x01, %ah
	int	$0x16
	jz	1b
	int	$0xf0
	movb	$0x00, %ah
	int	$0x16
	movw	%ax, Key1
	movb	$0x00, %ah
	int	$0x16
	movw	%ax, Key2
	int	$0xf0
	movw	$0x1234, %ax
	movb	$0x00, %ah
	int	$0x16
	movw	%ax, Key3
	movw	$0x4c00, %ax
	int	$0x21
Key1:	.word	0
Key2:	.word	0
Key3:	.word	0xffff
