// The 8086 EMUSHIFT.COM holds only 8086 instructions: its code range (the
// program as linked, and the unpacker in front of it once packed), taken
// from the link map, disassembled as 8086 code shows no 80186, 80286 or
// 80386 instruction, no operand- or address-size prefix (66h, 67h), no FS or
// GS prefix (64h, 65h), no 0Fh opcode and no 32-bit register. The same check
// on the 80386 program must find them, or it proves nothing.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"

// A .COM is loaded at offset 100h of its segment.
enum { kLoadOffset = 0x100 };

struct CodeRange {
    unsigned long start = 0, end = 0; // addresses in the segment, end excluded
};

struct Instruction {
    unsigned long address = 0;
    std::vector<unsigned char> bytes;
    std::string text; // the disassembler's mnemonic and operands
};

// The code range a link map gives: Open Watcom's segment table line of _TEXT
// ("_TEXT  CODE  DGROUP  0000:0000  0000211b", which counts the 100h bytes
// in front of the image), or GNU ld's output section line of .text
// (".text  0x00000100  0x3a2e"). An empty range when the map has neither.
static CodeRange CodeRangeFromMap(const std::string &map) {
    CodeRange range;
    std::smatch m;
    static const std::regex watcom(
        R"(\n_TEXT\s+CODE\s+\S+\s+[0-9a-fA-F]{4}:([0-9a-fA-F]+)\s+([0-9a-fA-F]+))");
    static const std::regex gnu(R"(\n\.text\s+0x([0-9a-fA-F]+)\s+0x([0-9a-fA-F]+))");
    if (std::regex_search(map, m, watcom) || std::regex_search(map, m, gnu)) {
        range.start = std::stoul(m[1].str(), nullptr, 16);
        range.end = range.start + std::stoul(m[2].str(), nullptr, 16);
        if (range.start < kLoadOffset) range.start = kLoadOffset;
    }
    return range;
}

// The instructions objdump finds in range of the .COM file com, decoded as
// 8086 code; a long instruction's bytes that objdump puts on a second line
// join it.
static std::vector<Instruction> Disassemble(const std::string &com, CodeRange range) {
    std::vector<Instruction> code;
    char command[1024];
    snprintf(command, sizeof command,
             "'%s' -D -b binary -m i8086 --adjust-vma=0x%x --start-address=0x%lx "
             "--stop-address=0x%lx '%s'",
             EMUSHIFT_OBJDUMP, (unsigned)kLoadOffset, range.start, range.end, com.c_str());
    FILE *pipe = popen(command, "r");
    if (pipe == nullptr) return code;
    static const std::regex line(R"(^\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*(?:\t(.*))?$)");
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string text = buffer;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        std::vector<unsigned char> bytes;
        std::istringstream hex(m[2].str());
        unsigned value;
        while (hex >> std::hex >> value)
            bytes.push_back((unsigned char)value);
        if (!m[3].matched && !code.empty()) {
            code.back().bytes.insert(code.back().bytes.end(), bytes.begin(), bytes.end());
            continue;
        }
        Instruction ins;
        ins.address = std::stoul(m[1].str(), nullptr, 16);
        ins.bytes = bytes;
        ins.text = m[3].str();
        code.push_back(ins);
    }
    pclose(pipe);
    return code;
}

// Why ins is not an 8086 instruction, or "" when it is one.
static std::string Non8086(const Instruction &ins) {
    size_t i = 0;
    // The prefixes the 8086 has: segment overrides, LOCK, REPNE and REP.
    static const unsigned char k8086Prefixes[] = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3};
    while (i < ins.bytes.size() && std::find(std::begin(k8086Prefixes), std::end(k8086Prefixes),
                                             ins.bytes[i]) != std::end(k8086Prefixes))
        ++i;
    if (i == ins.bytes.size()) return "";
    unsigned char op = ins.bytes[i];
    if (op == 0x66 || op == 0x67) return "operand- or address-size prefix";
    if (op == 0x64 || op == 0x65) return "FS or GS prefix";
    if (op == 0x0F) return "0Fh opcode (80286 and later)";
    // PUSHA, POPA, BOUND, ARPL, PUSH and IMUL with immediates, INS and OUTS;
    // shifts by an immediate count, ENTER and LEAVE.
    if ((op >= 0x60 && op <= 0x6F) || op == 0xC0 || op == 0xC1 || op == 0xC8 || op == 0xC9)
        return "80186 instruction";
    static const std::regex wide(R"(%e(ax|bx|cx|dx|si|di|bp|sp)\b|%[fg]s\b)");
    if (std::regex_search(ins.text, wide)) return "32-bit, FS or GS register";
    return "";
}

// One line per instruction that is not 8086 code.
static std::vector<std::string> Findings(const std::vector<Instruction> &code) {
    std::vector<std::string> found;
    for (const Instruction &ins : code) {
        std::string why = Non8086(ins);
        if (why.empty()) continue;
        char address[16];
        snprintf(address, sizeof address, "%04lx", ins.address);
        found.push_back(std::string(address) + ": " + ins.text + " (" + why + ")");
    }
    return found;
}

static std::vector<std::string> CheckProgram(const std::string &com, const std::string &map,
                                             size_t *instructions) {
    CodeRange range = CodeRangeFromMap(ReadFileBytes(map));
    EXPECT_LT(range.start, range.end) << "no code range in " << map;
    std::vector<Instruction> code = Disassemble(com, range);
    *instructions = code.size();
    return Findings(code);
}

TEST(Isa8086, The8086ProgramHoldsOnly8086Instructions) {
    size_t instructions = 0;
    std::vector<std::string> found =
        CheckProgram(EMUSHIFT_COM_8086_PATH, EMUSHIFT_COM_8086_MAP, &instructions);
    // A few instructions would mean the range or the disassembly went wrong.
    EXPECT_GT(instructions, 1000u);
    std::string list;
    for (size_t i = 0; i < found.size() && i < 20; ++i)
        list += found[i] + "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " instructions are not 8086 code:\n" << list;
}

// The unpacker's code starts at its symbol entry (its lengths and message
// come first) and runs to the end of the file. Its map is GNU ld's
// ("0x000000000000011b  entry"); Open Watcom's ("0000:011b  entry") is
// read too.
TEST(Isa8086, TheUnpackerHoldsOnly8086Instructions) {
    std::smatch m;
    const std::string map = ReadFileBytes(EMUSHIFT_UNPACKER_MAP);
    ASSERT_TRUE(std::regex_search(
        map, m, std::regex(R"((?:[0-9a-fA-F]{4}:|0x0*)([0-9a-fA-F]{1,4})[*+ ]+entry\b)")))
        << "no entry in " << EMUSHIFT_UNPACKER_MAP;
    CodeRange range;
    range.start = std::stoul(m[1].str(), nullptr, 16);
    range.end = kLoadOffset + ReadFileBytes(EMUSHIFT_UNPACKER_PATH).size();
    std::vector<Instruction> code = Disassemble(EMUSHIFT_UNPACKER_PATH, range);
    EXPECT_GT(code.size(), 30u);
    std::vector<std::string> found = Findings(code);
    std::string list;
    for (const std::string &line : found)
        list += line + "\n";
    EXPECT_TRUE(found.empty()) << list;
}

TEST(Isa8086, TheCheckFlagsThe386Program) {
    size_t instructions = 0;
    std::vector<std::string> found =
        CheckProgram(EMUSHIFT_COM_386_PATH, EMUSHIFT_COM_386_MAP, &instructions);
    EXPECT_GT(instructions, 1000u);
    EXPECT_GT(found.size(), instructions / 10) << "the 80386 program passed for 8086 code";
}

TEST(Isa8086, EachKindOfLaterInstructionIsFlagged) {
    const struct {
        bool flagged;
        std::vector<unsigned char> bytes;
        const char *text;
    } kCases[] = {
        {false, {0xF3, 0xA4}, "rep movsb %ds:(%si),%es:(%di)"},
        {false, {0x26, 0x8B, 0x07}, "mov %es:(%bx),%ax"},
        {false, {0xD1, 0xE0}, "shl %ax"},
        {false, {0xCD, 0x21}, "int $0x21"},
        {true, {0x66, 0x31, 0xC0}, "xor %eax,%eax"},
        {true, {0x67, 0x8B, 0x04}, "addr32 mov (%esi),%ax"},
        {true, {0xF3, 0x66, 0xA5}, "rep movsl"},
        {true, {0x64, 0x8B, 0x07}, "mov %fs:(%bx),%ax"},
        {true, {0x65, 0x8B, 0x07}, "mov %gs:(%bx),%ax"},
        {true, {0x0F, 0xB6, 0xC0}, "movzbw %al,%ax"},
        {true, {0x60}, "pusha"},
        {true, {0x6A, 0x01}, "push $0x1"},
        {true, {0x69, 0xC0, 0x10, 0x00}, "imul $0x10,%ax,%ax"},
        {true, {0xC1, 0xE0, 0x04}, "shl $0x4,%ax"},
        {true, {0xC8, 0x02, 0x00, 0x00}, "enter $0x2,$0x0"},
        {true, {0xC9}, "leave"},
        {true, {0x8C, 0xE0}, "mov %fs,%ax"},
    };
    for (const auto &c : kCases) {
        Instruction ins;
        ins.bytes = c.bytes;
        ins.text = c.text;
        EXPECT_EQ(c.flagged, !Non8086(ins).empty()) << c.text;
    }
}

TEST(Isa8086, CodeRangeComesFromEitherLinkersMap) {
    CodeRange watcom = CodeRangeFromMap(
        "Segment  Class  Group  Address  Size\n"
        "_TEXT                  CODE           DGROUP         0000:0000       0000211b\n"
        "CONST                  DATA           DGROUP         0211:000c       00000b23\n");
    EXPECT_EQ(0x100u, watcom.start);
    EXPECT_EQ(0x211bu, watcom.end);
    CodeRange gnu = CodeRangeFromMap("\n.text           0x00000100     0x3a2e\n *(.text.start)\n");
    EXPECT_EQ(0x100u, gnu.start);
    EXPECT_EQ(0x3b2eu, gnu.end);
    CodeRange none = CodeRangeFromMap("nothing here\n");
    EXPECT_EQ(none.start, none.end);
}
