// The text console in the test PC: every cell of the screen, the BIOS cursor
// bytes and the CRTC cursor after each write, wrap and scroll; the stores a
// write and a scroll make, and the CRTC writes that move the cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/probe/probe_test.h"

namespace {

constexpr uint32_t kScreen = 0xB8000;
constexpr uint8_t kTextAttr = 0x0C;

enum class Op { Write, WriteLine, WriteAttr, NewLine };

// One operation from a known cursor, with the scroll count and cursor it must lead to. An endRow
// of 25 means the cursor rests just below the screen, with the scroll put off until something more
// is written.
struct ConsoleCase {
    const char* name;
    uint8_t column, row;  // cursor before
    Op op;
    int length;   // characters written, 'A'.. cycling
    int scrolls;  // how far the screen moved up
    uint8_t endColumn, endRow;
};

// For the Write cases with text, take the end cell as start plus length. Up to 2000 nothing
// scrolls; beyond it the screen moves up end / 80 - 24 rows. So 160 characters from (0, 24) end at
// 2080, row 26, and scroll twice, while 160 from (0, 23) end at exactly 2000 and do not scroll.
const ConsoleCase kCases[] = {
    {"EmptyWriteRewritesTheCursor", 5, 3, Op::Write, 0, 0, 5, 3},
    {"EmptyWriteLineIsANewLine", 5, 3, Op::WriteLine, 0, 0, 0, 4},
    {"WriteLineOfTen", 0, 3, Op::WriteLine, 10, 0, 0, 4},
    {"WriteLineOfAFullRowAddsNoBlankRow", 0, 3, Op::WriteLine, 80, 0, 0, 4},
    {"WriteWrapsToTheNextRow", 10, 5, Op::Write, 100, 0, 30, 6},
    {"EndingInTheLastCellDoesNotScroll", 0, 24, Op::Write, 80, 0, 0, 25},
    {"OnePastTheLastCellScrollsOnce", 0, 24, Op::Write, 81, 1, 1, 24},
    {"WrapAtTheBottomScrollsOnce", 70, 24, Op::Write, 20, 1, 10, 24},
    {"TwoRowsEndingInTheLastCell", 0, 23, Op::Write, 160, 0, 0, 25},
    {"TwoRowsFromTheLastRowScrollTwice", 0, 24, Op::Write, 160, 2, 0, 24},
    {"LongestTextFromTheLastRow", 0, 24, Op::Write, 255, 3, 15, 24},
    {"WriteLineWrappingAtTheBottom", 70, 24, Op::WriteLine, 5, 1, 0, 24},
    {"WriteLineEndingInTheLastCell", 70, 24, Op::WriteLine, 10, 0, 0, 25},
    {"WriteBelowTheScreenScrollsFirst", 0, 25, Op::Write, 1, 1, 1, 24},
    {"WriteLineBelowTheScreenScrollsBeforeAndAfter", 0, 25, Op::WriteLine, 5, 2, 0, 24},
    {"EmptyWriteBelowTheScreenStaysThere", 0, 25, Op::Write, 0, 0, 0, 25},
    {"NewLineAtTheBottomScrolls", 3, 24, Op::NewLine, 0, 1, 0, 24},
    // Row 25 is a line of its own, and a cursor further down counts as row 25.
    {"NewLineBelowTheScreenScrollsTwice", 0, 25, Op::NewLine, 0, 2, 0, 24},
    {"WriteFarBelowTheScreenScrollsFirst", 40, 30, Op::Write, 3, 1, 3, 24},
    {"WriteAttrKeepsConsoleAttr", 76, 0, Op::WriteAttr, 4, 0, 0, 1},
};

class TextConsole : public ProbeTest {
protected:
    void SetUp() override {
        unknown_services = UnknownServices::Allowed;
        Start();
    }

    // A text screen whose rows can be told apart, and a sentinel past its end.
    void FillScreen() {
        // Characters 'a' to 'y' and attributes 10h to 28h are each unique to a row, so a row moved
        // by the wrong distance shows up in both bytes.
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 80; ++c) {
                machine->write8(kScreen + r * 160 + c * 2, static_cast<uint8_t>('a' + r % 26));
                machine->write8(kScreen + r * 160 + c * 2 + 1, static_cast<uint8_t>(0x10 + r));
            }
        }
        // Bytes 4000 to 4159 are the row just past the 80x25 cells. A write or a scroll that
        // treats row 25 as real memory would overwrite them.
        for (uint32_t i = 4000; i < 4160; ++i) machine->write8(kScreen + i, 0x5A);
    }

    // Each word holds the character in its low byte and the attribute in its high byte.
    std::vector<uint16_t> Cells() {
        std::vector<uint16_t> cells(2000);
        for (int i = 0; i < 2000; ++i) cells[i] = machine->read16(kScreen + 2 * i);
        return cells;
    }

    // Checks the BIOS bytes and the CRTC against each other as well as against the expected place.
    // Row 25, column 0 is CRTC cell 2000, one past the last visible cell.
    void ExpectCursor(uint8_t column, uint8_t row) {
        std::array<uint32_t, 4> c = probe->Call(OpConsoleReadCursor);
        EXPECT_EQ(c[0], column) << "BIOS column";
        EXPECT_EQ(c[1], row) << "BIOS row";
        EXPECT_EQ(c[2], row * 80u + column) << "CRTC cursor";
    }
};

std::string Letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}

// Whatever the order of writes and scrolls, a text ends up where it was
// written, moved up one row per scroll; rows moved in from below are blank.
TEST_F(TextConsole, WritesWrapsAndScrolls) {
    for (const ConsoleCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The cases share one machine, so each sets up its own state. The mode call comes first
        // because it blanks the screen and resets the attribute, which would undo the steps below.
        probe->Call(OpConsoleTextMode);
        FillScreen();
        probe->Call(OpConsoleSetAttr, {kTextAttr});
        probe->Call(OpConsoleSetCursor, {c.column, c.row});
        std::vector<uint16_t> before = Cells();
        std::string text = Letters(c.length);
        // WriteAttr gets a colour unlike the console's, so that the last check of the loop can
        // tell whether it leaked into ConsoleAttr.
        uint8_t attr = c.op == Op::WriteAttr ? 0x0E : kTextAttr;
        switch (c.op) {
            case Op::Write: probe->CallText(OpConsoleWrite, text); break;
            case Op::WriteLine: probe->CallText(OpConsoleWriteLine, text); break;
            case Op::WriteAttr: probe->CallText(OpConsoleWriteAttr, text, {attr}); break;
            case Op::NewLine: probe->Call(OpConsoleNewLine); break;
        }

        std::vector<uint16_t> want(2000);
        for (int i = 0; i < 2000; ++i) {
            // After one scroll, cell 0 holds what was in cell 80, and cells 1920 to 1999 have no
            // source. Those become 0720h, blanks in attribute 7, even though the console attribute
            // is 0Ch.
            int from = i + 80 * c.scrolls;
            want[i] = from < 2000 ? before[from] : 0x0720;
        }
        // From row 25 down the column is ignored: a cursor at (40, 30) writes from cell 2000,
        // which one scroll brings to cell 1920, the start of the last row.
        int start = c.row >= 25 ? 2000 : c.row * 80 + c.column;
        for (int k = 0; k < c.length; ++k) {
            int cell = start + k - 80 * c.scrolls;
            // Letters() yields A to Z, so text[k] cannot be negative. A character above 7Fh would
            // need a cast to uint8_t here, or sign extension could spoil the attribute byte.
            if (cell >= 0 && cell < 2000) want[cell] = static_cast<uint16_t>(attr << 8 | text[k]);
        }
        std::vector<uint16_t> got = Cells();
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(got[i], want[i]) << "cell (" << i % 80 << ", " << i / 80 << ")";
        }
        for (uint32_t i = 4000; i < 4160; ++i) ASSERT_EQ(machine->read8(kScreen + i), 0x5A) << i;
        ExpectCursor(c.endColumn, c.endRow);
        // The fourth result of the read-cursor call is the console attribute, which must survive
        // each operation, WriteAttr included.
        EXPECT_EQ(probe->Call(OpConsoleReadCursor)[3], kTextAttr) << "ConsoleAttr";
    }
}

TEST_F(TextConsole, TextModeThenWriteStartsAtTheCornerInAttribute7) {
    // An attribute other than 7 is set first; otherwise the test could not show that the mode call
    // resets it.
    probe->Call(OpConsoleSetAttr, {0x4F});
    probe->Call(OpConsoleTextMode);
    probe->CallText(OpConsoleWrite, "Erreur ");
    std::vector<uint16_t> cells = Cells();
    std::string erreur = "Erreur ";
    for (int i = 0; i < 7; ++i) EXPECT_EQ(cells[i], 0x0700 | uint8_t(erreur[i])) << i;
    // The rest of the screen is checked by character byte alone.
    for (int i = 7; i < 2000; ++i) ASSERT_EQ(cells[i] & 0xFF, ' ') << i;
    ExpectCursor(7, 0);
}

// Carriage return, line feed and bell take a cell each and do not move the cursor in any special
// way, so five codes leave it at column 5 of row 0.
TEST_F(TextConsole, ControlCodesAreStoredAsCharacters) {
    probe->Call(OpConsoleTextMode);
    probe->CallText(OpConsoleWrite, std::string("a\r\n\x07\xC0", 5));
    std::vector<uint16_t> cells = Cells();
    // Unsigned bytes keep C0h from being sign-extended when it is combined with the attribute.
    const uint8_t want[] = {'a', 0x0D, 0x0A, 0x07, 0xC0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cells[i], 0x0700 | want[i]) << i;
    ExpectCursor(5, 0);
}

TEST_F(TextConsole, SetCursorOffsetSplitsIntoColumnAndRow) {
    struct Case {
        uint16_t offset;
        uint8_t column, row;
    };
    // Offsets count bytes, two to a cell: 158 is cell 79, the end of row 0, and 160 starts row 1.
    // Offset 4000 is accepted as row 25.
    for (const Case& c : {Case{0, 0, 0}, Case{158, 79, 0}, Case{160, 0, 1}, Case{3998, 79, 24}, Case{4000, 0, 25}}) {
        probe->Call(OpConsoleSetCursorOffset, {c.offset});
        ExpectCursor(c.column, c.row);
    }
}

// A write that runs off the bottom, as stores: character byte then attribute
// byte, one at a time; the scroll as 960 ascending four-byte moves and 40
// four-byte blanks; then the rest of the text on the last row.
TEST_F(TextConsole, StoresOfAWriteAndItsScroll) {
    probe->Call(OpConsoleTextMode);
    FillScreen();
    probe->Call(OpConsoleSetAttr, {kTextAttr});
    probe->Call(OpConsoleSetCursor, {70, 24});
    // A shadow of the screen that the expected stores are applied to as they are listed, so the
    // scroll's expected values include the letters written just before it.
    std::vector<uint8_t> screen = machine->read_bytes(kScreen, 4000);
    const std::string text = Letters(20);

    std::vector<testpc::TextStore> want;
    // Records a store and applies it to the shadow, low byte first. The leading 0 is the one field
    // the comparison below leaves out.
    auto store = [&](uint32_t offset, uint32_t value, unsigned size) {
        want.push_back({0, offset, value, size});
        for (unsigned i = 0; i < size; ++i) screen[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    auto cells = [&](uint32_t at, const std::string& chars) {
        for (char ch : chars) {
            store(at, static_cast<uint8_t>(ch), 1);
            store(at + 1, kTextAttr, 1);
            at += 2;
        }
    };
    // Offset 3980 is row 24, column 70: 24 * 160 + 140. Ten letters, A to J, fill the row.
    cells(3980, text.substr(0, 10));
    for (uint32_t o = 0; o < 3840; o += 4) {
        uint32_t v = 0;
        // Builds the value from the highest byte down, to match a four-byte little-endian load
        // from one row further on. Since the source lies ahead of the destination, ascending order
        // reads each row before it is overwritten.
        for (int i = 3; i >= 0; --i) v = v << 8 | screen[o + 160 + i];
        store(o, v, 4);
    }
    // Each four-byte store blanks two cells, so 40 of them cover the 160 bytes of the last row.
    for (uint32_t o = 3840; o < 4000; o += 4) store(o, 0x07200720, 4);
    cells(3840, text.substr(10));

    // Logging starts after the screen is filled, so setup stores stay out of the count. The
    // expected total is 20 + 960 + 40 + 20 = 1040.
    machine->set_text_log(true);
    probe->CallText(OpConsoleWrite, text);
    machine->set_text_log(false);
    const std::vector<testpc::TextStore>& got = machine->text_stores();
    // The sizes must match before the loop indexes both lists.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("store " + std::to_string(i));
        ASSERT_EQ(got[i].offset, want[i].offset);
        ASSERT_EQ(got[i].size, want[i].size);
        ASSERT_EQ(got[i].value, want[i].value);
    }
    // Compares the final memory with the shadow, the net result of the expected stores.
    EXPECT_EQ(machine->read_bytes(kScreen, 4000), screen);
}

// Every cursor move is two word writes to 3D4h, index in the low byte:
// 0Eh with the cell's high byte, then 0Fh with its low byte; 3D5h untouched.
TEST_F(TextConsole, CursorIsTwoCrtcWordWritesHighByteFirst) {
    enum class Move { SetCursor, SetCursorOffset, Write, WriteLine, NewLine };
    struct Case {
        const char* name;
        uint8_t column, row;  // cursor before
        Move move;
        uint32_t arg0, arg1;  // SetCursor: column, row; SetCursorOffset: offset; writes: length
        uint16_t cell;        // CRTC cursor after
    };
    // The cell is row * 80 + column after the move: seven letters from (0, 12) end at 960 + 7 =
    // 967, and a new line from row 4 ends at 5 * 80 = 400.
    const Case cases[] = {
        {"SetCursorLastCell", 0, 0, Move::SetCursor, 79, 24, 1999},
        {"SetCursorOffsetBelowTheScreen", 0, 0, Move::SetCursorOffset, 4000, 0, 2000},
        {"SetCursorOffsetRow3", 0, 0, Move::SetCursorOffset, 3 * 160 + 2 * 5, 0, 245},
        {"Write", 0, 12, Move::Write, 7, 0, 967},
        {"WriteLineThatScrolls", 70, 24, Move::WriteLine, 5, 0, 1920},
        {"NewLine", 3, 4, Move::NewLine, 0, 0, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe->Call(OpConsoleTextMode);
        probe->Call(OpConsoleSetCursor, {c.column, c.row});
        // The mode set and the starting cursor come before this, so their own CRTC writes are not
        // counted.
        machine->clear_port_log();
        machine->set_port_log(true);
        switch (c.move) {
            case Move::SetCursor: probe->Call(OpConsoleSetCursor, {c.arg0, c.arg1}); break;
            case Move::SetCursorOffset: probe->Call(OpConsoleSetCursorOffset, {c.arg0}); break;
            case Move::Write: probe->CallText(OpConsoleWrite, Letters(int(c.arg0))); break;
            case Move::WriteLine: probe->CallText(OpConsoleWriteLine, Letters(int(c.arg0))); break;
            case Move::NewLine: probe->Call(OpConsoleNewLine); break;
        }
        machine->set_port_log(false);
        std::vector<testpc::PortAccess> crtc;
        for (const testpc::PortAccess& a : machine->port_log())
            if (a.port == 0x3D4 || a.port == 0x3D5) crtc.push_back(a);
        // Two writes are expected even when the line wraps up with a scroll, so the cursor must be
        // moved once per operation and not per character. Stopping here also protects the indexing
        // below.
        ASSERT_EQ(crtc.size(), 2u);
        // For cell 1999, 07CFh, the words are 070Eh and CF0Fh: register index in the low byte,
        // data in the high byte.
        const uint32_t want[] = {0x0Eu | (c.cell & 0xFF00u), 0x0Fu | (c.cell & 0xFFu) << 8};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(crtc[i].write);
            EXPECT_EQ(crtc[i].port, 0x3D4);
            EXPECT_EQ(crtc[i].size, 2u);
            EXPECT_EQ(crtc[i].value, want[i]);
        }
        // Confirms that the word writes arrived in the VGA's two cursor registers, beyond having
        // the right form in the port log.
        EXPECT_EQ(machine->vga().cursor_cell(), c.cell);
    }
}

}  // namespace
