// A build tool, run on the build machine: packs a .COM behind the unpacker
// that unpack.asm makes, so that the 8086 program reads fewer sectors from
// a floppy than it would take to unpack them. The format is in unpack.asm.
//   com_pack UNPACKER.BIN PROGRAM.COM PACKED.COM
#include <stdio.h>

#include <string>
#include <vector>

namespace {

enum {
    kWindow = 4096, // distances 1 to 4096, lengths 2 to 17
    kMinMatch = 2,
    kMaxMatch = 17,
    kLengthsAt = 2, // the unpacker's two words: unpacked, packed length
    kLoadOffset = 0x100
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
std::vector<unsigned char> Pack(const std::vector<unsigned char> &in) {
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
    for (size_t at = 0; at < n; at += take[at]) {
        if (items == 8) {
            flagAt = out.size();
            out.push_back(0);
            items = 0;
        }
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

// What the unpacker makes of data: the check that the packed program is the
// program.
std::vector<unsigned char> Unpack(const std::vector<unsigned char> &data, size_t length) {
    std::vector<unsigned char> out;
    size_t at = 0;
    while (out.size() < length && at < data.size()) {
        unsigned flags = data[at++];
        for (int item = 0; item < 8 && out.size() < length; ++item, flags >>= 1) {
            if (flags & 1) {
                if (at >= data.size()) return out;
                out.push_back(data[at++]);
                continue;
            }
            if (at + 1 >= data.size()) return out;
            size_t distance = (data[at] | (size_t)(data[at + 1] & 0x0F) << 8) + 1;
            size_t n = (size_t)(data[at + 1] >> 4) + kMinMatch;
            at += 2;
            if (distance > out.size()) return out;
            for (size_t i = 0; i < n; ++i)
                out.push_back(out[out.size() - distance]);
        }
    }
    return out;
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
    std::vector<unsigned char> data = Pack(program);
    if (unpacker.size() < kLengthsAt + 4 || Unpack(data, program.size()) != program) {
        fprintf(stderr, "com_pack: %s does not unpack to %s\n", argv[3], argv[2]);
        return 1;
    }
    // The unpacker and the data move above the unpacked image before it is
    // made: both must lie below the segment's end.
    if (kLoadOffset + program.size() + 0x100 + unpacker.size() + data.size() + 0x200 > 0xFFFF) {
        fprintf(stderr, "com_pack: %s is too large to unpack in one segment\n", argv[2]);
        return 1;
    }
    PutWord(&unpacker, kLengthsAt, program.size());
    PutWord(&unpacker, kLengthsAt + 2, data.size());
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
