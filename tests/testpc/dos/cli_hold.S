# Holds interrupts off across two tick times, then opens them with sti.
	.code16
	.globl	_start, Count, AfterSti
_start:
	movw	$Handler, %dx
	movw	$0x251c, %ax
	int	$0x21
	cli
	movl	$1200000, %ecx
1:	decl	%ecx
	jnz	1b
	int	$0xf0
	sti
AfterSti:
	nop
	nop
	nop
2:	jmp	2b
Handler:
	incw	%cs:Count
	iretw
Count:	.word	0
