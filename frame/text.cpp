// String helpers and the "%s"/"%d" formatter; nothing writes past a capacity.
#include "frame/text.h"

// Scans and fills zero-terminated buffers in plain loops. The bounded writers stop at capacity - 1
// and then store the terminator, so capacity must be at least 1. FormatText carries one running
// count through its literal, text and number branches; PutNumber continues from that count and
// returns it advanced.
int TextLength(const char *text) {
    int length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

int TextCopy(char *target, int capacity, const char *source) {
    int count = 0;
    while (count < capacity - 1 && source[count] != 0) {
        target[count] = source[count];
        ++count;
    }
    target[count] = 0;
    return count;
}

// A terminator shared by both ends the comparison early, so count may exceed either length.
bool TextEqualN(const char *a, const char *b, int count) {
    for (int i = 0; i < count; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

bool TextEqual(const char *a, const char *b) {
    int length = TextLength(a);
    return length == TextLength(b) && TextEqualN(a, b, length);
}

void TextClear(char *text) {
    for (int i = 0; text[i] != 0; ++i)
        text[i] = 0;
}

// Appends the decimal digits of value; returns the new count.
static int PutNumber(char *target, int capacity, int count, int value) {
    char digits[12];
    int n = 0;
    // Work on the negative side so that the most negative value needs no care.
    int rest = value < 0 ? value : -value;
    do {
        // rest is never positive, so subtracting its remainder adds the digit: -305 stores 5, 0,
        // 3, then the sign, and the loop below emits them reversed.
        digits[n++] = (char)('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) digits[n++] = '-';
    while (n > 0 && count < capacity - 1)
        target[count++] = digits[--n];
    return count;
}

int FormatText(char *target, int capacity, const char *format, const char *text, int first,
               int second) {
    int count = 0;
    int numbers = 0;
    for (const char *p = format; *p != 0 && count < capacity - 1; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            for (const char *s = text ? text : ""; *s != 0 && count < capacity - 1; ++s)
                target[count++] = *s;
            ++p;
        } else if (p[0] == '%' && p[1] == 'd') {
            // numbers counts the %d seen, so a third one repeats second.
            count = PutNumber(target, capacity, count, numbers++ == 0 ? first : second);
            ++p;
        } else {
            target[count++] = *p;
        }
    }
    target[count] = 0;
    return count;
}
