// The run sequence: host steps, the command line, then the operations in
// their fixed order restore, error-free marker, downgrade, display.
#include "frame/run.h"

#include "dropfile/operations.h"
#include "frame/console.h"
#include "frame/host.h"
#include "frame/options.h"
#include "frame/report.h"
#include "platform/os.h"
#include "platform/textio.h"

void RunProgram(int argc, char **argv) {
    ConsoleStart();
    ProbeDesqview();
    ConsoleClear();
    ShowBanner();
    LogStart();
    CheckDosVersion();
    ReportHost();
    if (argc <= 1) {
        StdoutText("\a");
        ShowUsage();
        ProcessExit(kStatusUsage);
    }
    ParseArguments(argc, argv);
    // From here files change: nothing from outside ends the run halfway,
    // and no other run works in this directory at the same time.
    HoldBreaks();
    // The host says why it could not: a run never goes on unlocked.
    const char *refused = RunLock();
    if (refused != 0) ReportError(refused, 0, kStatusFileFailure);
    FinishInterruptedRewrites();
    if (OptionFlags.restore == 'y') RestoreEmulation();
    ClearFileNames();
    if (OptionFlags.errorFree == 'y') MarkErrorFree();
    ClearFileNames();
    if (OptionFlags.downgrade == 'y') DowngradeEmulation();
    ClearFileNames();
    if (OptionFlags.display == 'y') ShowDropFile(argc);
    ProcessExit(ExitStatus);
}
