// The 32-bit helpers of the 8086 build (watcom.asm: __U4D, __I4D, __U4M,
// __I4M), which the compiler calls for long division and multiplication:
// ARITH.COM computes a table of pairs in DOSBox and every result must be the
// one C++ gives on this machine. ARITH.IN holds the pairs (two 32-bit words
// each); ARITH.OUT six words a pair: the unsigned quotient and remainder, the
// signed quotient and remainder (0 for a zero divisor and for the most
// negative number over -1), the unsigned and the signed product.
#include <gtest/gtest.h>

#include <stdint.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "batch_cases.h"
#include "dosbox_runner.h"
#include "scenario.h"

namespace {

struct Pair {
    uint32_t a, b;
};

enum { kPairs = 64, kResults = 6 };

// Edges of the two division paths (a divisor with and without a high word),
// the signs, and the carries of the product; the rest of the table is
// spread over the whole range.
std::vector<Pair> Pairs() {
    std::vector<Pair> pairs = {
        {0, 1},
        {1, 1},
        {7, 0},
        {100, 7},
        {0xFFFFFFFFu, 1},
        {0xFFFFFFFFu, 0xFFFFFFFFu},
        {0xFFFFFFFFu, 0xFFFFu},
        {0xFFFFFFFFu, 0x10000u},
        {0xFFFFFFFEu, 0xFFFFFFFFu},
        {0x12345678u, 10},
        {0x12345678u, 0x10000u},
        {0x12345678u, 0x12345679u},
        {0x80000000u, 0xFFFFFFFFu},
        {0x80000000u, 1},
        {0x80000000u, 0x80000000u},
        {0x7FFFFFFFu, 0x80000000u},
        {(uint32_t)-100, 7},
        {100, (uint32_t)-7},
        {(uint32_t)-100, (uint32_t)-7},
        {(uint32_t)-1, 2},
        {0x10000u, 0x10001u},
        {0xFFFF0000u, 0xFFFFu},
        {0x00010000u, 0x00010000u},
        {0xDEADBEEFu, 0x0000BEEFu},
        {0xDEADBEEFu, 0xBEEF0000u},
    };
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed;
    };
    while (pairs.size() < kPairs) {
        uint32_t a = next() ^ (next() << 16);
        uint32_t b = next() ^ (next() << 16);
        // Divisors of every width, from one byte to four.
        b >>= (next() >> 8) % 32;
        pairs.push_back({a, b});
    }
    return pairs;
}

void Expected(const Pair &p, uint32_t *r) {
    int32_t sa = (int32_t)p.a, sb = (int32_t)p.b;
    for (int i = 0; i < kResults; ++i)
        r[i] = 0;
    if (p.b != 0) {
        r[0] = p.a / p.b;
        r[1] = p.a % p.b;
    }
    if (sb != 0 && !(sa == INT32_MIN && sb == -1)) {
        r[2] = (uint32_t)(sa / sb);
        r[3] = (uint32_t)(sa % sb);
    }
    r[4] = p.a * p.b;
    r[5] = p.a * p.b;
}

void PutWord(std::string *bytes, uint32_t word) {
    for (int i = 0; i < 4; ++i)
        *bytes += (char)((word >> (8 * i)) & 0xFF);
}

uint32_t GetWord(const std::string &bytes, size_t at) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = (word << 8) | (unsigned char)bytes[at + (size_t)i];
    return word;
}

} // namespace

TEST(Arith8086, HelpersGiveWhatCxxGives) {
    ScratchDir scratch("emushift-arith", "EMUSHIFT_KEEP_DOSBOX");
    ASSERT_FALSE(scratch.path().empty());
    const std::string &dir = scratch.path();
    std::vector<Pair> pairs = Pairs();
    std::string input;
    for (const Pair &p : pairs) {
        PutWord(&input, p.a);
        PutWord(&input, p.b);
    }
    WriteFileBytes(dir + "/ARITH.IN", input);
    std::filesystem::copy_file(EMUSHIFT_ARITH_COM, dir + "/ARITH.COM");
    DosboxResult run =
        RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, dir,
                  "@ECHO OFF\nARITH.COM\nIF ERRORLEVEL 1 ECHO failed >>STATUS.TXT\n", 60);
    std::string output = ReadFileBytes(dir + "/ARITH.OUT");
    // DOSBox creates the file of a redirection even when the IF is false.
    bool failed = ReadFileBytes(dir + "/STATUS.TXT").find("failed") != std::string::npos;
    ASSERT_TRUE(run.finished) << run.log;
    ASSERT_FALSE(failed) << "ARITH.COM ended with a failure status";
    ASSERT_EQ(pairs.size() * kResults * 4, output.size());
    static const char *const kWhat[kResults] = {"a / b",        "a % b", "signed a / b",
                                                "signed a % b", "a * b", "signed a * b"};
    for (size_t i = 0; i < pairs.size(); ++i) {
        uint32_t want[kResults];
        Expected(pairs[i], want);
        for (int k = 0; k < kResults; ++k) {
            uint32_t have = GetWord(output, (i * kResults + (size_t)k) * 4);
            EXPECT_EQ(want[k], have)
                << kWhat[k] << " with a = 0x" << std::hex << pairs[i].a << ", b = 0x" << pairs[i].b;
        }
    }
}
