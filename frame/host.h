// Start-up: the DOS version, the DESQview probe, the banner, the version gate
// and the OS/2, DESQview and Windows reports.
#ifndef EMUSHIFT_FRAME_HOST_H
#define EMUSHIFT_FRAME_HOST_H

struct HostInfoRecord {
    short dosMajor;
    short dosMinor;
    char desqviewPresent; // 'y' when the probe found DESQview
    unsigned char desqviewMajor;
    unsigned char desqviewMinor;
};
extern HostInfoRecord HostInfo;

// Asks DOS for its version (INT 21h 30h). Runs during start-up, before the
// program entry.
void CaptureDosVersion();

// For DOS 3 to 9 asks for DESQview and turns DirectVideo off under it; for
// OS/2 turns DirectVideo on; for DOS 2 or older does nothing. Writes nothing.
void ProbeDesqview();

// Writes the three banner lines and a blank line.
void ShowBanner();

// Returns for DOS 3.10 or later; otherwise reports and ends with status 1.
void CheckDosVersion();

// Writes the OS/2 or DESQview line, then runs the Windows probes and writes
// at most one Windows line.
void ReportHost();

#endif
