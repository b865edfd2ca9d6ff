# DUMPTXT: test-only child of DUMP that leaves a known text screen.
#   DUMPTXT [anything]
# Fills the 80x25 colour text screen at B800h with the words 1000h + i
# (cell i gets character i mod 256 and attribute 10h + i div 256), writes
# TITLE on row 3 from column 0 in attribute 1Eh and its own command tail,
# from the length byte's count, on row 4 from column 2 in attribute 4Fh;
# then ends with exit code 1.

	.code16
	.text
	.globl	_start
_start:
	cld
	movw	$0xb800, %ax
	movw	%ax, %es
	xorw	%di, %di
	movw	$0x1000, %ax
	movw	$2000, %cx
1:	stosw
	incw	%ax
	loop	1b

	movw	$3 * 160, %di
	movw	$title, %si
	movw	$title_end - title, %cx
	movb	$0x1e, %ah
	call	put
	movw	$4 * 160 + 2 * 2, %di
	movw	$0x81, %si
	movb	0x80, %cl
	xorb	%ch, %ch
	movb	$0x4f, %ah
	call	put
	movw	$0x4c01, %ax
	int	$0x21

# Copies CX characters from SI to ES:DI with attribute AH.
put:
	jcxz	2f
1:	lodsb
	stosw
	loop	1b
2:	ret

# Code page 437: e acute, a box corner and a smiling face.
title:	.ascii	"Screen dump test \x82\xc0\x01"
title_end:
