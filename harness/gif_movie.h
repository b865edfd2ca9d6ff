// An animated GIF of the emulated mode 13h screen, frame by frame, written
// with giflib. Each frame keeps its own palette only when it differs from
// the first frame's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testpc/vga.h"

class GifMovie {
public:
    explicit GifMovie(int delay_hundredths) : delay_(delay_hundredths) {}
    // One 320x200 frame: the pixels row after row and the DAC they index.
    void add(const std::vector<uint8_t>& pixels, const std::array<testpc::Rgb6, 256>& dac);
    size_t frames() const { return frames_.size(); }
    // Loops for ever; false, with the reason in error, when it cannot be written.
    bool save(const std::string& path, std::string& error) const;

private:
    struct Frame {
        std::vector<uint8_t> pixels;
        std::array<testpc::Rgb6, 256> dac;
    };
    int delay_;
    std::vector<Frame> frames_;
};
