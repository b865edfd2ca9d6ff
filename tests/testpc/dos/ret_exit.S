# A near return from the entry ends the program through PSP:0000 (int 20h).
	.code16
	.globl	_start
_start:
	ret
