// LIBSHOW.COM: test-only. Sets one display mode itself, lets the library find
// and prepare it as a program would, draws a fixed set of texts and the
// meter's placeholder with that kind's renderer, then reads the whole screen
// back with its own window moves and writes it to SHOW.DMP for the host.
// With no DOS to create the file (the floppy loader of boot/ answers that
// call with an error) and an emulator's debug port at E9h, the same bytes go
// there as lines "show HEX", then "show end".
//   LIBSHOW U        unchained 320x200x8 (mode 13h, then chain-4 off)
//   LIBSHOW V8|V15|V16|V24|V32   a banked VBE mode of that depth from the
//                    firmware's list: 640x480 when listed, else the first
//                    whose frame spans more than one 64 KiB bank
//   ... INT          the same, but the driver moves the window through
//                    INT 10h 4F05h, as for a mode without a window function
//                    (for a firmware whose far-call window function is broken)
// Exit codes: 0 dumped; 2 bad argument; 3 no such mode listed; 4 the mode
// could not be set or 4F03h names another; 5 SHOW.DMP not written (and no
// debug port); 6 no readable window.
//
// Nothing here goes through the driver to look at the screen: the mode list,
// the mode set, the window moves of the read-back (function 4F05h through
// INT 10h, never the window function) and the plane reads are this file's.
//
// SHOW.DMP's layout: libshow_records.h.
#include <stdint.h>
#include "framemeter/frame_meter.h"
#include "pc/bios.h"
#include "pc/dac_palette.h"
#include "pc/far_mem.h"
#include "pc/io.h"
#include "pc/mode13.h"
#include "pc/rom_font.h"
#include "rt/exit.h"
#include "rt/short_text.h"
#include "tests/dosbox/library/libshow_calls.h"
#include "tests/dosbox/library/libshow_records.h"
#include "vesa2/vesa2.h"
#include "vga/unchained_text.h"

namespace {

using namespace libshow;

struct Placed {
    int16_t x, y;
    ShortText text;
};

const uint16_t MaxModes = 128;
const uint8_t MaxTexts = 8;

ControllerInfo Controller;
ModeRecord Record;
ModeRecord Chosen;
ListedMode Modes[MaxModes];
uint16_t ModeCount;
Header Head;
uint8_t Dac[768];
Placed Texts[MaxTexts];
uint8_t TextCount;
uint8_t Depth;  // 0 for unchained
bool ThroughInterrupt;
uint16_t Handle;
bool ToDebugPort;

// count bytes at seg:off into the dump, wherever it goes.
bool Put(uint16_t seg, uint16_t off, uint16_t count) {
    if (!ToDebugPort) return WriteFar(Handle, seg, off, count);
    SendFar(seg, off, count);
    return true;
}

bool Write(const void* p, uint16_t count) {
    return Put(DataSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)), count);
}

void Fail(uint8_t code) {
    BiosSetMode(3);
    ExitProgram(code);
}

// --- choosing and setting the mode ---------------------------------------

// The fields a listed mode and the header both copy from a mode record.
template <typename T>
void TakeShape(T& to, const ModeRecord& from) {
    to.width = from.width;
    to.height = from.height;
    to.bytes_per_line = from.bytes_per_line;
    to.bits = from.bits;
    to.model = from.model;
    to.granularity = from.granularity;
    to.win_a = from.win_a;
    to.win_b = from.win_b;
}

void ReadModeList() {
    Controller.signature[0] = 'V';
    Controller.signature[1] = 'B';
    Controller.signature[2] = 'E';
    Controller.signature[3] = '2';
    if (VideoCall(0x4F00, 0, 0, 0, &Controller) != 0x004F) Fail(3);
    for (uint16_t i = 0; ModeCount < MaxModes; ++i) {
        set_fs(Controller.list_segment);
        uint16_t mode = rdfs16(static_cast<uint16_t>(Controller.list_offset + 2 * i));
        if (mode == 0xFFFF) break;
        if (VideoCall(0x4F01, 0, mode, 0, &Record) != 0x004F) continue;
        ListedMode& m = Modes[ModeCount++];
        m.number = mode;
        m.attributes = Record.attributes;
        TakeShape(m, Record);
    }
}

// Supported, graphics, a window, and the depth asked for.
bool Fits(const ListedMode& m) {
    return (m.attributes & 0x11) == 0x11 && ((m.win_a | m.win_b) & 1) && m.bits == Depth && m.granularity != 0;
}

uint16_t ChooseMode() {
    for (uint16_t i = 0; i < ModeCount; ++i)
        if (Fits(Modes[i]) && Modes[i].width == 640 && Modes[i].height == 480) return Modes[i].number;
    for (uint16_t i = 0; i < ModeCount; ++i)
        if (Fits(Modes[i]) && static_cast<uint32_t>(Modes[i].bytes_per_line) * Modes[i].height > 65536)
            return Modes[i].number;
    Fail(3);
    return 0;
}

void SetBankedMode(uint16_t mode) {
    // Bit 14 clear: windowed access, no linear frame buffer.
    if (VideoCall(0x4F02, mode, 0, 0, nullptr) != 0x004F) Fail(4);
    if (libshow::CurrentVbeMode() != mode) Fail(4);
    VideoCall(0x4F01, 0, mode, 0, &Chosen);
}

// Mode 13h, then planar: chain-4 and odd/even off, CRTC byte addressing;
// all four planes cleared, since mode 13h clears only what it shows.
void SetUnchained() {
    BiosSetMode(0x13);
    outw(0x0604, 0x3C4);
    outw(0x0014, 0x3D4);
    outw(0xE317, 0x3D4);
    outw(0x0F02, 0x3C4);
    set_fs(0xA000);
    for (uint32_t off = 0; off < 65536; off += 4) wrfs32(static_cast<uint16_t>(off), 0);
}

// --- the texts ------------------------------------------------------------

void Add(int16_t x, int16_t y, const char* s, uint8_t n) {
    Placed& p = Texts[TextCount++];
    p.x = x;
    p.y = y;
    p.text.length = n;
    for (uint8_t i = 0; i < n; ++i) p.text.chars[i] = s[i];
}

template <unsigned N>
void Add(int16_t x, int16_t y, const char (&s)[N]) {
    Add(x, y, s, static_cast<uint8_t>(N - 1));
}

// Where a glyph row of a cell at x is cut by a 64 KiB boundary; else, a cell
// whose rows lie on both sides of one.
void AddStraddling(uint16_t width, uint16_t height, uint16_t line, uint8_t bytes) {
    static const char shades[] = "\xB1\xB2";
    uint32_t frame = static_cast<uint32_t>(line) * height;
    for (uint32_t boundary = 65536; boundary < frame; boundary += 65536) {
        uint16_t row = static_cast<uint16_t>(boundary / line);
        uint16_t rest = static_cast<uint16_t>(boundary % line);
        uint16_t column = rest / bytes;
        if (rest == 0 || column < 4 || column + 12 > width || row < 4 || row + 4 > height) continue;
        Add(static_cast<int16_t>(column - 3), static_cast<int16_t>(row - 3), shades);
        return;
    }
    uint16_t row = static_cast<uint16_t>(65536 / line);
    Add(0, static_cast<int16_t>(row - 4), shades);
}

void BuildTexts(uint16_t width, uint16_t height, uint16_t line, uint8_t bytes) {
    const uint16_t columns = width / 8;
    Add(5, 12, "Left at 5: ABCxyz 0123456789 #$%&*+-/<=>?@[]^_{|}~");
    Add(-1, 22, "Centred, x=-1");
    Add(-8, 32, "Centred x=-8.");
    Add(static_cast<int16_t>(width - 99), 44, "wrap these words at the right edge");
    // More than one screen row, centred on the default row.
    static char words[255];
    static const char pattern[] = "ab cde fghi jklmn opqrst ";
    uint16_t n = 2 * columns + 5 > 255 ? columns + 5 : 2 * columns + 5;
    for (uint16_t i = 0; i < n; ++i) words[i] = pattern[i % (sizeof(pattern) - 1)];
    words[n - 1] = '.';
    Add(-1, -1, words, static_cast<uint8_t>(n));
    // Every code from 80h to FFh, wrapped without a space, at the bottom.
    static char high[128];
    for (uint16_t i = 0; i < 128; ++i) high[i] = static_cast<char>(0x80 + i);
    uint16_t lines = (128 + columns - 1) / columns;
    Add(0, static_cast<int16_t>(height - 8 * lines - 8), high, 128);
    if (bytes) AddStraddling(width, height, line, bytes);
}

uint8_t Fg, Bg;

void Draw(const Placed& p) {
    const ShortText& t = p.text;
    switch (Depth) {
        case 0: DrawTextUnchained(p.x, p.y, t, Fg, Bg); break;
        case 8: DrawTextV8(p.x, p.y, t, Fg, Bg); break;
        case 15: DrawTextV15(p.x, p.y, t, 31, 31, 31, 0, 0, 0); break;
        case 16: DrawTextV16(p.x, p.y, t, 31, 63, 31, 0, 0, 0); break;
        case 24: DrawTextV24(p.x, p.y, t, 255, 255, 255, 0, 0, 0); break;
        case 32: DrawTextV32(p.x, p.y, t, 255, 255, 255, 0, 0, 0, 0, 0); break;
    }
}

// --- the dump -------------------------------------------------------------

void ReadDac() {
    outb(0xFF, 0x3C6);
    outb(0, 0x3C7);
    for (uint16_t i = 0; i < 768; ++i) Dac[i] = inb(0x3C9);
}

// 64 KiB at seg:0 in two halves, or fewer bytes.
void WriteWindow(uint16_t seg, uint32_t count) {
    uint16_t first = count > 32768 ? 32768 : static_cast<uint16_t>(count);
    if (!Put(seg, 0, first)) Fail(5);
    if (count > first && !Put(seg, 32768, static_cast<uint16_t>(count - first))) Fail(5);
}

void WriteBankedImage() {
    uint8_t window = (Chosen.win_a & 2) ? 0 : (Chosen.win_b & 2) ? 1 : 0xFF;
    if (window == 0xFF) Fail(6);
    Head.read_window = window;
    uint16_t seg = window == 0 ? Chosen.win_a_segment : Chosen.win_b_segment;
    uint32_t step = static_cast<uint32_t>(Chosen.granularity) * 1024;
    if (step > 65536) step = 65536;
    uint32_t total = Head.image_bytes;
    for (uint32_t done = 0, position = 0; done < total; done += step, ++position) {
        VideoCall(0x4F05, window, 0, static_cast<uint16_t>(position), nullptr);
        WriteWindow(seg, total - done < step ? total - done : step);
    }
}

void WritePlanes() {
    for (uint8_t plane = 0; plane < 4; ++plane) {
        outw(static_cast<uint16_t>(plane << 8 | 0x04), 0x3CE);  // Read Map Select
        WriteWindow(0xA000, 65536);
    }
}

void WriteDump() {
    if (!CreateFile("SHOW.DMP", Handle)) {
        if (!DebugPortThere()) Fail(5);
        ToDebugPort = true;
    }
    Head.magic[0] = 'L';
    Head.magic[1] = 'S';
    Head.magic[2] = 'H';
    Head.magic[3] = 'W';
    Head.version = 1;
    Head.vbe_version = Controller.version;
    Head.texts = TextCount;
    Head.modes = ModeCount;
    Head.fg = Fg;
    Head.bg = Bg;
    if (!Write(&Head, sizeof Head) || !Write(Dac, sizeof Dac) ||
        !Write(Modes, static_cast<uint16_t>(ModeCount * sizeof(ListedMode))))
        Fail(5);
    for (uint8_t i = 0; i < TextCount; ++i)
        if (!Write(&Texts[i], static_cast<uint16_t>(5 + Texts[i].text.length))) Fail(5);
    if (Depth)
        WriteBankedImage();
    else
        WritePlanes();
    if (ToDebugPort)
        SendLine("show end");
    else if (!CloseFile(Handle))
        Fail(5);
}

// The command line's words, upper-cased: the kind, then INT or nothing.
uint8_t ParseKind() {
    set_fs(DataSegment());
    uint8_t length = rdfs8(0x80);
    char words[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    uint8_t lengths[2] = {0, 0};
    uint8_t w = 0;
    bool in_word = false;
    for (uint8_t i = 0; i < length; ++i) {
        char c = static_cast<char>(rdfs8(static_cast<uint16_t>(0x81 + i)));
        if (c == ' ' || c == '\t') {
            if (in_word) ++w;
            in_word = false;
            continue;
        }
        in_word = true;
        if (w == 2 || lengths[w] == 3) Fail(2);
        words[w][lengths[w]++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    if (lengths[1]) {
        if (lengths[1] != 3 || words[1][0] != 'I' || words[1][1] != 'N' || words[1][2] != 'T') Fail(2);
        ThroughInterrupt = true;
    }
    const char* arg = words[0];
    uint8_t n = lengths[0];
    if (n == 1 && arg[0] == 'U') return 0;
    if (n < 2 || arg[0] != 'V') Fail(2);
    uint8_t d = 0;
    for (uint8_t i = 1; i < n; ++i) {
        if (arg[i] < '0' || arg[i] > '9') Fail(2);
        d = static_cast<uint8_t>(d * 10 + (arg[i] - '0'));
    }
    if (d != 8 && d != 15 && d != 16 && d != 24 && d != 32) Fail(2);
    return d;
}

}  // namespace

extern "C" int ProgramMain() {
    Depth = ParseKind();
    ReadModeList();
    RomFontStartup();
    Mode13Startup();
    if (Depth == 0) {
        // As STARS.COM starts: in text mode, where the driver only looks the mode up.
        Vesa2Startup();
        SetUnchained();
        Head.kind = 'U';
        Head.mode = 0x13;
        Head.width = 320;
        Head.height = 200;
        Head.bytes_per_line = 80;
        Head.bits = 8;
        Head.image_bytes = 4 * 65536UL;
        BuildTexts(320, 200, 80, 0);
    } else {
        uint16_t mode = ChooseMode();
        SetBankedMode(mode);
        Vesa2Startup();  // finds the active mode and prepares it
        if (ThroughInterrupt) ModeInfo.WinFuncPtr = FarPtr{0, 0};
        Head.kind = 'V';
        Head.mode = mode;
        TakeShape(Head, Chosen);
        Head.win_size = Chosen.win_size;
        Head.win_a_segment = Chosen.win_a_segment;
        Head.win_b_segment = Chosen.win_b_segment;
        Head.image_bytes = static_cast<uint32_t>(Chosen.bytes_per_line) * Chosen.height;
        BuildTexts(Chosen.width, Chosen.height, Chosen.bytes_per_line, static_cast<uint8_t>((Chosen.bits + 7) / 8));
    }
    Fg = FindBrightestEntry();
    Bg = FindDarkestEntry();
    for (uint8_t i = 0; i < TextCount; ++i) Draw(Texts[i]);
    MeterStart(0, 0, false);
    MeterFrame();
    WaitTicks(3);
    ReadDac();
    WriteDump();
    MeterStop();
    BiosSetMode(3);
    return 0;
}
