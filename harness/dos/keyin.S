# KEYIN: test-only resident program that types keys on a schedule.
#   KEYIN ticks:key ...    e.g. KEYIN 36:20 72:0D
# Each key goes into the BIOS keyboard buffer once the given number of timer
# ticks has passed since KEYIN was started, as the keyboard interrupt would
# store it. Ticks are decimal and must not decrease; a key of one or two hex
# digits is an ASCII code (its scan code comes from a US layout table), three
# or four digits give the whole key word (3B00 is F1). Exit code 2 and nothing
# left resident on a bad argument.

	.code16
	.text
	.globl	_start
_start:
	jmp	install

	.equ	MAXKEYS, 64
	.equ	BDA_SEG, 0x40
	.equ	KB_HEAD, 0x1a
	.equ	KB_TAIL, 0x1c
	.equ	KB_START, 0x80
	.equ	KB_END, 0x82

# Resident part: the tick handler and its schedule.
old1c:	.word	0, 0
ticks:	.word	0			# ticks since installation
next:	.word	keys			# next key not yet stored
keys_end: .word	keys
keys:	.space	MAXKEYS * 4		# (tick, key word) pairs

tick:
	pushw	%ds
	pushw	%es
	pushw	%ax
	pushw	%bx
	pushw	%si
	pushw	%di
	pushfw
	cli
	pushw	%cs
	popw	%ds
	movw	$BDA_SEG, %ax
	movw	%ax, %es
	incw	ticks
1:	movw	next, %si
	cmpw	keys_end, %si
	jae	3f
	movw	(%si), %ax
	cmpw	ticks, %ax
	ja	3f			# not due yet
	movw	%es:KB_TAIL, %di
	leaw	2(%di), %bx
	cmpw	%es:KB_END, %bx
	jb	2f
	movw	%es:KB_START, %bx
2:	cmpw	%es:KB_HEAD, %bx
	je	3f			# buffer full: try again next tick
	movw	2(%si), %ax
	movw	%ax, %es:(%di)
	movw	%bx, %es:KB_TAIL
	addw	$4, %si
	movw	%si, next
	jmp	1b
3:	popfw
	popw	%di
	popw	%si
	popw	%bx
	popw	%ax
	popw	%es
	popw	%ds
	ljmp	*%cs:old1c
resident_end:

# Transient part: parse, hook INT 1Ch, stay resident.
install:
	call	terminate_tail
	movw	$keys, %di
	xorw	%bp, %bp		# previous tick count
parse:
	call	skip_blanks
	cmpb	$0x0d, %al
	je	parsed
	cmpw	$keys + MAXKEYS * 4, %di
	jae	too_many
	call	parse_dec
	jc	bad_arg
	cmpw	%bp, %ax
	jb	bad_order
	movw	%ax, %bp
	movw	%ax, (%di)
	cmpb	$':', (%si)
	jne	bad_arg
	incw	%si
	call	parse_hex
	jc	bad_arg
	cmpw	$2, %cx
	ja	1f			# a whole key word
	cmpw	$0x80, %ax
	jae	bad_key
	movw	%ax, %bx
	movb	scan_codes(%bx), %ah
	testb	%ah, %ah
	jz	bad_key
1:	movw	%ax, 2(%di)
	addw	$4, %di
	movb	(%si), %al
	call	item_end
	jc	bad_arg
	jmp	parse

parsed:
	cmpw	$keys, %di
	je	usage
	movw	%di, keys_end
	movw	$0x351c, %ax
	int	$0x21
	movw	%bx, old1c
	movw	%es, old1c + 2
	movw	$tick, %dx
	movw	$0x251c, %ax
	int	$0x21
	movw	0x2c, %es		# the environment is not needed resident
	movb	$0x49, %ah
	int	$0x21
	movw	$resident_end + 15, %dx
	shrw	$4, %dx
	movw	$0x3100, %ax
	int	$0x21

usage:
	movw	$msg_usage, %dx
	jmp	fail
too_many:
	movw	$msg_too_many, %dx
	jmp	fail
bad_order:
	movw	$msg_order, %dx
	jmp	fail
bad_key:
	movw	$msg_key, %dx
	jmp	fail
bad_arg:
	movw	$msg_arg, %dx
fail:
	movb	$0x09, %ah
	int	$0x21
	movw	$0x4c02, %ax
	int	$0x21

	.include "cmdline.inc"

msg_usage:	.ascii	"usage: KEYIN ticks:key ...\r\n$"
msg_too_many:	.ascii	"KEYIN: too many keys\r\n$"
msg_order:	.ascii	"KEYIN: tick counts must not decrease\r\n$"
msg_key:	.ascii	"KEYIN: no scan code for that character\r\n$"
msg_arg:	.ascii	"KEYIN: bad argument\r\n$"

# Scan codes of a US keyboard by ASCII code; 0 for none.
scan_codes:
	.byte	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0e, 0x0f, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00	# 00h
	.byte	0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00	# 10h
	.byte	0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0a, 0x0b, 0x09, 0x0d, 0x33, 0x0c, 0x34, 0x35	# 20h
	.byte	0x0b, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x27, 0x27, 0x33, 0x0d, 0x34, 0x35	# 30h
	.byte	0x03, 0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18	# 40h
	.byte	0x19, 0x10, 0x13, 0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c, 0x1a, 0x2b, 0x1b, 0x07, 0x0c	# 50h
	.byte	0x29, 0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18	# 60h
	.byte	0x19, 0x10, 0x13, 0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c, 0x1a, 0x2b, 0x1b, 0x29, 0x00	# 70h
