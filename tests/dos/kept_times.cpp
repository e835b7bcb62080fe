// Replays a call log: handles to the names they were opened on, renames and
// deletions to where each file whose time was set ends up.
#include "kept_times.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <set>

bool ReadCallLog(const std::string &path, CallLog *log) {
    std::string bytes = ReadFileBytes(path);
    if (bytes.size() < 4) return false;
    const unsigned char *b = (const unsigned char *)bytes.data();
    size_t count = (size_t)(b[0] | b[1] << 8);
    log->dropped = (unsigned)(b[2] | b[3] << 8);
    if (bytes.size() != 4 + count * sizeof(CallRecord)) return false;
    log->calls.resize(count);
    if (count > 0) memcpy(log->calls.data(), b + 4, count * sizeof(CallRecord));
    return true;
}

unsigned long DosTimeOf(time_t when) {
    struct tm t;
    localtime_r(&when, &t);
    unsigned long time = (unsigned long)(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    unsigned long date = (unsigned long)((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    return date << 16 | time;
}

static std::string Upper(const char *text) {
    std::string name(text, strnlen(text, sizeof(CallRecord::name)));
    for (char &c : name)
        c = (char)toupper((unsigned char)c);
    return name;
}

static std::string Hex(unsigned long value, int digits) {
    char text[16];
    snprintf(text, sizeof text, "%0*lX", digits, value);
    return text;
}

// "date D time T" of a packed value, with the date in years, months, days.
static std::string TimeText(unsigned long packed) {
    unsigned date = (unsigned)(packed >> 16), time = (unsigned)(packed & 0xFFFF);
    char text[64];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u (DX %04X CX %04X)",
             1980 + (date >> 9), date >> 5 & 15, date & 31, time >> 11, time >> 5 & 63,
             (time & 31) * 2, date, time);
    return text;
}

// The "before" file of the case named name, in any case; 0 for none.
static const std::pair<std::string, std::string> *Before(const Scenario &s,
                                                         const std::string &name) {
    for (const auto &file : s.before)
        if (strcasecmp(file.first.c_str(), name.c_str()) == 0) return &file;
    return 0;
}

// True for DORINFO?.$$C: a drop file's whole new text, which bears the
// drop file's time, waiting to be copied over it.
static bool IsPendingFileName(const std::string &name) {
    return name.size() == 12 && name.compare(0, 7, "DORINFO") == 0 &&
           name.compare(8, 4, ".$$C") == 0;
}

// The drop files the case leaves other than it laid them out, in capitals.
static std::set<std::string> ChangedDropFiles(const Scenario &s) {
    std::set<std::string> changed;
    for (const auto &file : s.after) {
        if (!IsDropFileName(file.first)) continue;
        const auto *before = Before(s, file.first);
        if (before == 0 || FixtureBytes(before->second) != FixtureBytes(file.second))
            changed.insert(Upper(file.first.c_str()));
    }
    return changed;
}

std::string KeptTimeProblems(const Scenario &s, const CallLog &log) {
    std::string problems;
    if (log.dropped != 0) problems += std::to_string(log.dropped) + " calls found the log full\n";
    std::map<unsigned, std::string> nameOf; // open handle, the name it was opened on
    std::set<unsigned> timeSet;             // open handles given a time
    std::set<std::string> written;          // names the run has created or renamed to
    std::vector<std::string> timed;         // where each file given a time is now
    bool known = false;                     // a drop file's time was read
    unsigned long latest = 0;               // the time that read gave
    for (size_t i = 0; i < log.calls.size(); ++i) {
        const CallRecord &c = log.calls[i];
        if ((c.flagsOut & 1) != 0) continue; // DOS refused it: nothing changed
        const unsigned function = c.ax >> 8, handle = c.bx;
        const std::string at = "call " + std::to_string(i + 1) + " (AX " + Hex(c.ax, 4) + "): ";
        if (function == 0x3C || function == 0x3D || function == 0x5B || function == 0x6C) {
            nameOf[c.axOut] = Upper(c.name);
            timeSet.erase(c.axOut);
            // 6Ch reports in CX whether it opened (1), created or replaced.
            if (function == 0x3C || function == 0x5B || (function == 0x6C && c.cxOut != 1))
                written.insert(Upper(c.name));
        } else if (function == 0x3E) {
            nameOf.erase(handle);
            timeSet.erase(handle);
        } else if (function == 0x40) {
            if (timeSet.count(handle) != 0)
                problems += at + "a write on " + nameOf[handle] + " after its time was set\n";
            // Written over in place: its time is the one given it, if any.
            written.insert(nameOf[handle]);
        } else if (function == 0x41) {
            std::replace(timed.begin(), timed.end(), Upper(c.name), std::string());
        } else if (function == 0x56) {
            std::replace(timed.begin(), timed.end(), Upper(c.name), Upper(c.name2));
            written.insert(Upper(c.name2));
        } else if (c.ax == 0x5700 &&
                   (IsDropFileName(nameOf[handle]) || IsPendingFileName(nameOf[handle]))) {
            known = true;
            latest = (unsigned long)c.dxOut << 16 | c.cxOut;
            const std::string &name = nameOf[handle];
            const auto *before = Before(s, name);
            unsigned long laidOut = before ? DosTimeOf(LaidOutTime(s, before->first)) : 0;
            if (before != 0 && written.count(name) == 0 && latest != laidOut)
                problems += at + name + " reads as " + TimeText(latest) + ", laid out at " +
                            TimeText(laidOut) + "\n";
        } else if (c.ax == 0x5701) {
            unsigned long set = (unsigned long)c.dx << 16 | c.cx;
            if (!known)
                problems += at + nameOf[handle] + " set to " + TimeText(set) +
                            " before any drop file's time was read\n";
            else if (set != latest)
                problems += at + nameOf[handle] + " set to " + TimeText(set) +
                            ", but the drop file's time is " + TimeText(latest) + "\n";
            timeSet.insert(handle);
            timed.push_back(nameOf[handle]);
        }
    }
    for (const std::string &name : ChangedDropFiles(s))
        if (std::find(timed.begin(), timed.end(), name) == timed.end())
            problems += name + " was rewritten, but no 5701h gave it a time\n";
    return problems;
}
