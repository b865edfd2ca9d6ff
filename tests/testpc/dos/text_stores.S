# Three times: stores into B800h of each width, a string store and one into the
# program segment, then a host call. Then exit.
	.code16
	.globl	_start, Scratch
_start:
	movw	$0xb800, %ax
	movw	%ax, %es
	movw	$3, %si
pass:
	movb	$0x41, %es:0
	movw	$0x1f42, %es:2
	movl	$0x07200720, %es:3996
	movw	$160, %di
	movw	$0x4e43, %ax
	movw	$3, %cx
	cld
	rep stosw
	movb	$1, Scratch
	int	$0xf0
	decw	%si
	jnz	pass
	movw	$0x4c00, %ax
	int	$0x21
Scratch: .byte	0
