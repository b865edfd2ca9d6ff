# Waits for the start of a vertical retrace, then counts polls until it ends.
	.code16
	.globl	_start, Polls
_start:
	movw	$0x3da, %dx
1:	inb	%dx, %al
	testb	$8, %al
	jnz	1b
2:	inb	%dx, %al
	testb	$8, %al
	jz	2b
	int	$0xf0
	xorw	%cx, %cx
3:	incw	%cx
	inb	%dx, %al
	testb	$8, %al
	jnz	3b
	movw	%cx, Polls
	int	$0xf0
	jmp	_start
Polls:	.word	0
