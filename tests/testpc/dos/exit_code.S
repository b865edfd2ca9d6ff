# Exits with code 42 through INT 21h AH=4Ch.
	.code16
	.globl _start
_start:
	movw	$0x4c2a, %ax
	int	$0x21
	hlt
