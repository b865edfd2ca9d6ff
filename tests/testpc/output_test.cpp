// Symbols from the linked ELF, screenshots and PNG files.
#include <png.h>

#include <cstdio>
#include <stdexcept>

#include "fixture.h"
#include "testpc/image.h"
#include "testpc/vga.h"

using namespace testpc;
using testpc_test::load;

namespace {

TEST(Symbols, OffsetsMatchWhatTheProgramWrites) {
    auto l = load("tick_hook");
    ASSERT_EQ(l.m->run().reason, StopReason::HostCall);
    // The program stored the old vector at OldVector; read it there by name.
    EXPECT_EQ(l.dword("OldVector"), uint32_t(l.m->default_vector(0x1C).segment) << 16 | l.m->default_vector(0x1C).offset);
    EXPECT_EQ(l.sym.offset("_start"), 0x100);
    EXPECT_GT(l.sym.offset("Count"), l.sym.offset("Handler"));
    EXPECT_THROW(l.sym.offset("NoSuchSymbol"), std::out_of_range);
    EXPECT_THROW(Symbols::load(testpc_test::com_path("tick_hook")), std::runtime_error);   // not an ELF
}

Image read_png(const std::string& path) {
    Image img;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return img;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return Image();
    }
    png_init_io(png, f);
    png_read_info(png, info);
    img.width = int(png_get_image_width(png, info));
    img.height = int(png_get_image_height(png, info));
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8)
        longjmp(png_jmpbuf(png), 1);
    img.rgb.resize(size_t(img.width) * img.height * 3);
    for (int y = 0; y < img.height; y++) png_read_row(png, &img.rgb[size_t(y) * img.width * 3], nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return img;
}

uint32_t rgb8(Rgb6 c) { return uint32_t(dac_to_8bit(c.r)) << 16 | uint32_t(dac_to_8bit(c.g)) << 8 | dac_to_8bit(c.b); }

TEST(Screenshot, Mode13AndTextThroughTheDacAndFont) {
    auto l = load("mode13");
    Machine& m = *l.m;
    ASSERT_EQ(m.run().reason, StopReason::HostCall);
    std::string path = ::testing::TempDir() + "testpc_mode13.png";
    ASSERT_TRUE(m.screenshot(path));
    Image img = read_png(path);
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 200);
    EXPECT_EQ(img.pixel(0, 0), 0xFFFFFFu);     // entry 15: 63,63,63 -> 255
    EXPECT_EQ(img.pixel(0, 1), 0x0000AAu);     // entry 1: 0,0,42 -> 170
    EXPECT_EQ(img.pixel(1, 1), 0x00AA00u);
    EXPECT_EQ(img.pixel(319, 199), rgb8(m.vga().dac()[12]));
    EXPECT_EQ(img.pixel(100, 100), 0u);

    ASSERT_EQ(m.run().reason, StopReason::HostCall);
    Image text = render_screen(m);
    ASSERT_EQ(text.width, 640);
    ASSERT_EQ(text.height, 200);
    auto font = m.read_bytes(Linear(m.rom_font()), 2048);
    const uint32_t white = 0xFFFFFF, blue = 0x0000AA, yellow = 0xFFFF55, red = 0xAA0000;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            bool on = font['A' * 8 + y] & (0x80 >> x);
            ASSERT_EQ(text.pixel(x, y), on ? white : blue) << x << "," << y;
            ASSERT_EQ(text.pixel(632 + x, 192 + y), yellow) << "full block";
            ASSERT_EQ(text.pixel(8 + x, y), 0u) << "blank cell";
        }
    (void)red;
    std::string tpath = ::testing::TempDir() + "testpc_text.png";
    ASSERT_TRUE(write_png(text, tpath));
    Image back = read_png(tpath);
    EXPECT_EQ(back.rgb, text.rgb);
}

}  // namespace
