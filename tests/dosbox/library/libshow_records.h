// LIBSHOW.COM's records: the firmware's two, read by its own calls, and the
// dump it writes for the host.
//
// SHOW.DMP, little-endian:
//   0  "LSHW", 4 version 1, 5 kind 'U' or 'V', 6 mode, 8 XResolution,
//  10 YResolution, 12 BytesPerScanLine, 14 BitsPerPixel, 15 MemoryModel,
//  16 WinGranularity, 18 WinSize, 20 WinAAttributes, 21 WinBAttributes,
//  22 WinASegment, 24 WinBSegment, 26 fg, 27 bg (8-bit kinds), 28 the
//  window read back, 32 image bytes, 36 texts, 38 listed modes, 40 the VBE
//  version (BCD), up to 64 zero
//  64 the DAC, 256 x (red, green, blue)
// 832 per listed mode 16 bytes: number, ModeAttributes, XResolution,
//     YResolution (16-bit each), BitsPerPixel, MemoryModel, WinGranularity,
//     BytesPerScanLine (16-bit), WinAAttributes, WinBAttributes
//     per text drawn, in order: x, y (signed 16-bit), length, characters
//     the image: BytesPerScanLine x YResolution bytes of video memory from
//     offset 0; unchained: planes 0 to 3, 65536 bytes each
#pragma once
#include <stdint.h>

namespace libshow {

struct __attribute__((packed)) ControllerInfo {
    char signature[4];
    uint16_t version;
    uint32_t oem;
    uint32_t capabilities;
    uint16_t list_offset;
    uint16_t list_segment;
    uint8_t rest[494];
};
static_assert(sizeof(ControllerInfo) == 512, "ControllerInfo");

struct __attribute__((packed)) ModeRecord {
    uint16_t attributes;
    uint8_t win_a, win_b;
    uint16_t granularity, win_size, win_a_segment, win_b_segment;
    uint32_t win_func;
    uint16_t bytes_per_line, width, height;
    uint8_t char_w, char_h, planes, bits, banks, model;
    uint8_t rest[228];
};
static_assert(sizeof(ModeRecord) == 256, "ModeRecord");

struct __attribute__((packed)) ListedMode {
    uint16_t number, attributes, width, height;
    uint8_t bits, model;
    uint16_t granularity, bytes_per_line;
    uint8_t win_a, win_b;
};
static_assert(sizeof(ListedMode) == 16, "ListedMode");

struct __attribute__((packed)) Header {
    char magic[4];
    uint8_t version;
    char kind;
    uint16_t mode, width, height, bytes_per_line;
    uint8_t bits, model;
    uint16_t granularity, win_size;
    uint8_t win_a, win_b;
    uint16_t win_a_segment, win_b_segment;
    uint8_t fg, bg, read_window, pad[3];
    uint32_t image_bytes;
    uint16_t texts, modes, vbe_version;
    uint8_t zero[22];
};
static_assert(sizeof(Header) == 64, "Header");

}  // namespace libshow
