# Touches page 0 and memory past the segment, one step per host call.
	.code16
	.globl	_start
_start:
	xorw	%ax, %ax
	movw	%ax, %es
	movw	%es:0x46c, %ax		# tick count: may read
	movw	%ax, %es:0x70		# IVT 1Ch: may write
	movb	%es:0x41a, %al		# keyboard head: may read
	int	$0xf0
	movw	%ax, %es:0x20		# IVT 08h: may not write
	int	$0xf0
	movb	%es:0x449, %al		# video mode byte: not allowed by default
	int	$0xf0
	movl	$0x10000, %ebx		# 32-bit offset past the 64 KiB segment
	movl	%eax, (%ebx)
	int	$0xf0
