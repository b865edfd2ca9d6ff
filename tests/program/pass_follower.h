// Frames as the screen sees them: the video stores of the measured run
// followed against the model of the star pass. Each run of the 1000 stores
// the model's next pass makes is one frame; between passes the only other
// stores allowed are into rows 0..7 (the rate text). Counting frames this
// way, not by the frame counter's increments, is what shows a loop that
// skips or doubles a count.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testpc/memory.h"
#include "tests/program/star_model.h"

constexpr uint32_t kTextRowBytes = 8 * 320;  // rows 0..7

class PassFollower {
public:
    // stars: the table as the first pass will find it.
    explicit PassFollower(std::vector<ModelStar> stars) : stars_(std::move(stars)) { NextPass(); }

    // The stores logged since the last call, in order; those before `from` are
    // left out.
    void Take(const std::vector<testpc::VideoStore>& stores, uint64_t from = 0) {
        for (const testpc::VideoStore& v : stores) {
            if (v.instruction >= from) Take(v);
        }
    }

    // Instruction counts of each complete pass's first and last store.
    const std::vector<uint64_t>& begins() const { return begins_; }
    const std::vector<uint64_t>& ends() const { return ends_; }
    // The stores into rows 0..7 between passes.
    const std::vector<testpc::VideoStore>& text() const { return text_; }
    // The first store that was neither, or a pass left unfinished; empty if none.
    std::string fault() const {
        if (!fault_.empty()) return fault_;
        if (next_ != 0) return "the last pass stopped after " + std::to_string(next_) + " stores";
        return "";
    }

private:
    void NextPass() {
        want_ = ModelPass(stars_);
        next_ = 0;
    }

    void Take(const testpc::VideoStore& v) {
        if (!fault_.empty()) return;
        const PassStore& w = want_[next_];
        bool model = v.size == 1 && v.offset == w.offset && v.value == w.value;
        if (!model) {
            if (next_ == 0 && v.size == 1 && v.offset < kTextRowBytes) {
                text_.push_back(v);
                return;
            }
            const size_t pass = begins_.size() - (next_ ? 1 : 0);
            fault_ = "store " + std::to_string(next_) + " of pass " + std::to_string(pass) + " at instruction " +
                     std::to_string(v.instruction) + ": offset " + std::to_string(v.offset) + " value " +
                     std::to_string(v.value) + ", the model wants offset " + std::to_string(w.offset) + " value " +
                     std::to_string(w.value);
            return;
        }
        if (next_ == 0) begins_.push_back(v.instruction);
        if (++next_ == want_.size()) {
            ends_.push_back(v.instruction);
            NextPass();
        }
    }

    std::vector<ModelStar> stars_;
    std::vector<PassStore> want_;
    size_t next_ = 0;
    std::vector<uint64_t> begins_, ends_;
    std::vector<testpc::VideoStore> text_;
    std::string fault_;
};
