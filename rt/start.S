# .COM entry: DOS enters at 100h with CS = DS = ES = SS and SP near the segment top.
	.code16
	.section .text.start, "ax"
	.globl _start
_start:
	cld
	movzwl	%sp, %esp		# GCC addresses the stack through ESP
	movw	$BssStart, %di		# DOS leaves old bytes behind the image
	movw	$BssEnd, %cx
	subw	%di, %cx
	xorb	%al, %al
	rep stosb
	calll	ProgramMain
	movb	$0x4c, %ah
	int	$0x21

	.section .note.GNU-stack, "", @progbits
