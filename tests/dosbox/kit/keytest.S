# KEYTEST: test-only program that checks the keys it is given.
#   KEYTEST word[@ticks] ...    e.g. KEYTEST 3920@16 1C0D
# Waits with INT 16h AH=01h until a key is in the BIOS buffer, reads it and
# compares it with the next expected key word (hex); "@ticks" says that key
# must not show up before that many timer ticks since KEYTEST started. After
# the last key it waits two ticks more and no further key may be waiting.
# Exit codes: 3 all keys as expected, 10+i key i (from 0) had another word,
# 40+i key i came too early, 5 a key beyond the list, 2 bad argument.

	.code16
	.text
	.globl	_start
_start:
	call	terminate_tail
	call	now
	movw	%ax, start_tick
	xorw	%bp, %bp		# index of the expected key
next_item:
	call	skip_blanks
	cmpb	$0x0d, %al
	je	all_read
	call	parse_hex
	jc	bad_arg
	movw	%ax, want
	movw	$0, earliest
	cmpb	$'@', (%si)
	jne	1f
	incw	%si
	call	parse_dec
	jc	bad_arg
	movw	%ax, earliest
1:	movb	(%si), %al
	call	item_end
	jc	bad_arg
2:	movb	$0x01, %ah
	int	$0x16
	jz	2b
	call	now
	subw	start_tick, %ax
	cmpw	earliest, %ax
	jb	early
	xorb	%ah, %ah
	int	$0x16
	cmpw	want, %ax
	jne	wrong
	incw	%bp
	jmp	next_item

all_read:
	call	now
	movw	%ax, %di
3:	call	now
	subw	%di, %ax
	cmpw	$2, %ax
	jb	3b
	movb	$0x01, %ah
	int	$0x16
	jnz	extra
	movb	$3, %al
	jmp	quit
extra:
	movb	$5, %al
	jmp	quit
early:
	movw	%bp, %ax
	addb	$40, %al
	jmp	quit
wrong:
	movw	%bp, %ax
	addb	$10, %al
	jmp	quit

	.include "exit.inc"

# AX = low word of the BIOS tick count.
now:
	pushw	%es
	movw	$0x40, %ax
	movw	%ax, %es
	movw	%es:0x6c, %ax
	popw	%es
	ret

	.include "cmdline.inc"

start_tick:	.word	0
want:		.word	0
earliest:	.word	0
