/*
 * Replaces each listed UTF-8 sequence by one byte and passes other text through.
 */
#include "tests/support/cp437_text.h"

#include <utility>

std::string Cp437(std::string s) {
    const std::pair<const char*, const char*> map[] = {
        {"é", "\x82"}, {"è", "\x8A"}, {"ê", "\x88"}, {"û", "\x96"}, {"└", "\xC0"}};
    for (const auto& m : map) {
        // This ends because no replacement byte occurs in a key.
        for (size_t at; (at = s.find(m.first)) != std::string::npos;)
            s.replace(at, std::string(m.first).size(), m.second);
    }
    return s;
}
