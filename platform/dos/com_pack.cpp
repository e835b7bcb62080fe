// A build tool, run on the build machine: packs a .COM behind the unpacker
// that unpack.S makes, so that either DOS program reads fewer sectors from
// a floppy than it would take to unpack them. The format is in unpack.S.
//   com_pack UNPACKER.BIN PROGRAM.COM PACKED.COM
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum {
    kWindow = 4096, // distances 1 to 4096, lengths 2 to 17
    kMinMatch = 2,
    kMaxMatch = 17,
    kWordsAt = 2, // the unpacker's words: unpacked length, packed length, decoder's address
    kLoadOffset = 0x100,
    // What the last group may make past the image: seven matches of the
    // longest, read from the bytes after the data (unpack.S).
    kOverrun = 7 * kMaxMatch,
    kStackRoom = 0x200 // the unpacker's stack and the program's first
};

bool ReadFile(const char *path, std::vector<unsigned char> *bytes) {
    FILE *file = fopen(path, "rb");
    if (file == nullptr) return false;
    int c;
    while ((c = fgetc(file)) != EOF)
        bytes->push_back((unsigned char)c);
    bool ok = ferror(file) == 0;
    fclose(file);
    return ok;
}

// The longest match for the bytes at at among the kWindow before them; a
// match may run on into the bytes it makes.
void LongestMatch(const std::vector<unsigned char> &in, size_t at, size_t *length,
                  size_t *distance) {
    *length = 0;
    size_t from = at > kWindow ? at - kWindow : 0;
    for (size_t start = from; start < at; ++start) {
        size_t n = 0;
        while (n < kMaxMatch && at + n < in.size() && in[start + n] == in[at + n])
            ++n;
        if (n > *length) {
            *length = n;
            *distance = at - start;
        }
    }
}

// The parse with the fewest bits (a byte as it is costs 9, a match 17),
// found from the end back: any shorter front of a match is a match too.
// *lead: the most that the bytes made may run ahead of the data read, at
// any read, so that the data placed that far above 100h are never written
// over before they are read.
std::vector<unsigned char> Pack(const std::vector<unsigned char> &in, long *lead) {
    const size_t n = in.size();
    std::vector<size_t> cost(n + 1, 0), take(n, 0), distanceAt(n, 0);
    for (size_t at = n; at-- > 0;) {
        size_t longest, distance = 0;
        LongestMatch(in, at, &longest, &distance);
        cost[at] = 9 + cost[at + 1];
        take[at] = 1;
        distanceAt[at] = distance;
        for (size_t length = kMinMatch; length <= longest; ++length)
            if (17 + cost[at + length] < cost[at]) {
                cost[at] = 17 + cost[at + length];
                take[at] = length;
            }
    }
    std::vector<unsigned char> out;
    size_t flagAt = 0;
    int items = 8;
    *lead = 0;
    for (size_t at = 0; at < n; at += take[at]) {
        if (items == 8) {
            flagAt = out.size();
            if ((long)at - (long)flagAt > *lead) *lead = (long)at - (long)flagAt;
            out.push_back(0);
            items = 0;
        }
        if ((long)at - (long)out.size() > *lead) *lead = (long)at - (long)out.size();
        if (take[at] >= kMinMatch) {
            size_t d = distanceAt[at] - 1;
            out.push_back((unsigned char)(d & 0xFF));
            out.push_back((unsigned char)(((take[at] - kMinMatch) << 4) | (d >> 8)));
        } else {
            out[flagAt] |= (unsigned char)(1u << items);
            out.push_back(in[at]);
        }
        ++items;
    }
    return out;
}

// What the unpacker makes of data placed to end at decoderAt in a 64 KB
// segment, made in place from 100h up as unpack.S does, the last group's
// items past the end included: the check that the packed program is the
// program and that no byte was written over before it was read. False when
// a write reaches the decoder.
bool UnpackInPlace(const std::vector<unsigned char> &data, size_t length, size_t decoderAt,
                   std::vector<unsigned char> *made) {
    std::vector<unsigned char> memory(0x10000, 0xCC);
    size_t si = decoderAt - data.size(), di = kLoadOffset, end = kLoadOffset + length;
    std::copy(data.begin(), data.end(), memory.begin() + (long)si);
    while (di < end) {
        unsigned flags = memory[si++ & 0xFFFF];
        for (int item = 0; item < 8; ++item, flags >>= 1) {
            if (flags & 1) {
                memory[di++ & 0xFFFF] = memory[si++ & 0xFFFF];
            } else {
                size_t low = memory[si++ & 0xFFFF], high = memory[si++ & 0xFFFF];
                size_t distance = (low | (high & 0x0F) << 8) + 1, n = (high >> 4) + kMinMatch;
                for (size_t i = 0; i < n; ++i, ++di)
                    memory[di & 0xFFFF] = memory[(di - distance) & 0xFFFF];
            }
            if (di > decoderAt) return false;
        }
    }
    made->assign(memory.begin() + kLoadOffset, memory.begin() + (long)end);
    return true;
}

void PutWord(std::vector<unsigned char> *bytes, size_t at, size_t value) {
    (*bytes)[at] = (unsigned char)(value & 0xFF);
    (*bytes)[at + 1] = (unsigned char)(value >> 8);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: com_pack UNPACKER.BIN PROGRAM.COM PACKED.COM\n");
        return 2;
    }
    std::vector<unsigned char> unpacker, program;
    if (!ReadFile(argv[1], &unpacker) || !ReadFile(argv[2], &program)) {
        fprintf(stderr, "com_pack: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    long lead = 0;
    std::vector<unsigned char> data = Pack(program, &lead);
    // The decoder runs on a paragraph clear of what the last group makes past
    // the image, and the data end there: at least lead above 100h, and
    // above where they lie in the file, so that they move up (from the top
    // down) to get there.
    size_t decoderAt = kLoadOffset + program.size() + kOverrun;
    if (kLoadOffset + (size_t)lead + data.size() > decoderAt)
        decoderAt = kLoadOffset + (size_t)lead + data.size();
    decoderAt = (decoderAt + 15) & ~(size_t)15;
    if (decoderAt - data.size() < kLoadOffset + unpacker.size()) {
        fprintf(stderr, "com_pack: %s does not pack smaller\n", argv[2]);
        return 1;
    }
    if (decoderAt + unpacker.size() + kStackRoom > 0xFFFF) {
        fprintf(stderr, "com_pack: %s is too large to unpack in one segment\n", argv[2]);
        return 1;
    }
    std::vector<unsigned char> made;
    if (unpacker.size() < kWordsAt + 6 || !UnpackInPlace(data, program.size(), decoderAt, &made) ||
        made != program) {
        fprintf(stderr, "com_pack: %s does not unpack to %s\n", argv[3], argv[2]);
        return 1;
    }
    PutWord(&unpacker, kWordsAt, program.size());
    PutWord(&unpacker, kWordsAt + 2, data.size());
    PutWord(&unpacker, kWordsAt + 4, decoderAt);
    FILE *out = fopen(argv[3], "wb");
    bool ok = out != nullptr &&
              fwrite(unpacker.data(), 1, unpacker.size(), out) == unpacker.size() &&
              fwrite(data.data(), 1, data.size(), out) == data.size();
    if (out != nullptr && fclose(out) != 0) ok = false;
    if (!ok) {
        fprintf(stderr, "com_pack: cannot write %s\n", argv[3]);
        remove(argv[3]);
        return 1;
    }
    printf("%s: %zu bytes packed into %zu\n", argv[3], program.size(),
           unpacker.size() + data.size());
    return 0;
}
