# Mixes arithmetic, stack, calls, far data, port reads and a tick counter into
# a checksum, so any error in where ticks land or where slices resume shows.
	.code16
	.globl	_start, Sum, Count
_start:
	movw	$Handler, %dx
	movw	$0x251c, %ax
	int	$0x21
	sti
	movl	$0x12345678, %esi
	movw	$20000, %bp
1:	call	step
	decw	%bp
	jnz	1b
	int	$0xf0
step:
	movw	$0x3da, %dx
	inb	%dx, %al
	movzbl	%al, %eax
	addl	%eax, %esi
	imull	$1103515245, %esi, %esi
	addw	Count, %si
	pushl	%esi
	popl	%edi
	roll	$7, %edi
	xorl	%edi, Sum
	movw	Sum, %bx
	andw	$0x3ff, %bx
	movb	%bl, Scratch(%bx)
	ret
Handler:
	incw	%cs:Count
	iretw
Sum:	.long	0
Count:	.word	0
Scratch: .fill	1024, 1, 0
