/*
 * Collects screens with their palettes in memory and writes them out as one looping GIF. add only
 * stores copies; save encodes them in the order the format needs: screen descriptor with the first
 * frame's palette, loop block, then for each frame a control block, an image descriptor and its
 * lines. ok carries the first failure past the remaining writes to the close.
 */
#include "harness/gif_movie.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <memory>

#include "testpc/image.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;

// Lets every return from save release its maps through giflib's own function.
struct MapDeleter {
    void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

ColourMap MapOf(const std::array<testpc::Rgb6, 256>& dac) {
    ColourMap map(GifMakeMapObject(256, nullptr));
    for (int i = 0; i < 256; ++i) {
        map->Colors[i].Red = testpc::dac_to_8bit(dac[i].r);
        map->Colors[i].Green = testpc::dac_to_8bit(dac[i].g);
        map->Colors[i].Blue = testpc::dac_to_8bit(dac[i].b);
    }
    return map;
}

}  // namespace

// pixels must hold 320 * 200 = 64000 bytes: save reads that many without looking at the size.
void GifMovie::add(const std::vector<uint8_t>& pixels, const std::array<testpc::Rgb6, 256>& dac) {
    frames_.push_back(Frame{pixels, dac});
}

bool GifMovie::save(const std::string& path, std::string& error) const {
    if (frames_.empty()) {
        error = "no frames";
        return false;
    }
    // Opened here rather than by giflib, which would make the file private.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    int code = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &code);
    if (!gif) {
        // After a failed open the descriptor is still ours to close; after a successful one
        // EGifCloseFile closes it.
        close(fd);
        error = GifErrorString(code);
        return false;
    }
    // Has to come before EGifPutScreenDesc, which writes the version into the header.
    EGifSetGifVersion(gif, true);
    ColourMap global = MapOf(frames_[0].dac);
    bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, global.get()) == GIF_OK;
    // The application block that makes viewers loop the animation.
    static const GifByteType kLoopName[] = "NETSCAPE2.0";
    // Sub-block number 1, then a 16-bit repeat count, where zero means endless.
    static const GifByteType kLoopForever[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, kLoopName) == GIF_OK && EGifPutExtensionBlock(gif, 3, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    for (const Frame& f : frames_) {
        if (!ok) break;
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.DelayTime = delay_;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ColourMap local;
        // Left empty, local passes a null map, and the frame uses the global palette.
        if (f.dac != frames_[0].dac) local = MapOf(f.dac);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, local.get()) == GIF_OK;
        for (int y = 0; ok && y < kHeight; ++y) {
            ok = EGifPutLine(gif, const_cast<GifPixelType*>(&f.pixels[size_t(y) * kWidth]), kWidth) == GIF_OK;
        }
    }
    // Read before EGifCloseFile, which frees gif.
    if (!ok) error = GifErrorString(gif->Error);
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        ok = false;
        error = GifErrorString(code);
    }
    return ok;
}
