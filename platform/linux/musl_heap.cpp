// The heap of the musl-linked Linux programs, for the C library's own
// allocations (the program itself has none): opendir's stream, freed by closedir.
// In place of musl's general allocator, which is a fifth of the program and
// maps and unmaps pages around every directory scan.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

namespace {

// Room for a few directory streams at once (musl's is about 2 KB); a block
// that does not fit is mapped on its own.
enum { kArenaBytes = 8192, kHeader = 16 };

alignas(16) unsigned char arena[kArenaBytes];
size_t arenaUsed; // the bump pointer
size_t arenaLive; // blocks of the arena not yet freed: at none it starts over

size_t &BlockSize(void *block) {
    return *reinterpret_cast<size_t *>(static_cast<unsigned char *>(block) - kHeader);
}

bool InArena(void *block) {
    uintptr_t at = reinterpret_cast<uintptr_t>(block);
    return at >= reinterpret_cast<uintptr_t>(arena) &&
           at < reinterpret_cast<uintptr_t>(arena) + kArenaBytes;
}

} // namespace

extern "C" void *malloc(size_t size) {
    if (size > SIZE_MAX / 2) return nullptr;
    size_t need = (size + kHeader + 15) & ~(size_t)15;
    unsigned char *base;
    if (need <= kArenaBytes - arenaUsed) {
        base = arena + arenaUsed;
        arenaUsed += need;
        ++arenaLive;
    } else {
        void *map = mmap(nullptr, need, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) return nullptr;
        base = static_cast<unsigned char *>(map);
    }
    void *block = base + kHeader;
    BlockSize(block) = need;
    return block;
}

extern "C" void free(void *block) {
    if (block == nullptr) return;
    if (!InArena(block)) {
        munmap(static_cast<unsigned char *>(block) - kHeader, BlockSize(block));
        return;
    }
    unsigned char *base = static_cast<unsigned char *>(block) - kHeader;
    // The last block's room is taken back at once, the others' when the
    // arena is empty.
    if (base + BlockSize(block) == arena + arenaUsed) arenaUsed = (size_t)(base - arena);
    if (--arenaLive == 0) arenaUsed = 0;
}

extern "C" void *calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void *block = malloc(count * size);
    if (block != nullptr) memset(block, 0, count * size);
    return block;
}

extern "C" void *realloc(void *block, size_t size) {
    if (block == nullptr) return malloc(size);
    size_t had = BlockSize(block) - kHeader;
    if (size <= had) return block;
    void *moved = malloc(size);
    if (moved == nullptr) return nullptr;
    memcpy(moved, block, had);
    free(block);
    return moved;
}
