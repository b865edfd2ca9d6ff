# Unknown services, a program-owned INT 16h, and the time services.
	.code16
	.globl	_start, Own16, Time, Ticks, Status
_start:
	movb	$0x0e, %ah		# teletype: not modelled
	int	$0x10
	int	$0x15
	movb	$0x30, %ah		# DOS version: not modelled
	int	$0x21
	movw	$Handler16, %dx		# own INT 16h handler
	movw	$0x2516, %ax
	int	$0x21
	movb	$0x01, %ah
	int	$0x16
	movw	%ax, Own16
	movb	$0x2c, %ah
	int	$0x21
	movw	%cx, Time
	movw	%dx, Time+2
	movb	$0x00, %ah
	int	$0x1a
	movw	%dx, Ticks
	movw	%cx, Ticks+2
	movw	$Msg, %dx
	movb	$0x09, %ah
	int	$0x21
	int	$0xf0
	movw	$0x4c07, %ax
	int	$0x21
Handler16:
	movw	$0xbeef, %ax
	iretw
Msg:	.ascii	"hello$"
Own16:	.word	0
Time:	.long	0
Ticks:	.long	0
Status:	.word	0
