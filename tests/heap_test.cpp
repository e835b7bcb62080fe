// The heap of the musl-linked Linux programs (platform/linux/musl_heap.cpp),
// built here under other names so that the test's own allocations keep the
// C library's: blocks that do not overlap, room taken back, zeroed calloc
// blocks where a freed one lay, and the blocks too big for the arena mapped.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <vector>

#define malloc HeapMalloc
#define free HeapFree
#define calloc HeapCalloc
#define realloc HeapRealloc
#include "platform/linux/musl_heap.cpp"
#undef malloc
#undef free
#undef calloc
#undef realloc

namespace {

bool InHeapArena(const void *block) {
    return InArena(const_cast<void *>(block));
}

// Sizes allocated at once, then freed in the order given (indexes), then
// one more block of size next: where that one lands.
enum { kArenaStart = -1 }; // else the index of the block whose place it takes

struct Sequence {
    const char *name;
    std::vector<size_t> sizes;
    std::vector<int> freeOrder;
    size_t next;
    int nextAt;
};

const Sequence kSequences[] = {
    // opendir then closedir, again and again: one place serves them all.
    {"one stream", {2080}, {0}, 2080, kArenaStart},
    // Freed out of order: the room comes back once all are freed.
    {"two in the order made", {2080, 2080}, {0, 1}, 2080, kArenaStart},
    {"two, last first", {2080, 2080}, {1, 0}, 2080, kArenaStart},
    // The last one freed alone: its room is taken back at once, the first's
    // block still held.
    {"the last freed, the first kept", {100, 2080}, {1}, 2080, 1},
    // More than the arena holds: the rest is mapped.
    {"past the arena", {4000, 4000, 4000}, {0, 1, 2}, 100, kArenaStart},
    {"bigger than the arena", {20000}, {0}, 100, kArenaStart},
    {"nothing", {0}, {0}, 0, kArenaStart},
};

TEST(MuslHeap, BlocksDoNotOverlapAndRoomComesBack) {
    for (const Sequence &s : kSequences) {
        SCOPED_TRACE(s.name);
        std::vector<unsigned char *> blocks;
        for (size_t i = 0; i < s.sizes.size(); ++i) {
            unsigned char *block = static_cast<unsigned char *>(HeapMalloc(s.sizes[i]));
            ASSERT_NE(nullptr, block);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16) << "block " << i;
            memset(block, 0xA0 + (int)i, s.sizes[i]);
            blocks.push_back(block);
        }
        for (size_t i = 0; i < blocks.size(); ++i)
            for (size_t j = 0; j < s.sizes[i]; ++j)
                ASSERT_EQ(0xA0 + (int)i, blocks[i][j]) << "block " << i << " was written over";
        if (s.sizes.size() == 1 && s.sizes[0] > kArenaBytes) {
            EXPECT_FALSE(InHeapArena(blocks[0]));
        }
        std::vector<bool> freed(blocks.size(), false);
        for (int i : s.freeOrder) {
            HeapFree(blocks[i]);
            freed[i] = true;
        }
        unsigned char *next = static_cast<unsigned char *>(HeapCalloc(1, s.next));
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(s.nextAt == kArenaStart ? arena + kHeader : blocks[s.nextAt], next);
        for (size_t j = 0; j < s.next; ++j)
            ASSERT_EQ(0, next[j]) << "calloc left a byte of a freed block";
        HeapFree(next);
        for (size_t i = 0; i < blocks.size(); ++i)
            if (!freed[i]) HeapFree(blocks[i]);
        // Every sequence leaves the arena empty for the next.
        EXPECT_EQ(0u, arenaLive);
        EXPECT_EQ(0u, arenaUsed);
    }
}

TEST(MuslHeap, ReallocKeepsTheBytesAndCallocRefusesAnOverflow) {
    char *block = static_cast<char *>(HeapMalloc(10));
    ASSERT_NE(nullptr, block);
    memcpy(block, "0123456789", 10);
    block = static_cast<char *>(HeapRealloc(block, 20000));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0, memcmp(block, "0123456789", 10));
    block[19999] = 'x';
    HeapFree(block);
    EXPECT_EQ(0u, arenaLive);
    EXPECT_EQ(nullptr, HeapCalloc(SIZE_MAX / 2, 4));
    EXPECT_EQ(nullptr, HeapMalloc(SIZE_MAX - 4));
    HeapFree(nullptr);
}

} // namespace
