# DUMP: test-only wrapper that runs a program and saves what its screen shows.
#   DUMP [ticks | /L] file.ext [args]
# Runs file.ext (a .COM or .EXE in the current directory, name as given) with
# args as its command tail. With ticks, the INT 1Ch handler copies the screen
# into a buffer in the given timer tick after the start of the child (1 to
# 65535) and SCREEN.DMP is written when the child has ended. With /L the
# INT 10h handler copies it when the child, in mode 13h, first asks the BIOS
# for another mode: the last picture of its graphics run. When no copy was
# taken in a tick (none asked, or the child ended first), the screen as the
# child left it goes to FINAL.DMP instead. Both files have one layout:
#     0    4  "SDMP"
#     4    1  1, the layout version
#     5    1  'T' copied in the timer tick, 'M' at the mode set leaving
#             mode 13h, 'F' copied after the child ended
#     6    2  ticks counted from the start of the child to the copy
#     8    2  the tick asked for, 0 when none
#    10    1  BIOS video mode byte (40:49h) at the copy
#    11    5  zero
#    16 64000 A000:0000-F9FF (the mode 13h screen)
# 64016  4000 B800:0000-0F9F (the 80x25 text screen)
# 68016   768 the DAC, 256 entries of red, green, blue (6-bit values)
# Ends with the child's exit code, so a batch file still sees it. Its own
# failures: 250 bad command line, 251 the child could not be started (the DOS
# error is printed), 252 no memory for the buffer, 253 a dump file could not
# be written.
# The DAC is read through 3C7h/3C9h; the read or write index pending at the
# tick is put back, but which of the three colour bytes comes next cannot be
# read back, so a child caught between its index write and its third data
# byte would go wrong. A000h is read as it is mapped: only chain-4 mode 13h
# gives the 320x200 picture.

	.code16
	.text
	.globl	_start
_start:
	jmp	main

	.equ	HEADER, 16
	.equ	SHOT_PARAS, (HEADER + 64000 + 4000 + 768) / 16
	.equ	PART2_PARAS, (HEADER + 64000) / 16	# B800h copy and DAC
	.equ	PART2_BYTES, 4000 + 768
	.equ	BDA_SEG, 0x40
	.equ	BDA_MODE, 0x49

old1c:	.word	0, 0
old10:	.word	0, 0
leave:	.byte	0			# copy at the mode set leaving mode 13h
ticks:	.word	0			# ticks since the child was started
want:	.word	0			# the tick to copy in; 0 for none
taken:	.byte	0
bufseg:	.word	0

tick:
	pushfw
	incw	%cs:ticks
	cmpw	$0, %cs:want
	je	1f
	cmpb	$0, %cs:taken
	jne	1f
	pushw	%ax
	movw	%cs:ticks, %ax
	cmpw	%cs:want, %ax
	jne	2f
	movb	$'T', %al
	call	snapshot
	movb	$1, %cs:taken
2:	popw	%ax
1:	popfw
	ljmp	*%cs:old1c

# INT 10h: a set-mode call (AH = 0) while the BIOS mode byte says 13h is
# the child leaving its graphics screen; the copy is taken before the BIOS
# clears it.
video:
	pushfw
	cmpb	$0, %cs:leave
	je	1f
	cmpb	$0, %cs:taken
	jne	1f
	testb	%ah, %ah
	jnz	1f
	pushw	%ds
	pushw	%ax
	movw	$BDA_SEG, %ax
	movw	%ax, %ds
	cmpb	$0x13, BDA_MODE
	popw	%ax
	popw	%ds
	jne	1f
	pushw	%ax
	movb	$'M', %al
	call	snapshot
	movb	$1, %cs:taken
	popw	%ax
1:	popfw
	ljmp	*%cs:old10

	.include "dump_snapshot.inc"

main:
	movw	$stack_top, %sp
	call	terminate_tail
	call	skip_blanks
	cmpb	$'/', (%si)		# /L: at the mode set leaving mode 13h
	jne	0f
	movb	1(%si), %al
	orb	$0x20, %al
	cmpb	$'l', %al
	jne	bad_usage
	movb	2(%si), %al
	call	item_end
	jc	bad_usage
	movb	$1, leave
	addw	$2, %si
	call	skip_blanks
	jmp	name
0:	movw	%si, %bp		# a first item of digits only is the tick
1:	movb	(%si), %al
	call	item_end
	jnc	2f
	subb	$'0', %al
	cmpb	$9, %al
	ja	digits_name		# "1.COM" is a name
	incw	%si
	jmp	1b
2:	movw	%bp, %si
	call	parse_dec
	jc	bad_usage		# none, or past 65535
	testw	%ax, %ax
	jz	bad_usage
	movw	%ax, want
	call	skip_blanks
	jmp	name
digits_name:
	movw	%bp, %si
name:
	movw	$progname, %di
	movw	$progname + 79, %dx
1:	movb	(%si), %al
	call	item_end
	jnc	2f
	cmpw	%dx, %di
	jae	bad_usage
	movb	%al, (%di)
	incw	%si
	incw	%di
	jmp	1b
2:	cmpw	$progname, %di
	je	bad_usage
	movb	$0, (%di)

	# The rest of the tail, from the blank after the name, is the child's.
	movw	$child_tail + 1, %di
	xorw	%cx, %cx
3:	movb	(%si), %al
	movb	%al, (%di)
	cmpb	$0x0d, %al
	je	4f
	incw	%si
	incw	%di
	incw	%cx
	jmp	3b
4:	movb	%cl, child_tail

	movw	$0x2901, %ax		# the two FCBs, as the shell fills them
	movw	$child_tail + 1, %si
	movw	$fcb1, %di
	int	$0x21
	movw	$0x2901, %ax
	movw	$fcb2, %di
	int	$0x21

	movw	$mem_end + 15, %bx	# keep only this program, then the buffer
	movb	$4, %cl
	shrw	%cl, %bx
	movb	$0x4a, %ah
	int	$0x21
	jc	no_memory
	movw	$SHOT_PARAS, %bx
	movb	$0x48, %ah
	int	$0x21
	jc	no_memory
	movw	%ax, bufseg

	movw	$0x351c, %ax
	int	$0x21
	movw	%bx, old1c
	movw	%es, old1c + 2
	movw	$0x3510, %ax
	int	$0x21
	movw	%bx, old10
	movw	%es, old10 + 2
	pushw	%cs
	popw	%es
	movw	$tick, %dx
	movw	$0x251c, %ax
	int	$0x21
	movw	$video, %dx
	movw	$0x2510, %ax
	int	$0x21

	movw	$0, exec_block		# the child gets our environment
	movw	$child_tail, exec_block + 2
	movw	%cs, exec_block + 4
	movw	$fcb1, exec_block + 6
	movw	%cs, exec_block + 8
	movw	$fcb2, exec_block + 10
	movw	%cs, exec_block + 12
	movw	%sp, saved_sp
	movw	$progname, %dx
	movw	$exec_block, %bx
	movw	$0x4b00, %ax
	cli
	movw	$0, ticks
	sti
	int	$0x21
	cli				# DOS 2 kept no registers but CS:IP
	movw	%cs, %bx
	movw	%bx, %ss
	movw	%cs:saved_sp, %sp
	sti
	movw	%bx, %ds
	movw	%bx, %es
	cld
	pushfw
	pushw	%ax
	pushw	%ds
	movw	$0x251c, %ax
	lds	old1c, %dx
	int	$0x21
	popw	%ds
	pushw	%ds
	movw	$0x2510, %ax
	lds	old10, %dx
	int	$0x21
	popw	%ds
	popw	%ax
	popfw
	jc	exec_failed

	movb	$0x4d, %ah
	int	$0x21
	movb	%al, exit_code

	movw	$screen_name, %dx
	cmpb	$0, taken
	jne	5f
	movb	$'F', %al
	call	snapshot
	movw	$final_name, %dx
5:	call	write_dump
	jc	no_file
	movb	exit_code, %al
	movb	$0x4c, %ah
	int	$0x21

# Writes the buffer to the file named at DX; CF on failure.
write_dump:
	xorw	%cx, %cx
	movb	$0x3c, %ah
	int	$0x21
	jc	1f
	movw	%ax, %bx
	pushw	%ds
	movw	bufseg, %ds
	xorw	%dx, %dx
	movw	$HEADER + 64000, %cx
	movb	$0x40, %ah
	int	$0x21
	jc	2f
	cmpw	%cx, %ax
	jne	3f
	movw	%ds, %ax
	addw	$PART2_PARAS, %ax
	movw	%ax, %ds
	movw	$PART2_BYTES, %cx
	movb	$0x40, %ah
	int	$0x21
	jc	2f
	cmpw	%cx, %ax
	jne	3f
	popw	%ds
	movb	$0x3e, %ah
	int	$0x21
	ret
3:	stc				# disk full
2:	popw	%ds
1:	ret

bad_usage:
	movw	$msg_usage, %dx
	movb	$250, %al
	jmp	fail
exec_failed:
	movw	%ax, %bp
	movw	$msg_exec, %dx
	movb	$0x09, %ah
	int	$0x21
	movw	$progname, %si
1:	lodsb
	testb	%al, %al
	jz	2f
	movb	%al, %dl
	movb	$0x02, %ah
	int	$0x21
	jmp	1b
2:	movw	%bp, %ax		# the DOS error as two decimal digits
	movb	$10, %cl
	divb	%cl
	addw	$0x3030, %ax
	movw	%ax, msg_error_code
	movw	$msg_error, %dx
	movb	$251, %al
	jmp	fail
no_memory:
	movw	$msg_memory, %dx
	movb	$252, %al
	jmp	fail
no_file:
	movw	$msg_file, %dx
	movb	$253, %al
fail:
	movb	%al, exit_code
	movb	$0x09, %ah
	int	$0x21
	movb	exit_code, %al
	movb	$0x4c, %ah
	int	$0x21

	.include "cmdline.inc"

screen_name:	.asciz	"SCREEN.DMP"
final_name:	.asciz	"FINAL.DMP"
msg_usage:	.ascii	"usage: DUMP [ticks or /L] file.ext [args]\r\n$"
msg_exec:	.ascii	"DUMP: cannot run $"
msg_error:	.ascii	" (DOS error "
msg_error_code:	.ascii	"00)\r\n$"
msg_memory:	.ascii	"DUMP: not enough memory\r\n$"
msg_file:	.ascii	"DUMP: cannot write the dump file\r\n$"
exit_code:	.byte	0
saved_sp:	.word	0

	.balign	2
image_end:
	.equ	progname, image_end		# 80 bytes
	.equ	child_tail, image_end + 80	# 128 bytes
	.equ	fcb1, image_end + 208		# 40 bytes each
	.equ	fcb2, image_end + 248
	.equ	exec_block, image_end + 288	# 14 bytes
	.equ	stack_top, image_end + 304 + 512
	.equ	mem_end, stack_top
