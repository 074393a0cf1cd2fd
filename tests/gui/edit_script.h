#pragma once
// The edits a child Kelpo makes in the kill tests, the same sequence in the child and in the
// test that checks what came back: mostly a typed ASCII letter at a random place, now and
// then a whole-text command (every letter's case swapped and a line added).

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "text/bytes/bytes.h"

struct ScriptEdit {
    bool whole = false;
    std::size_t offset = 0;
    char letter = 'a';
};

class EditScript {
public:
    EditScript(unsigned seed, unsigned whole_every) : m_rng(seed), m_whole_every(whole_every) {}

    // Edit number k (from 1) on a text of size bytes.
    ScriptEdit next(std::size_t k, std::size_t size) {
        ScriptEdit e;
        e.whole = m_whole_every && k % m_whole_every == 0;
        e.offset = std::uniform_int_distribution<std::size_t>(0, size)(m_rng);
        e.letter = static_cast<char>('a' + std::uniform_int_distribution<int>(0, 25)(m_rng));
        return e;
    }

private:
    std::mt19937 m_rng;
    unsigned m_whole_every;
};

// What a whole-text command of the script makes of text.
inline kelpo::Bytes whole_text_command(kelpo::Bytes text, std::size_t k) {
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) c = static_cast<char>(std::islower(u) ? std::toupper(u) : std::tolower(u));
    }
    return text + "command " + std::to_string(k) + "\r\n";
}

inline kelpo::Bytes applied(kelpo::Bytes text, const ScriptEdit& e, std::size_t k) {
    if (e.whole) return whole_text_command(std::move(text), k);
    return text.insert(e.offset, 1, e.letter);
}
