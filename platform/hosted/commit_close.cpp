// FileCommitAndClose for the hosts whose close writes nothing out (Linux,
// Windows, the test platform): the commit, then the close.
#include "platform/os.h"

int FileCommitAndClose(int handle) {
    int committed = FileCommit(handle);
    int closed = FileClose(handle);
    return committed == 0 && closed == 0 ? 0 : -1;
}
