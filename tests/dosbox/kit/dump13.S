# DUMP13: test-only child of DUMP that leaves a known mode 13h screen.
#   DUMP13 w|r
# Sets mode 13h and fills it with pixel (x, y) = (x + 7y) mod 256, sets DAC
# entry C8h to (3Fh, 00h, 21h) and entry 41h to (11h, 22h, 33h), then leaves
# the DAC with an index pending: "w" writes 40h to the write index, "r" 41h
# to the read index. It waits for a key, meanwhile DUMP copies the screen in
# a tick; then it finishes the pending access: "w" writes (01h, 02h, 03h) and
# reads entry 40h back, "r" reads the next entry. Back in text mode it ends
# with exit code 3 when the access reached entry 40h or 41h, 4 when the copy
# disturbed it, 2 on a bad argument.

	.code16
	.text
	.globl	_start
_start:
	cld
	movb	0x80, %bl
	xorb	%bh, %bh
	movb	$0x0d, 0x81(%bx)
	movw	$0x81, %si
1:	lodsb
	cmpb	$' ', %al
	je	1b
	movb	%al, how
	cmpb	$'w', %al
	je	2f
	cmpb	$'r', %al
	jne	bad_arg
2:	cmpb	$0x0d, (%si)
	jne	bad_arg

	movw	$0x0013, %ax
	int	$0x10
	movw	$0xa000, %ax
	movw	%ax, %es
	xorw	%di, %di
	xorb	%bl, %bl		# value at the row's left edge
	movw	$200, %dx
3:	movb	%bl, %al
	movw	$320, %cx
4:	stosb
	incb	%al
	loop	4b
	addb	$7, %bl
	decw	%dx
	jnz	3b

	movb	$0xc8, %al
	movw	$color_c8, %si
	call	set_entry
	movb	$0x41, %al
	movw	$color_41, %si
	call	set_entry
	cmpb	$'w', how
	jne	5f
	movw	$0x3c8, %dx
	movb	$0x40, %al
	outb	%al, %dx
	jmp	6f
5:	movw	$0x3c7, %dx
	movb	$0x41, %al
	outb	%al, %dx

6:	xorb	%ah, %ah		# wait for a key
	int	$0x16

	movw	$0x3c9, %dx
	movw	$got, %di
	pushw	%ds
	popw	%es
	cmpb	$'w', how
	jne	7f
	movw	$color_new, %si
	movw	$3, %cx
8:	lodsb
	outb	%al, %dx
	loop	8b
	movw	$0x3c7, %dx
	movb	$0x40, %al
	outb	%al, %dx
	movw	$0x3c9, %dx
7:	movw	$3, %cx
9:	inb	%dx, %al
	stosb
	loop	9b

	movw	$0x0003, %ax
	int	$0x10
	movw	$color_new, %si
	cmpb	$'w', how
	je	10f
	movw	$color_41, %si
10:	movw	$got, %di
	movw	$3, %cx
	repe cmpsb
	movb	$3, %al
	je	quit
	movb	$4, %al
	jmp	quit

	.include "exit.inc"

# DAC entry AL = the three bytes at SI.
set_entry:
	movw	$0x3c8, %dx
	outb	%al, %dx
	incw	%dx
	movw	$3, %cx
1:	lodsb
	outb	%al, %dx
	loop	1b
	ret

color_c8:	.byte	0x3f, 0x00, 0x21
color_41:	.byte	0x11, 0x22, 0x33
color_new:	.byte	0x01, 0x02, 0x03
how:		.byte	0
got:		.byte	0, 0, 0
