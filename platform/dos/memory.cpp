// The memory functions the compiler may call on its own in a freestanding
// build (and memchr, which the text streams scan with): string
// instructions, with DS = ES = the program's segment.
#include <stddef.h>

extern "C" {

void *memset(void *target, int value, size_t count) {
    void *at = target;
    asm volatile("rep stosb" : "+D"(at), "+c"(count) : "a"(value) : "memory");
    return target;
}

void *memcpy(void *target, const void *source, size_t count) {
    void *to = target;
    asm volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
    return target;
}

void *memmove(void *target, const void *source, size_t count) {
    if (target <= source || count == 0) return memcpy(target, source, count);
    // An overlap with the target above the source is copied from the top down.
    char *to = (char *)target + count - 1;
    const char *from = (const char *)source + count - 1;
    asm volatile("std\n\t"
                 "rep movsb\n\t"
                 "cld"
                 : "+D"(to), "+S"(from), "+c"(count)
                 :
                 : "memory");
    return target;
}

void *memchr(const void *area, int value, size_t count) {
    const unsigned char *p = (const unsigned char *)area;
    for (size_t i = 0; i < count; ++i)
        if (p[i] == (unsigned char)value) return (void *)(p + i);
    return 0;
}

int memcmp(const void *a, const void *b, size_t count) {
    const unsigned char *p = (const unsigned char *)a;
    const unsigned char *q = (const unsigned char *)b;
    for (size_t i = 0; i < count; ++i)
        if (p[i] != q[i]) return p[i] - q[i];
    return 0;
}
}
