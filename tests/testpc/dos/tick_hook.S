# Hooks INT 1Ch through DOS, waits for three ticks, gives the vector back.
	.code16
	.globl	_start, Count, OldVector, Handler
_start:
	movw	$0x351c, %ax
	int	$0x21
	movw	%bx, OldVector
	movw	%es, OldVector+2
	movw	$Handler, %dx
	movw	$0x251c, %ax
	int	$0x21
	sti
1:	cmpw	$3, Count
	jb	1b
	int	$0xf0
	pushw	%ds
	ldsw	OldVector, %dx
	movw	$0x251c, %ax
	int	$0x21
	popw	%ds
	movw	$0x4c00, %ax
	int	$0x21
Handler:
	incw	%cs:Count
	iretw
Count:	.word	0
OldVector: .long 0
