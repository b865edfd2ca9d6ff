# INT 1Ch entry of the frame-rate meter. The tick may interrupt any code,
# BIOS and DOS included, on any stack: save everything, run the C++ body on a
# private stack in our segment (GCC needs SS == DS), then chain to the handler
# that was there before, the way an interrupt enters it.
	.code16
	.section .text.meter_entry, "ax"
	.globl	MeterTickEntry
MeterTickEntry:
	pushal
	pushw	%ds
	pushw	%es
	pushw	%fs
	pushw	%gs
	movw	%cs, %ax		# tiny model: CS is the program segment
	movw	%ax, %ds
	movw	%ax, %es
	movw	%ss, %dx
	movl	%esp, %ebx
	# A tick that nests inside our chained call while that handler runs on
	# our stack stays where it is; any other switches to MeterStackTop,
	# which lies below every frame still in use.
	cmpw	%ax, %dx
	jne	1f
	cmpw	$MeterStack, %bx
	jb	1f
	cmpw	$MeterStackEnd, %bx
	jae	1f
	movzwl	%sp, %esp
	jmp	2f
1:	movw	%ax, %ss		# no interrupt between these two
	movl	MeterStackTop, %esp
2:	pushw	%dx			# the interrupted stack
	pushl	%ebx
	pushl	MeterStackTop
	cld
	calll	MeterTickBody
	leal	-6(%esp), %eax		# below the flags and return address pushed next
	movl	%eax, MeterStackTop
	pushfw
	lcallw	*SavedTickVector
	popl	MeterStackTop
	popl	%ebx
	popw	%dx
	movw	%dx, %ss
	movl	%ebx, %esp
	popw	%gs
	popw	%fs
	popw	%es
	popw	%ds
	popal
	iretw

	.section .bss.meter_stack, "aw", @nobits
	.balign	4
	.globl	MeterStack
MeterStack:
	.skip	4096
MeterStackEnd:

	.section .data.meter_stack, "aw"
	.balign	4
	.globl	MeterStackTop
MeterStackTop:
	.long	MeterStackEnd

	.section .note.GNU-stack, "", @progbits
