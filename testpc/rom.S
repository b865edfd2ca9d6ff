# Code of the test PC's ROM at F000:0000. The host places the 8x8 font at
# F000:1000 and the IVT points each vector at its own iret in the table at
# F000:0100, except vector 08h, which points at the timer handler below.
	.code16
	.text
	.globl	_start
_start:
# F000:0000 IRQ0: count the tick in the BDA, let the user hook run, then EOI.
timer:
	pushw	%ds
	pushw	%ax
	xorw	%ax, %ax
	movw	%ax, %ds
	incw	0x046c
	jnz	1f
	incw	0x046e
1:	cmpw	$0x0018, 0x046e		# midnight: 1800B0h ticks a day
	jb	2f
	cmpw	$0x00b0, 0x046c
	jb	2f
	movw	$0, 0x046c
	movw	$0, 0x046e
	movb	$1, 0x0470
2:	int	$0x1c
	movb	$0x20, %al
	outb	%al, $0x20
	popw	%ax
	popw	%ds
	iretw

	.org	0x0100
default_irets:
	.fill	256, 1, 0xcf

	.org	0x0200
# F000:0200 VBE window function, reached by a 16-bit far call: BH=00h sets
# window BL to position DX, BH=01h returns it in DX. The host does the work.
# It returns with interrupts off, as SeaBIOS's VGA BIOS does (its entry
# starts with cli and a far return does not restore the flags).
window_function:
	int	$0xe0
	cli
	lretw
