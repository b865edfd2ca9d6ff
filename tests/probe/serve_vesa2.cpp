#include "tests/probe/probe_ops_vesa2.h"
#include "tests/probe/serve.h"
#include "vesa2/vesa2.h"

static void Draw(uint16_t op, const uint32_t* a, const ShortText& text) {
    int16_t x = Signed16(a[0]), y = Signed16(a[1]);
    uint32_t f = a[2], b = a[3];
    switch (op) {
        case OpDrawTextV8: DrawTextV8(x, y, text, Byte(f), Byte(b)); break;
        case OpDrawTextV15:
            DrawTextV15(x, y, text, Byte(f), Byte(f, 1), Byte(f, 2), Byte(b), Byte(b, 1), Byte(b, 2));
            break;
        case OpDrawTextV16:
            DrawTextV16(x, y, text, Byte(f), Byte(f, 1), Byte(f, 2), Byte(b), Byte(b, 1), Byte(b, 2));
            break;
        case OpDrawTextV24:
            DrawTextV24(x, y, text, Byte(f), Byte(f, 1), Byte(f, 2), Byte(b), Byte(b, 1), Byte(b, 2));
            break;
        default:
            DrawTextV32(x, y, text, Byte(f), Byte(f, 1), Byte(f, 2), Byte(f, 3), Byte(b), Byte(b, 1), Byte(b, 2),
                        Byte(b, 3));
            break;
    }
}

bool ServeVesa2(ProbeBlock& r) {
    const uint32_t* a = r.arg;
    switch (r.op) {
        case OpQueryVbeInfo:
            QueryVbeInfo();
            r.result[0] = VbeResult;
            break;
        case OpCurrentVbeMode:
            r.result[0] = CurrentVbeMode();
            r.result[1] = VbeResult;
            break;
        case OpWindowPosition:
            r.result[0] = WindowPosition(Byte(a[0]));
            r.result[1] = VbeResult;
            break;
        case OpVbeResultText:
            VbeResult = static_cast<uint16_t>(a[0]);
            r.text = VbeResultText();
            break;
        case OpVesaCheck:
            VbeResult = static_cast<uint16_t>(a[0]);
            VesaCheck(r.text);
            break;
        case OpVesaFail: {
            ShortText context, message = r.text;
            CopyText(context, Byte(a[0]), r.text);
            DeleteFront(message, Byte(a[0]));
            VesaFail(context, message);
        }
        case OpQueryModeInfo:
            QueryModeInfo(static_cast<uint16_t>(a[0]));
            r.result[0] = VbeResult;
            break;
        case OpDeriveGranularityShift:
            r.result[0] = DeriveGranularityShift();
            r.result[1] = GranularityShift;
            break;
        case OpPrepareMode: PrepareMode(static_cast<uint16_t>(a[0])); break;
        case OpSelectWriteBank: SelectWriteBank(Byte(a[0])); break;
        case OpReadWindowState:
            r.result[0] = ReadWindow | WriteWindow << 8 | static_cast<uint32_t>(GranularityShift) << 16;
            r.result[1] = WriteBank | ReadBank << 8 | static_cast<uint32_t>(WriteBankUnknown) << 16 |
                          static_cast<uint32_t>(ReadBankUnknown) << 24;
            r.result[2] = DrawBase;
            r.result[3] = VbeResult;
            break;
        case OpWriteWindowState:
            ReadWindow = Byte(a[0]);
            WriteWindow = Byte(a[1]);
            GranularityShift = Byte(a[2]);
            WriteBank = Byte(a[3]);
            ReadBank = Byte(a[4]);
            DrawBase = a[5];
            WriteBankUnknown = ReadBankUnknown = false;
            break;
        case OpPutPixel8: PutPixel8(a[0], Byte(a[1])); break;
        case OpPutPixel15: PutPixel15(a[0], Byte(a[1]), Byte(a[2]), Byte(a[3])); break;
        case OpPutPixel16: PutPixel16(a[0], Byte(a[1]), Byte(a[2]), Byte(a[3])); break;
        case OpPutPixel24: PutPixel24(a[0], Byte(a[1]), Byte(a[2]), Byte(a[3])); break;
        case OpPutPixel32: PutPixel32(a[0], Byte(a[1]), Byte(a[2]), Byte(a[3]), Byte(a[4])); break;
        case OpDrawTextV8:
        case OpDrawTextV15:
        case OpDrawTextV16:
        case OpDrawTextV24:
        case OpDrawTextV32: Draw(r.op, a, r.text); break;
        case OpFindVbeMode:
            r.result[0] = FindVbeMode(static_cast<uint16_t>(a[0]), static_cast<uint16_t>(a[1]), Byte(a[2]));
            break;
        case OpVesa2Startup:
            Vesa2Startup();
            r.result[0] = StartupMode;
            break;
        default: return false;
    }
    return true;
}
