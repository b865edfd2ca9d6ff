# Runs the request the host leaves in Kind and Req*, stores the registers
# that come back in Out*, then asks for the next with int F0h. Kinds (the
# host's names in vbe_rig.h):
	.set	INT10, 1		# int 10h with AX, BX, CX, DX and ES:DI = Buffer
	.set	FAR_CALL16, 2		# 16-bit far call to Far with BX, DX
	.set	FAR_CALL32, 3		# 32-bit far call to Far32 with BX, DX
	.set	STORE_WINDOW_BYTE, 4	# store the low byte of CX at A000:DI
	.set	LOAD_WINDOW_BYTE, 5	# load the byte at A000:DI into AL
	.set	LOAD_FAR_WORD, 6	# load the word at DX:DI into AX
	.set	STORE_FAR_WORD, 7	# store CX at DX:DI
# Any other kind exits.
	.code16
	.globl	_start, Kind, ReqAX, ReqBX, ReqCX, ReqDX, ReqDI, OutAX, OutBX, OutCX, OutDX
	.globl	Far, Far32, Buffer
_start:
next:	int	$0xf0
	movw	ReqAX, %ax
	movw	ReqBX, %bx
	movw	ReqCX, %cx
	movw	ReqDX, %dx
	movw	ReqDI, %di
	cmpw	$INT10, Kind
	je	1f
	cmpw	$FAR_CALL16, Kind
	je	2f
	cmpw	$FAR_CALL32, Kind
	je	3f
	cmpw	$STORE_WINDOW_BYTE, Kind
	je	4f
	cmpw	$LOAD_WINDOW_BYTE, Kind
	je	5f
	cmpw	$LOAD_FAR_WORD, Kind
	je	6f
	cmpw	$STORE_FAR_WORD, Kind
	je	7f
	movw	$0x4c00, %ax
	int	$0x21
1:	movw	$Buffer, %di
	int	$0x10
	jmp	done
2:	lcallw	*Far
	jmp	done
3:	lcalll	*Far32
	jmp	done
4:	pushw	$0xa000
	popw	%es
	movb	%cl, %es:(%di)
	jmp	restore
5:	pushw	$0xa000
	popw	%es
	movb	%es:(%di), %al
	jmp	restore
6:	movw	%dx, %es
	movw	%es:(%di), %ax
	jmp	restore
7:	movw	%dx, %es
	movw	%cx, %es:(%di)
restore:
	pushw	%ds
	popw	%es
done:	movw	%ax, OutAX
	movw	%bx, OutBX
	movw	%cx, OutCX
	movw	%dx, OutDX
	jmp	next
Kind:	.word	0
ReqAX:	.word	0
ReqBX:	.word	0
ReqCX:	.word	0
ReqDX:	.word	0
ReqDI:	.word	0
OutAX:	.word	0
OutBX:	.word	0
OutCX:	.word	0
OutDX:	.word	0
Far:	.long	0
Far32:	.long	0
	.word	0
	.balign	16
Buffer:	.fill	600, 1, 0xee
