// Mode preparation, window moves and the banked pixel writers, checked in the
// firmware's framebuffer and its log of window moves.
#include "tests/vesa2/vesa2_probe_fixture.h"

namespace vesa2_test {
namespace {

using testpc::VbeConfig;
using testpc::WindowMoveHow;

// Drives the bank-switching code through a probe program in the emulated PC and compares its
// cached window state with what the firmware saw. A test starts a machine with a chosen window
// layout, has the probe prepare the mode, clears the logs, and then selects a bank or writes a
// pixel. The checks read the logged moves, the framebuffer and the probe's state. Preparation has
// to come first, because it derives the shift, picks the read and write windows and seeds the
// cached banks that later calls depend on.
constexpr uint16_t kMode = 0x0120;

// By default window A alone reads and writes. A nonzero b also gives window B the segment A000h,
// so both windows answer at the same addresses and their attributes decide which one takes a load
// or a store.
testpc::ModeInfo Mode640(uint16_t granularity = 64, uint8_t a = 0x07, uint8_t b = 0x00) {
    testpc::ModeInfo m = Graphics(640, 480, 8);
    m.win_granularity = granularity;
    m.win_a_attributes = a;
    m.win_b_attributes = b;
    m.win_b_segment = b ? 0xA000 : 0;
    return m;
}

class Banks : public Vesa2Probe {
protected:
    // Each call starts a new configuration, so cases in a loop do not inherit window positions.
    // The positions are in granularity steps, not banks: at 4 KiB, bank 3 is position 48.
    void Prepare(const testpc::ModeInfo& info, uint16_t a_position = 0, uint16_t b_position = 0) {
        VbeConfig c = StartedIn(kMode, info);
        c.window_a_position = a_position;
        c.window_b_position = b_position;
        Start(c);
        probe->Call(OpPrepareMode, {kMode});
        ASSERT_FALSE(machine->exited());
    }
};

TEST_F(Banks, GranularityGivesTheShiftAndTheWindowPosition) {
    struct Case {
        uint16_t granularity;
        uint8_t shift;
    };
    for (const Case& c :
         {Case{64, 0}, Case{32, 1}, Case{16, 2}, Case{8, 3}, Case{4, 4}, Case{2, 5}, Case{1, 6}, Case{24, 2}}) {
        SCOPED_TRACE(c.granularity);
        Prepare(Mode640(c.granularity));
        EXPECT_EQ(State().shift, c.shift);
        // Deriving the shift again on its own returns a success flag and then the shift, which
        // must agree with what preparation stored.
        auto r = probe->Call(OpDeriveGranularityShift);
        EXPECT_EQ(r[0], 1u);
        EXPECT_EQ(r[1], c.shift);
        // Preparation itself asks for window positions by INT 10h; without clearing, those calls
        // would fail the check for an empty call log below.
        vbe().clear_logs();
        probe->Call(OpSelectWriteBank, {3});
        ASSERT_EQ(vbe().window_moves().size(), 1u);
        const testpc::WindowMove& m = vbe().window_moves()[0];
        // Also holds for a granularity that does not divide 64: 24 KiB has shift 2, so bank 3 is
        // sent as 12.
        EXPECT_EQ(m.position, 3 << c.shift);  // granularity 4: DX = 48
        EXPECT_EQ(m.window, 0);
        // The direct far call, returning into the program with its 16-bit retf.
        EXPECT_EQ(m.how, WindowMoveHow::FarCall);
        EXPECT_EQ(m.cs, machine->psp_segment());
        EXPECT_TRUE(vbe().calls().empty()) << "no INT 10h for a move";
    }
}

// A window function may return with interrupts off (SeaBIOS's does): the
// timer, and with it the meter, must not stop after a bank switch.
TEST_F(Banks, AWindowMoveLeavesTheInterruptFlagAsTheCallerHadIt) {
    Prepare(Mode640());
    // 0x200 is the interrupt flag. It must be set beforehand, or finding it set after the move
    // would not show that it was kept.
    ASSERT_TRUE(machine->reg(testpc::Reg::EFLAGS) & 0x200) << "the probe runs with interrupts on";
    probe->Call(OpSelectWriteBank, {2});
    ASSERT_EQ(vbe().window_moves().size(), 1u);
    // Makes sure the move went through the window function, the path on which the flag could come
    // back cleared.
    EXPECT_EQ(vbe().window_moves()[0].how, WindowMoveHow::FarCall);
    EXPECT_TRUE(machine->reg(testpc::Reg::EFLAGS) & 0x200) << "interrupts off after the move";
}

TEST_F(Banks, OneWindowServesBothOrTwoWindowsSplitTheWork) {
    struct Case {
        const char* name;
        uint8_t a, b;
        uint8_t read_window, write_window;
        uint8_t read_bank_after;  // after SelectWriteBank(2)
    };
    // Bit 1 of the attributes makes a window readable and bit 2 writeable; A is taken whenever it
    // qualifies. If one window does both jobs, moving it for writing changes the read bank too,
    // hence 2 in the last column; with separate windows the read bank stays 0.
    const Case cases[] = {
        {"AReadsAndWrites", 0x07, 0x00, 0, 0, 2},
        {"BothQualifyAWins", 0x07, 0x07, 0, 0, 2},
        {"AReadsBWrites", 0x03, 0x05, 0, 1, 0},
        {"BReadsAWrites", 0x05, 0x03, 1, 0, 0},
        // Bit 0 (window supported) is not consulted.
        {"AWithoutBit0ReadsAndWrites", 0x06, 0x00, 0, 0, 2},
        {"AWithoutBit0WinsOverB", 0x06, 0x07, 0, 0, 2},
        {"BWithoutBit0ReadsAndWrites", 0x00, 0x06, 1, 1, 2},
        {"AReadsBWritesWithoutBit0", 0x02, 0x04, 0, 1, 0},
        {"BReadsAWritesWithoutBit0", 0x04, 0x02, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(Mode640(64, c.a, c.b));
        WindowState s = State();
        EXPECT_EQ(s.read_window, c.read_window);
        EXPECT_EQ(s.write_window, c.write_window);
        vbe().clear_logs();
        probe->Call(OpSelectWriteBank, {2});
        s = State();
        EXPECT_EQ(s.write_bank, 2);
        EXPECT_EQ(s.read_bank, c.read_bank_after);
        ASSERT_EQ(vbe().window_moves().size(), 1u);
        EXPECT_EQ(vbe().window_moves()[0].window, c.write_window);
        EXPECT_EQ(vbe().window_position(c.write_window), 2);
        // With split windows, only the write window may move, or reads would come from the wrong
        // bank.
        if (c.read_window != c.write_window) EXPECT_EQ(vbe().window_position(c.read_window), 0);
    }
}

TEST_F(Banks, PreparationAsksWhereTheReadAndThenTheWriteWindowStand) {
    Prepare(Mode640(64, 0x03, 0x05), 4, 9);
    std::vector<uint16_t> bx;
    for (const auto& call : vbe().calls())
        if (call.function == 0x05) bx.push_back(call.bx);
    // BH = 01h asks for a position and BL names the window. A is the reader here, so 0100h comes
    // before 0101h.
    EXPECT_EQ(bx, (std::vector<uint16_t>{0x0100, 0x0101}));
    WindowState s = State();
    EXPECT_EQ(s.read_bank, 4);
    EXPECT_EQ(s.write_bank, 9);
    EXPECT_EQ(s.draw_base, 0u);
}

// A window found where no whole 8-bit bank puts it leaves its cached bank
// unknown: the first pixel moves the window whatever its bank.
TEST_F(Banks, CachedBankFromTheWindowPosition) {
    struct Case {
        const char* name;
        uint16_t granularity, position;
        bool fail_query;
        bool known;
        uint8_t bank;
    };
    // The bank is known only if the position shifts back without remainder into 0 to 255: 0x1000
    // >> 6 is 64, but position 1 at shift 4 is a sixteenth of a bank.
    const Case cases[] = {
        {"AtZero", 64, 0, false, true, 0},
        {"AtBank3", 64, 3, false, true, 3},
        {"Granularity4AtBank3", 4, 48, false, true, 3},
        {"Granularity4BetweenBanks", 4, 1, false, false, 0},
        // The whole of DX: its high byte is not 0.
        {"Granularity4AtBank255", 4, 0x0FF0, false, true, 255},
        {"Granularity1AtBank64", 1, 0x1000, false, true, 64},
        {"PastBank255", 64, 256, false, false, 0},
        {"PositionQueryFailed", 64, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VbeConfig config = StartedIn(kMode, Mode640(c.granularity));
        config.total_memory = 256;  // 16 MiB: banks up to 255
        config.window_a_position = c.position;
        // Function 05h is made to answer 014Fh. The window does stand at 0, yet a failed query
        // must not be taken as bank 0.
        if (c.fail_query) config.forced.push_back({0x05, 0, 0x014F});
        Start(config);
        probe->Call(OpPrepareMode, {kMode});
        WindowState s = State();
        EXPECT_EQ(s.write_unknown, !c.known);
        EXPECT_EQ(s.read_unknown, !c.known);
        if (c.known) EXPECT_EQ(s.write_bank, c.bank);
        vbe().clear_logs();
        // For the unknown cases bank is 0, so the pixel goes to bank 0 and a cache wrongly seeded
        // with 0 would skip the move.
        uint32_t offset = c.bank * 0x10000u + 7;
        probe->Call(OpPutPixel8, {offset, 0x5A});
        EXPECT_EQ(vbe().framebuffer()[offset], 0x5A);
        // A known bank already matches the pixel, so no move is due; an unknown one costs exactly
        // one, after which the cache is valid.
        EXPECT_EQ(Moves(), c.known ? std::vector<uint16_t>{}
                                   : std::vector<uint16_t>{static_cast<uint16_t>(c.bank << State().shift)});
        EXPECT_FALSE(State().write_unknown);
    }
}

TEST_F(Banks, WithoutWindowFunctionTheInterruptMovesTheWindow) {
    testpc::ModeInfo m = Mode640(4);
    // A null window function pointer is what sends the moves through INT 10h instead of the far
    // call.
    m.win_func_ptr = testpc::FarPtr{0, 0};
    Prepare(m);
    // OpVbeResultText plants the result word. 0x1234 would show an overwrite by the interrupt's
    // 004Fh, which the second value could not. The second round selects the bank already current
    // and still expects a move: OpSelectWriteBank does not skip on a match.
    for (uint16_t result : {0x1234, 0x004F}) {
        probe->Call(OpVbeResultText, {result});
        vbe().clear_logs();
        probe->Call(OpSelectWriteBank, {2});
        ASSERT_EQ(vbe().window_moves().size(), 1u);
        EXPECT_EQ(vbe().window_moves()[0].how, WindowMoveHow::Interrupt);
        EXPECT_EQ(vbe().window_moves()[0].position, 32);
        ASSERT_EQ(vbe().calls().size(), 1u);
        EXPECT_EQ(vbe().calls()[0].bx, 0x0000);
        EXPECT_EQ(State().vbe_result, result) << "the result word is left as it was";
    }
}

// At a small granularity a high bank's position fills DX: all 16 bits reach
// the window function, called directly or through the interrupt, and the
// pixel lands in that bank.
TEST_F(Banks, WindowPositionsAboveByteRange) {
    struct Case {
        uint16_t granularity;
        uint8_t bank;
        uint16_t dx;
    };
    // dx is bank << shift, such as 128 << 5 = 0x1000. For bank 16 at 4 KiB the low byte is 0, so
    // passing only DL would land in bank 0.
    const Case cases[] = {{4, 255, 0x0FF0}, {4, 16, 0x0100}, {1, 255, 0x3FC0}, {2, 128, 0x1000}, {64, 255, 0x00FF}};
    for (WindowMoveHow how : {WindowMoveHow::FarCall, WindowMoveHow::Interrupt}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(how == WindowMoveHow::FarCall ? "far call" : "INT 10h") + " granularity " +
                         std::to_string(c.granularity) + " bank " + std::to_string(c.bank));
            testpc::ModeInfo m = Mode640(c.granularity);
            if (how == WindowMoveHow::Interrupt) m.win_func_ptr = testpc::FarPtr{0, 0};
            VbeConfig config = StartedIn(kMode, m);
            // Bank 255 exists only with the full 16 MiB, 256 blocks of 64 KiB.
            config.total_memory = 256;
            Start(config);
            probe->Call(OpPrepareMode, {kMode});
            vbe().clear_logs();
            const uint32_t offset = c.bank * 0x10000u + 5;
            probe->Call(OpPutPixel8, {offset, 0x5A});
            ASSERT_EQ(vbe().window_moves().size(), 1u);
            EXPECT_EQ(vbe().window_moves()[0].position, c.dx);
            EXPECT_EQ(vbe().window_moves()[0].how, how);
            EXPECT_EQ(vbe().framebuffer()[offset], 0x5A);
            EXPECT_EQ(State().write_bank, c.bank);
        }
    }
}

TEST_F(Banks, FarCallLeavesTheResultWord) {
    Prepare(Mode640());
    // A recognisable value is planted first: the window function reports no status, so nothing may
    // be stored over it.
    probe->Call(OpVbeResultText, {0x0A4F});
    probe->Call(OpSelectWriteBank, {1});
    EXPECT_EQ(State().vbe_result, 0x0A4F);
}

// One call of a pixel writer, starting from bank 0. An empty moves list means the cached bank
// already served every byte.
struct PixelCase {
    const char* name;
    uint16_t op;
    uint32_t offset;
    std::vector<uint32_t> channels;
    std::vector<uint16_t> moves;  // window positions, in order
    std::vector<uint8_t> bytes;   // expected at offset, offset + 1, ...
    uint8_t bank_after;
};

// Channels are packed without masking: green 32 at 15 bits becomes 32 << 5 = 0x0400, the lowest
// red bit. The 8-, 15- and 16-bit writers move only when the bank changes. The 24- and 32-bit ones
// select a bank for each byte unless the whole pixel lies in the current bank, so 65534 at 24 bits
// logs 0, 0, 1.
const PixelCase kPixelCases[] = {
    {"P8LastByteOfBank0", OpPutPixel8, 65535, {0xAB}, {}, {0xAB}, 0},
    {"P8FirstByteOfBank1", OpPutPixel8, 65536, {0xAB}, {1}, {0xAB}, 1},
    {"P15White", OpPutPixel15, 100, {31, 31, 31}, {}, {0xFF, 0x7F}, 0},
    {"P16White", OpPutPixel16, 100, {31, 63, 31}, {}, {0xFF, 0xFF}, 0},
    {"P15GreenCarries", OpPutPixel15, 100, {0, 32, 0}, {}, {0x00, 0x04}, 0},
    {"P16Fields", OpPutPixel16, 200, {1, 2, 3}, {}, {0x43, 0x08}, 0},
    {"P16ByteEachInItsBank", OpPutPixel16, 65535, {1, 2, 3}, {1}, {0x43, 0x08}, 1},
    {"P15ByteEachInItsBank", OpPutPixel15, 131071, {1, 2, 3}, {1, 2}, {0x43, 0x04}, 2},
    {"P24InBank", OpPutPixel24, 300, {0x11, 0x22, 0x33}, {}, {0x33, 0x22, 0x11}, 0},
    {"P24At65534", OpPutPixel24, 65534, {0x11, 0x22, 0x33}, {0, 0, 1}, {0x33, 0x22, 0x11}, 1},
    {"P24At65535", OpPutPixel24, 65535, {0x11, 0x22, 0x33}, {0, 1, 1}, {0x33, 0x22, 0x11}, 1},
    {"P24InAnotherBank", OpPutPixel24, 65536 + 9, {0x11, 0x22, 0x33}, {1, 1, 1}, {0x33, 0x22, 0x11}, 1},
    {"P32InBank", OpPutPixel32, 8, {0xFF, 0xFF, 0xFF, 0}, {}, {0xFF, 0xFF, 0xFF, 0x00}, 0},
    {"P32InBank3", OpPutPixel32, 196608, {0x11, 0x22, 0x33, 0x44}, {3, 3, 3, 3}, {0x33, 0x22, 0x11, 0x44}, 3},
    {"P32At65533", OpPutPixel32, 65533, {0x11, 0x22, 0x33, 0x44}, {0, 0, 0, 1}, {0x33, 0x22, 0x11, 0x44}, 1},
};

TEST_F(Banks, PixelWriters) {
    Prepare(Mode640());
    for (const PixelCase& c : kPixelCases) {
        SCOPED_TRACE(c.name);
        // Every case counts on bank 0 being current and on a zeroed framebuffer, since the moves
        // and the count of nonzero bytes are both taken from there.
        FromBank0();
        std::vector<uint32_t> args{c.offset};
        args.insert(args.end(), c.channels.begin(), c.channels.end());
        // The probe call is given a braced argument list, so the vector is spread by size: the
        // offset plus one, three or four channels.
        switch (args.size()) {
            case 2: probe->Call(c.op, {args[0], args[1]}); break;
            case 4: probe->Call(c.op, {args[0], args[1], args[2], args[3]}); break;
            default: probe->Call(c.op, {args[0], args[1], args[2], args[3], args[4]}); break;
        }
        EXPECT_EQ(Moves(), c.moves);
        const auto& fb = vbe().framebuffer();
        for (size_t k = 0; k < c.bytes.size(); ++k) EXPECT_EQ(fb[c.offset + k], c.bytes[k]) << k;
        // The expected bytes were matched in place above, so equal counts of nonzero bytes mean no
        // nonzero byte landed elsewhere. Expected zeros are left out of both counts.
        size_t written = 0;
        for (uint8_t b : fb) written += b != 0;
        size_t nonzero = 0;
        for (uint8_t b : c.bytes) nonzero += b != 0;
        EXPECT_EQ(written, nonzero) << "bytes elsewhere";
        EXPECT_EQ(State().write_bank, c.bank_after);
    }
}

TEST_F(Banks, DrawBaseAndGranularityPlaceThePixel) {
    Prepare(Mode640(4));
    FromBank0();
    // Puts the shift 4 and a draw base of 0x20000 straight into the state. Offset 5 then means
    // 0x20005, bank 2, sent as 2 << 4 = 32.
    probe->Call(OpWriteWindowState, {0, 0, 4, 0, 0, 0x20000});
    probe->Call(OpPutPixel8, {5, 0x77});
    EXPECT_EQ(Moves(), std::vector<uint16_t>{32});  // bank 2 at 4 KiB steps
    EXPECT_EQ(vbe().framebuffer()[0x20005], 0x77);
}

}  // namespace
}  // namespace vesa2_test
