# Waits for interrupts forever.
	.code16
	.globl	_start
_start:
	sti
1:	hlt
	jmp	1b
