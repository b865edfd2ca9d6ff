# LOOPCNT: test-only program that measures the emulated CPU.
#   LOOPCNT ticks
# Counts the turns of a fixed loop during the given number of timer ticks,
# starting at a tick edge, and writes the count as eight hex digits and a
# line end to COUNT.TXT in the current directory. Exit code 0, or 2 on a bad
# argument, 4 when the file cannot be written.

	.code16
	.text
	.globl	_start
_start:
	call	terminate_tail
	call	skip_blanks
	call	parse_dec
	jc	bad_arg
	movw	%ax, %bp
	movw	$0x40, %ax
	movw	%ax, %es
	movw	%es:0x6c, %bx
1:	cmpw	%es:0x6c, %bx		# start at a tick edge
	je	1b
	movw	%es:0x6c, %bx
	xorl	%ecx, %ecx
2:	incl	%ecx
	movw	%es:0x6c, %ax
	subw	%bx, %ax
	cmpw	%bp, %ax
	jb	2b

	movw	$digits + 8, %di
	movw	$8, %si
3:	decw	%di
	movb	%cl, %al
	andb	$0x0f, %al
	addb	$'0', %al
	cmpb	$'9', %al
	jbe	4f
	addb	$'A' - '9' - 1, %al
4:	movb	%al, (%di)
	shrl	$4, %ecx
	decw	%si
	jnz	3b

	movb	$0x3c, %ah		# create
	xorw	%cx, %cx
	movw	$file_name, %dx
	int	$0x21
	jc	no_file
	movw	%ax, %bx
	movb	$0x40, %ah		# write
	movw	$10, %cx
	movw	$digits, %dx
	int	$0x21
	jc	no_file
	movb	$0x3e, %ah		# close
	int	$0x21
	movw	$0x4c00, %ax
	int	$0x21
no_file:
	movw	$0x4c04, %ax
	int	$0x21
bad_arg:
	movw	$0x4c02, %ax
	int	$0x21

	.include "cmdline.inc"

file_name:	.asciz	"COUNT.TXT"
digits:		.ascii	"00000000\r\n"
