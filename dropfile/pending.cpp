// The pending copy's record, and the judgement by it of whether a drop file
// is the one the copy was made for.
#include "dropfile/pending.h"

#include "dropfile/access.h"
#include "platform/os.h"
#include "platform/textio.h"

// The record follows the new text: a word for each 512-byte block of the old
// text, then the footer of five words: the CRCs of the old text's bytes in
// the block the new text ends in, in front of that end and past it, the old
// text's length, the new text's, and the mark. Words are four bytes, low byte first, on every host,
// so the same file means the same wherever it is read.
enum { kBlockBytes = 512, kWordBytes = 4, kFooterBytes = 5 * kWordBytes };
static const char kMark[kWordBytes] = {'E', 'M', 'U', '\x1A'};

// CRC-32 as zip and PNG compute it, four bits a step: a table of 16 words
// costs the 8086 program little room, and a drop file is a few hundred bytes.
static const unsigned long kCrcStart = 0xFFFFFFFFul;
static const unsigned long kCrcNibbles[16] = {
    0x00000000ul, 0x1DB71064ul, 0x3B6E20C8ul, 0x26D930ACul, 0x76DC4190ul, 0x6B6B51F4ul,
    0x4DB26158ul, 0x5005713Cul, 0xEDB88320ul, 0xF00F9344ul, 0xD6D6A3E8ul, 0xCB61B38Cul,
    0x9B64C2B0ul, 0x86D3D2D4ul, 0xA00AE278ul, 0xBDBDF21Cul};

static unsigned long CrcByte(unsigned long crc, int byte) {
    crc ^= (unsigned long)byte;
    for (int half = 0; half < 2; ++half)
        crc = (crc >> 4) ^ kCrcNibbles[crc & 15];
    return crc;
}

static void PutWord(char *to, unsigned long value) {
    for (int i = 0; i < kWordBytes; ++i, value >>= 8)
        to[i] = (char)(value & 0xFF);
}

static unsigned long GetWord(const char *from) {
    unsigned long value = 0;
    for (int i = kWordBytes - 1; i >= 0; --i)
        value = (value << 8) | (unsigned char)from[i];
    return value;
}

// A stream's bytes one at a time, a piece read at a time.
struct ByteFeed {
    Stream *stream;
    int length; // bytes held in piece
    int next;   // the next of them to hand out
    char piece[kLineCapacity];
};
static ByteFeed feeds[3];

static ByteFeed *Feed(int which, Stream *stream) {
    ByteFeed *feed = &feeds[which];
    feed->stream = stream;
    feed->length = feed->next = 0;
    return feed;
}

// The next byte, 0 to 255, or -1 at the end of the data.
static int NextByte(ByteFeed *feed) {
    if (feed->next == feed->length) {
        int got = StreamReadPiece(feed->stream, feed->piece, kLineCapacity);
        if (got <= 0) return -1;
        feed->length = got;
        feed->next = 0;
    }
    return (unsigned char)feed->piece[feed->next++];
}

// Fills count bytes of to from feed; false when the data ends first.
static bool NextBytes(ByteFeed *feed, char *to, int count) {
    for (int i = 0; i < count; ++i) {
        int c = NextByte(feed);
        if (c < 0) return false;
        to[i] = (char)c;
    }
    return true;
}

// The bytes of the 512-byte block at from that lie in front of limit.
static int InBlock(long from, long limit) {
    if (limit <= from) return 0;
    return limit - from >= kBlockBytes ? (int)kBlockBytes : (int)(limit - from);
}

static void PutBlockWord(Stream *work, unsigned long crc) {
    char word[kWordBytes];
    PutWord(word, crc ^ kCrcStart);
    StreamWrite(work, word, kWordBytes);
}

bool WritePendingRecord(Stream *work, const char *drop, long newLength) {
    long oldLength = FileLength(drop);
    Stream *old = StreamOpen(drop, "rb");
    if (old == 0) return false;
    ByteFeed *feed = Feed(0, old);
    // The new text's end cuts its block in two: a copy cut off there leaves
    // the new bytes in front of it and the old ones behind.
    int cutAt = (int)(newLength % kBlockBytes);
    long cutBlock = newLength < oldLength && cutAt != 0 ? newLength - cutAt : -1;
    unsigned long block = kCrcStart, head = kCrcStart, tail = kCrcStart;
    long from = 0; // the block being read
    int at = 0;    // and where in it
    for (int c; (c = NextByte(feed)) >= 0;) {
        block = CrcByte(block, c);
        if (from == cutBlock && at < cutAt) head = CrcByte(head, c);
        if (from == cutBlock && at >= cutAt) tail = CrcByte(tail, c);
        if (++at == kBlockBytes) {
            PutBlockWord(work, block);
            block = kCrcStart;
            from += kBlockBytes;
            at = 0;
        }
    }
    if (at > 0) PutBlockWord(work, block);
    bool whole = !StreamFailed(old) && from + at == oldLength;
    StreamClose(old);
    char footer[kFooterBytes];
    PutWord(footer, head ^ kCrcStart);
    PutWord(footer + kWordBytes, tail ^ kCrcStart);
    PutWord(footer + 2 * kWordBytes, (unsigned long)oldLength);
    PutWord(footer + 3 * kWordBytes, (unsigned long)newLength);
    for (int i = 0; i < kWordBytes; ++i)
        footer[4 * kWordBytes + i] = kMark[i];
    StreamWrite(work, footer, kFooterBytes);
    return whole;
}

// The footer of the pending file on record; false when it holds none.
struct Footer {
    unsigned long head, tail;
    long oldLength, newLength;
};

static bool ReadFooter(Stream *record, long size, Footer *footer) {
    char bytes[kFooterBytes];
    if (size < kFooterBytes) return false;
    StreamSeek(record, size - kFooterBytes);
    if (!NextBytes(Feed(0, record), bytes, kFooterBytes)) return false;
    for (int i = 0; i < kWordBytes; ++i)
        if (bytes[4 * kWordBytes + i] != kMark[i]) return false;
    footer->head = GetWord(bytes);
    footer->tail = GetWord(bytes + kWordBytes);
    footer->oldLength = (long)GetWord(bytes + 2 * kWordBytes);
    footer->newLength = (long)GetWord(bytes + 3 * kWordBytes);
    long blocks = (footer->oldLength + kBlockBytes - 1) / kBlockBytes;
    return footer->oldLength > 0 && footer->newLength >= 0 &&
           footer->newLength + kWordBytes * blocks + kFooterBytes == size;
}

// True when every 512-byte block of drop (dropLength bytes) is one a copy
// cut off leaves: the new text's (from text), the old text's (by its word
// from record), or, in the block the new text ends in, the new text's up to
// its end and the old text's behind it. The length may be the old one or
// the new one whatever the sectors hold (DOS writes the entry and the data
// in either order): a block of the new text may stop where drop does, the
// old text's may stop at the new text's end, or go on past its own into
// the sector's slack.
static bool BlocksBelong(Stream *text, Stream *record, Stream *drop, long dropLength,
                         const Footer &footer) {
    ByteFeed *fromText = Feed(0, text);
    ByteFeed *fromDrop = Feed(1, drop);
    ByteFeed *fromRecord = Feed(2, record);
    char word[kWordBytes];
    bool newLength = dropLength == footer.newLength;
    for (long from = 0; from < dropLength; from += kBlockBytes) {
        int bytes = InBlock(from, dropLength), oldBytes = InBlock(from, footer.oldLength);
        int newBytes = InBlock(from, footer.newLength);
        bool asNew = true; // every byte in front of the new text's end is its
        unsigned long block = kCrcStart, tail = kCrcStart, old = kCrcStart;
        for (int at = 0; at < bytes; ++at) {
            int c = NextByte(fromDrop);
            if (c < 0) return false;
            if (at >= newBytes)
                tail = CrcByte(tail, c);
            else if (NextByte(fromText) != c)
                asNew = false;
            block = CrcByte(block, c);
            if (at < oldBytes) old = CrcByte(old, c);
        }
        if (oldBytes > 0 && !NextBytes(fromRecord, word, kWordBytes)) return false;
        bool oldShape = oldBytes > 0 && bytes == oldBytes;
        bool isNew = asNew && bytes <= newBytes;
        bool isOld = oldShape && (block ^ kCrcStart) == GetWord(word);
        bool isCut = oldShape && asNew && newBytes > 0 && newBytes < bytes &&
                     (tail ^ kCrcStart) == footer.tail;
        bool isHead = newLength && oldBytes > bytes && (block ^ kCrcStart) == footer.head;
        bool isSlack =
            newLength && oldBytes > 0 && oldBytes < bytes && (old ^ kCrcStart) == GetWord(word);
        if (!isNew && !isOld && !isCut && !isHead && !isSlack) return false;
    }
    return true;
}

long PendingTextFor(const char *pending, const char *drop) {
    long size = FileLength(pending);
    Stream *record = StreamOpen(pending, "ro");
    if (record == 0) {
        // A name that opens only as a link, or as a second name of another
        // file, is no leftover of this program's.
        Stream *other = StreamOpen(pending, "rb");
        if (other == 0) return -2;
        StreamClose(other);
        return -1;
    }
    Footer footer;
    long result = -1;
    if (ReadFooter(record, size, &footer)) {
        long dropLength = FileLength(drop);
        long least = footer.oldLength < footer.newLength ? footer.oldLength : footer.newLength;
        long most = footer.oldLength + footer.newLength - least;
        Stream *text = StreamOpen(pending, "ro");
        Stream *bytes = StreamOpen(drop, "rb");
        if (text == 0 || bytes == 0) {
            result = -2;
        } else if (dropLength >= least && dropLength <= most) {
            StreamLimit(text, footer.newLength);
            StreamSeek(record, footer.newLength);
            if (BlocksBelong(text, record, bytes, dropLength, footer)) result = footer.newLength;
        }
        if (text != 0 && StreamFailed(text)) result = -2;
        if (bytes != 0 && StreamFailed(bytes)) result = -2;
        if (text != 0) StreamClose(text);
        if (bytes != 0) StreamClose(bytes);
    }
    if (StreamFailed(record)) result = -2;
    StreamClose(record);
    return result;
}
