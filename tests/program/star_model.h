// A host-side model of the star table and its pass, to check the program's
// video stores and its table against.
#pragma once

#include <cstdint>
#include <vector>

#include "rt/random.h"
#include "testpc/machine.h"
#include "testpc/symbols.h"

struct ModelStar {
    uint16_t x, y;
    uint8_t colour;
    int8_t speed;
    bool operator==(const ModelStar& o) const { return x == o.x && y == o.y && colour == o.colour && speed == o.speed; }
};

constexpr int kStars = 500;

// The table the seeding draws from a generator seeded with the DOS time word.
inline std::vector<ModelStar> SeededStars(uint32_t dos_time) {
    SeedRandom(dos_time);
    std::vector<ModelStar> stars(kStars);
    for (ModelStar& s : stars) {
        s.x = RandomBelow(320);
        s.y = RandomBelow(200);
        s.speed = static_cast<int8_t>(RandomBelow(3) + 1);
        s.colour = static_cast<uint8_t>(s.speed * 63 / 3);
    }
    return stars;
}

// One store the pass makes: offset in the A000h window and the byte.
struct PassStore {
    uint32_t offset;
    uint8_t value;
};

// Erase, move, wrap and draw each star in index order; returns the 1000 stores.
inline std::vector<PassStore> ModelPass(std::vector<ModelStar>& stars) {
    std::vector<PassStore> out;
    out.reserve(2 * stars.size());
    for (ModelStar& s : stars) {
        out.push_back({uint32_t(s.y) * 320 + s.x, 0});
        s.x = static_cast<uint16_t>(s.x + s.speed);
        if (s.x > 319) s.x = 0;
        out.push_back({uint32_t(s.y) * 320 + s.x, s.colour});
    }
    return out;
}

inline std::vector<ModelStar> ReadStarTable(const testpc::Machine& m, const testpc::Symbols& sym) {
    uint32_t at = m.program(sym.offset("StarTable"));
    std::vector<ModelStar> stars(kStars);
    for (int i = 0; i < kStars; ++i) {
        uint32_t p = at + 6 * i;
        stars[i] = {m.read16(p), m.read16(p + 2), m.read8(p + 4), static_cast<int8_t>(m.read8(p + 5))};
    }
    return stars;
}

inline void WriteStar(testpc::Machine& m, const testpc::Symbols& sym, int i, const ModelStar& s) {
    uint32_t p = m.program(sym.offset("StarTable")) + 6 * i;
    m.write16(p, s.x);
    m.write16(p + 2, s.y);
    m.write8(p + 4, s.colour);
    m.write8(p + 5, static_cast<uint8_t>(s.speed));
}
