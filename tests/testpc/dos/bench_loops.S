# Three loops of 4,000,000 instructions each, one per host call: registers
# only, stores to the program's RAM, stores to the A000h window.
	.code16
	.globl	_start
_start:
	movl	$1000000, %ecx
1:	incl	%eax
	addl	%eax, %ebx
	decl	%ecx
	jnz	1b
	int	$0xf0
	movw	$Buffer, %bx
	movl	$1000000, %ecx
2:	incw	%ax
	movw	%ax, (%bx)
	decl	%ecx
	jnz	2b
	int	$0xf0
	movw	$0xa000, %dx
	movw	%dx, %es
	xorw	%bx, %bx
	movl	$1000000, %ecx
3:	incw	%ax
	movw	%ax, %es:(%bx)
	decl	%ecx
	jnz	3b
	int	$0xf0
	movw	$0x4c00, %ax
	int	$0x21
	.p2align 4
Buffer:	.word	0
