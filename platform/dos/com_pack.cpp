// A build tool, run on the build machine: packs a .COM behind the unpacker
// that unpack.S makes, so that either DOS program is a smaller file and
// reads fewer sectors from a floppy. The format is in unpack.S.
//   com_pack UNPACKER.BIN PROGRAM.COM PACKED.COM
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

namespace {

enum {
    kMaxLength = 0xFFFF, // what CX counts
    kLiteralRun = 1024,  // the longest run of bytes as they are the parse tries
    kLengthsTried = 256, // a longer match is tried only at its whole length
    kChainSteps = 8192,  // earlier places with the same two bytes looked at
    kStates = 12,        // ways of reaching a place that the parse keeps
    kWordsAt = 2,        // the unpacker's words: unpacked length, packed length, decoder's address
    kLoadOffset = 0x100,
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

// The bits of the interleaved Elias gamma code of value (1 and up).
unsigned GammaBits(unsigned value) {
    unsigned bits = 1;
    while (value > 1) {
        bits += 2;
        value >>= 1;
    }
    return bits;
}

// The bits a match at distance costs on top of its length and flag: the
// high part as a gamma code, the low byte as it is.
unsigned DistanceBits(unsigned distance) {
    return GammaBits(((distance - 1) >> 8) + 1) + 8;
}

enum Kind { kStart, kBytes, kRepeat, kMatch };

// One way of reaching a place: its cost in bits, the distance a repeated
// match would take, what the last item was, and where it came from.
struct State {
    uint32_t cost;
    unsigned distance;
    Kind kind;
    int fromAt, fromState; // the state the last item left
    unsigned length;       // the last item's
};

struct Place {
    int count;
    State states[kStates];
};

// Keeps candidate at place when it is cheaper than a state of the same kind
// and distance, or than the dearest one when there is no room.
void Offer(Place *place, const State &candidate) {
    int worst = 0;
    for (int i = 0; i < place->count; ++i) {
        State &s = place->states[i];
        if (s.kind == candidate.kind && s.distance == candidate.distance) {
            if (candidate.cost < s.cost) s = candidate;
            return;
        }
        if (s.cost > place->states[worst].cost) worst = i;
    }
    if (place->count < kStates)
        place->states[place->count++] = candidate;
    else if (candidate.cost < place->states[worst].cost)
        place->states[worst] = candidate;
}

// The bytes at at and at distance back that agree, a match running on into
// the bytes it makes.
unsigned MatchLength(const std::vector<unsigned char> &in, size_t at, unsigned distance) {
    unsigned n = 0;
    while (at + n < in.size() && n < kMaxLength && in[at + n] == in[at + n - distance])
        ++n;
    return n;
}

// Writes the stream the unpacker reads: its bits come a byte at a time,
// highest first, from the byte that lies where the unpacker next reads when
// it needs a bit and has none left; bytes as they are and distances' low
// bytes lie between.
struct Writer {
    std::vector<unsigned char> out;
    size_t bitsAt;
    int bitsLeft;
    void Bit(int bit) {
        if (bitsLeft == 0) {
            bitsAt = out.size();
            out.push_back(0);
            bitsLeft = 8;
        }
        --bitsLeft;
        if (bit) out[bitsAt] |= (unsigned char)(1u << bitsLeft);
    }
    void Gamma(unsigned value) {
        int top = 15;
        while (!(value >> top))
            --top;
        for (int bit = top - 1; bit >= 0; --bit) {
            Bit(0);
            Bit((value >> bit) & 1);
        }
        Bit(1);
    }
};

// The parse with the fewest bits, found forward, place by place, over a few
// ways of reaching each place (a repeated match depends on the distance the
// way brings), and written out. The items: a run of bytes as they are, a
// match at the last distance (only after such a run: after a match it would
// be the same match) and a match at a new distance.
std::vector<unsigned char> Pack(const std::vector<unsigned char> &in) {
    const size_t n = in.size();
    std::vector<Place> places(n + 1);
    for (size_t i = 0; i <= n; ++i)
        places[i].count = 0;
    State start = {0, 1, kStart, -1, -1, 0};
    Offer(&places[0], start);
    std::vector<int> lastAt(0x10000, -1), previous(n, -1);
    std::vector<unsigned> nearest; // by length: the nearest distance that long
    for (size_t at = 0; at < n; ++at) {
        Place &here = places[at];
        int best = -1;
        for (int i = 0; i < here.count; ++i)
            if (here.states[i].kind != kStart &&
                (best < 0 || here.states[i].cost < here.states[best].cost))
                best = i;
        for (int i = 0; i < here.count; ++i) {
            const State &s = here.states[i];
            unsigned flag = s.kind == kStart ? 0 : 1;
            if (s.kind != kBytes) {
                for (unsigned length = 1; length <= kLiteralRun && at + length <= n; ++length) {
                    State next = {s.cost + flag + GammaBits(length) + 8 * length,
                                  s.distance,
                                  kBytes,
                                  (int)at,
                                  i,
                                  length};
                    Offer(&places[at + length], next);
                }
            } else {
                unsigned longest = MatchLength(in, at, s.distance);
                for (unsigned length = 1; length <= longest; ++length) {
                    if (length > kLengthsTried && length < longest) continue;
                    State next = {
                        s.cost + 1 + GammaBits(length), s.distance, kRepeat, (int)at, i, length};
                    Offer(&places[at + length], next);
                }
            }
        }
        // Matches at new distances: for each length the nearest place that
        // long, found along the chain of earlier places with the same two bytes.
        nearest.assign(1, 0);
        if (at + 1 < n) {
            unsigned key = in[at] | in[at + 1] << 8;
            int steps = 0;
            for (int from = lastAt[key]; from >= 0 && steps < kChainSteps;
                 from = previous[from], ++steps) {
                unsigned distance = (unsigned)(at - from);
                unsigned length = MatchLength(in, at, distance);
                while (nearest.size() <= length)
                    nearest.push_back(distance);
            }
            previous[at] = lastAt[key];
            lastAt[key] = (int)at;
        }
        if (best >= 0) {
            const State &s = here.states[best];
            unsigned longest = (unsigned)nearest.size() - 1;
            for (unsigned length = 2; length <= longest; ++length) {
                if (length > kLengthsTried && length < longest) continue;
                unsigned distance = nearest[length];
                State next = {s.cost + 1 + DistanceBits(distance) + GammaBits(length - 1),
                              distance,
                              kMatch,
                              (int)at,
                              best,
                              length};
                Offer(&places[at + length], next);
            }
        }
    }
    // Back from the cheapest way to the end.
    const Place &end = places[n];
    int state = 0;
    for (int i = 1; i < end.count; ++i)
        if (end.states[i].cost < end.states[state].cost) state = i;
    std::vector<const State *> items;
    for (int at = (int)n; places[at].states[state].kind != kStart;) {
        const State *s = &places[at].states[state];
        items.push_back(s);
        at = s->fromAt;
        state = s->fromState;
    }
    std::reverse(items.begin(), items.end());
    Writer writer;
    writer.bitsLeft = 0;
    size_t at = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const State *s = items[i];
        if (i > 0) writer.Bit(s->kind == kMatch ? 1 : 0);
        if (s->kind == kBytes) {
            writer.Gamma(s->length);
            for (unsigned k = 0; k < s->length; ++k)
                writer.out.push_back(in[at + k]);
        } else if (s->kind == kRepeat) {
            writer.Gamma(s->length);
        } else {
            writer.Gamma(((s->distance - 1) >> 8) + 1);
            writer.out.push_back((unsigned char)((s->distance - 1) & 0xFF));
            writer.Gamma(s->length - 1);
        }
        at += s->length;
    }
    return writer.out;
}

// Unpacks, as unpack.S does, the data that start at data in memory into it
// from 100h up to end. *lead: the most that the bytes made ran ahead of the
// data read, at any write. False when a write reaches data not yet read
// (the bit byte in hand has been).
bool Unpack(std::vector<unsigned char> *memory, size_t data, size_t end, long *lead) {
    std::vector<unsigned char> &m = *memory;
    size_t si = data, di = kLoadOffset;
    unsigned bits = 0x80, distance = 1;
    *lead = 0;
    struct Reader {
        std::vector<unsigned char> &m;
        size_t &si;
        unsigned &bits;
        int Bit() {
            bits <<= 1;
            if ((bits & 0xFF) == 0) bits = (unsigned)m[si++] << 1 | 1;
            return (bits >> 8) & 1;
        }
        unsigned Gamma() {
            unsigned value = 1;
            while (!Bit())
                value = (value << 1 | (unsigned)Bit()) & 0xFFFF;
            return value;
        }
    } read = {m, si, bits};
    // The first item is bytes as they are; bytes are followed by a match (0:
    // at the last distance, 1: at a new one), a match by either bytes (0) or
    // a match at a new distance (1).
    Kind kind = kBytes;
    for (;;) {
        unsigned length = kind == kMatch ? read.Gamma() - 1 : 0;
        if (kind == kMatch) distance = (length << 8 | m[si++]) + 1;
        length = read.Gamma() + (kind == kMatch ? 1 : 0);
        for (unsigned k = 0; k < length; ++k) {
            size_t from = kind == kBytes ? si++ : di - distance;
            if (di >= si) return false;
            long ahead = (long)(di - kLoadOffset) - (long)(si - data) + 1;
            if (ahead > *lead) *lead = ahead;
            m[di++] = m[from];
        }
        if (di >= end) break;
        if (kind == kBytes)
            kind = read.Bit() ? kMatch : kRepeat;
        else
            kind = read.Bit() ? kMatch : kBytes;
    }
    return di == end;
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
    // How far the bytes made run ahead of the data read, from a trial with
    // the data out of the way.
    const size_t end = kLoadOffset + program.size();
    std::vector<unsigned char> trial(0x20000, 0);
    std::copy(data.begin(), data.end(), trial.begin() + 0x10000);
    long lead = 0;
    bool unpacks = Unpack(&trial, 0x10000, end, &lead) &&
                   std::equal(program.begin(), program.end(), trial.begin() + kLoadOffset);
    // The decoder runs on a paragraph past the unpacked image, and the data
    // end there: at least lead above 100h, and above where they lie in the
    // file, so that they move up (from the top down) to get there.
    size_t decoderAt = end;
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
    // Then in place, where the program will be made under its data, and
    // checked against the program byte for byte.
    std::vector<unsigned char> memory(0x10000, 0xCC);
    std::copy(data.begin(), data.end(), memory.begin() + (long)(decoderAt - data.size()));
    unpacks = unpacks && unpacker.size() >= kWordsAt + 6 &&
              Unpack(&memory, decoderAt - data.size(), end, &lead) &&
              std::equal(program.begin(), program.end(), memory.begin() + kLoadOffset);
    if (!unpacks) {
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
