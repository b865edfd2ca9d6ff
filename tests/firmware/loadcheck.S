# LOADCHECK: test-only program, as large as a .COM can be (65280 bytes), that
# checks what the floppy loader gave it, run with the command line
# "hello world" and a clock that starts at 12:00:00:
#   2 the image: every pattern byte from 0400h to FFFDh as assembled, so
#     every sector arrived, across tracks and heads, up to the last partial
#     one; the word at FFFEh is 0 (a RET reaches PSP:0000)
#   3 the PSP: INT 20h at 0000h, at 02h the memory top INT 12h gives (in
#     paragraphs), the command line at 80h ending in 0Dh
#   4 INT 21h AH=35h gives vector 1Ch as the table holds it
#   5 INT 21h AH=25h sets vector 60h, which AH=35h gives back
#   6 INT 21h AH=2Ch gives 12 hours, 0 minutes, a valid time
#   7 INT 21h AH=30h (no such service here): CF set, AX = 1, every other
#     register as it was
# and ends with RET, through the PSP's INT 20h: exit code 0. A failed check
# ends with INT 21h AH=4Ch and its number as the exit code.

	.code16
	.text
	.globl	_start
_start:
	cli				# no interrupt pushes into the image's top
	movw	$PatternStart, %si
1:	movw	%si, %ax		# byte at i: (i >> 8) ^ (i * 37), low 8 bits
	movb	$37, %dl
	mulb	%dl
	movw	%si, %dx
	xorb	%dh, %al
	cmpb	%al, (%si)
	jne	bad_image
	incw	%si
	cmpw	$0xFFFE, %si
	jne	1b
	cmpw	$0, 0xFFFE
	jne	bad_image
	cmpw	$0xFFFE, %sp
	jne	bad_image
	sti

	cmpw	$0x20CD, 0x00
	jne	bad_psp
	int	$0x12			# the memory top is the BIOS's, in paragraphs
	shlw	$6, %ax
	cmpw	%ax, 0x02
	jne	bad_psp
	movw	$tail, %si
	movw	$0x80, %di
	movw	$tail_end - tail, %cx
	repe cmpsb
	jne	bad_psp

	movw	$0x351C, %ax		# AH=35h: vector 1Ch
	int	$0x21
	pushw	%ds
	xorw	%ax, %ax
	movw	%ax, %ds
	cmpw	0x70, %bx
	jne	2f
	movw	%es, %ax
	cmpw	0x72, %ax
2:	popw	%ds
	pushw	%ds
	popw	%es
	jne	bad_get

	movw	$0x2560, %ax		# AH=25h: vector 60h := DS:1234h
	movw	$0x1234, %dx
	int	$0x21
	movw	$0x3560, %ax
	int	$0x21
	movw	%es, %ax
	movw	%ds, %cx
	pushw	%ds
	popw	%es
	cmpw	$0x1234, %bx
	jne	bad_set
	cmpw	%cx, %ax
	jne	bad_set
	xorw	%dx, %dx
	pushw	%ds
	movw	%dx, %ds
	movw	$0x2560, %ax
	int	$0x21			# vector 60h back to 0000:0000
	popw	%ds

	movb	$0x2C, %ah
	int	$0x21
	cmpb	$12, %ch
	jne	bad_time
	cmpb	$0, %cl
	jne	bad_time
	cmpb	$60, %dh
	jae	bad_time
	cmpb	$100, %dl
	jae	bad_time

	movl	$0x11112222, %ebx	# AH=30h: not served
	movl	$0x33334444, %ecx
	movl	$0x55556666, %edx
	movl	$0x77778888, %esi
	movl	$0x9999AAAA, %edi
	movl	$0xBBBBCCCC, %ebp
	movw	$0x3000, %ax
	clc
	int	$0x21
	jnc	bad_other
	cmpw	$1, %ax
	jne	bad_other
	cmpl	$0x11112222, %ebx
	jne	bad_other
	cmpl	$0x33334444, %ecx
	jne	bad_other
	cmpl	$0x55556666, %edx
	jne	bad_other
	cmpl	$0x77778888, %esi
	jne	bad_other
	cmpl	$0x9999AAAA, %edi
	jne	bad_other
	cmpl	$0xBBBBCCCC, %ebp
	jne	bad_other
	movw	%ds, %ax
	movw	%cs, %bx
	cmpw	%ax, %bx
	jne	bad_other
	movw	%es, %ax
	cmpw	%ax, %bx
	jne	bad_other
	pushfw
	popw	%ax
	testw	$0x0200, %ax		# interrupts still on
	jz	bad_other
	ret

bad_image:
	movb	$2, %al
	jmp	fail
bad_psp:
	movb	$3, %al
	jmp	fail
bad_get:
	movb	$4, %al
	jmp	fail
bad_set:
	movb	$5, %al
	jmp	fail
bad_time:
	movb	$6, %al
	jmp	fail
bad_other:
	movb	$7, %al
fail:
	movb	$0x4C, %ah
	int	$0x21

tail:	.byte	12
	.ascii	" hello world\r"
tail_end:

	.org	0x0300			# the pattern, from 0400h on
	.equ	PatternStart, 0x0400
	.set	i, PatternStart
	.rept	0x10000 - PatternStart
	.byte	((i >> 8) ^ (i * 37)) & 0xFF
	.set	i, i + 1
	.endr
