# Mode 13h, chain-4 under a Map Mask, then unchained memory: plane stores
# under the Map Mask, loads by Read Map Select, and the CRTC cursor, all
# with word writes that carry index and data.
	.code16
	.globl	_start, MemMode13, MemModeAfter, Read1, Read2, Read3, CrtcRead, SeqIndex
_start:
	movw	$0x0013, %ax
	int	$0x10
	pushw	$0xa000
	popw	%es
	movw	$0x3c4, %dx
	movb	$4, %al
	outb	%al, %dx
	incw	%dx
	inb	%dx, %al
	movb	%al, MemMode13
	decw	%dx
	movw	$0x0102, %ax		# chain-4 store with plane 0 only
	outw	%ax, %dx
	movl	$0x44332211, %es:0x100
	movw	$0x0f02, %ax
	outw	%ax, %dx
	movw	$0x0604, %ax		# unchained
	outw	%ax, %dx
	incw	%dx
	inb	%dx, %al
	movb	%al, MemModeAfter
	decw	%dx
	inb	%dx, %al
	movb	%al, SeqIndex
	movw	$0x0502, %ax		# planes 0 and 2
	outw	%ax, %dx
	movb	$0xab, %es:0x10
	movw	$0x0802, %ax		# plane 3
	outw	%ax, %dx
	movb	$0xcd, %es:0x10
	movw	$0x3ce, %dx
	movw	$0x0104, %ax
	outw	%ax, %dx
	movb	%es:0x10, %al
	movb	%al, Read1
	movw	$0x0204, %ax
	outw	%ax, %dx
	movb	%es:0x10, %al
	movb	%al, Read2
	movw	$0x0304, %ax
	outw	%ax, %dx
	movb	%es:0x10, %al
	movb	%al, Read3
	movw	$0x3d4, %dx
	movw	$0x120e, %ax
	outw	%ax, %dx
	movw	$0x340f, %ax
	outw	%ax, %dx
	movb	$0x0e, %al
	outb	%al, %dx
	incw	%dx
	inb	%dx, %al
	movb	%al, CrtcRead
	int	$0xf0
	movw	$0x0003, %ax
	int	$0x10
	int	$0xf0
	movw	$0x4c00, %ax
	int	$0x21
MemMode13:	.byte	0
MemModeAfter:	.byte	0
SeqIndex:	.byte	0
Read1:		.byte	0xee
Read2:		.byte	0
Read3:		.byte	0
CrtcRead:	.byte	0
