// EMUSHIFT.EXE for the door batch test under Wine: a stand-in that ends with
// the status STATUS.TXT in the current directory gives and leaves its
// arguments in LAST.TXT, so that the test sees which call came last.
#include <cstdio>

int main(int argc, char **argv) {
    FILE *last = std::fopen("LAST.TXT", "w");
    for (int i = 1; i < argc && last != 0; ++i)
        std::fprintf(last, " %s", argv[i]);
    if (last != 0) std::fclose(last);
    int status = 99;
    FILE *in = std::fopen("STATUS.TXT", "r");
    if (in != 0) {
        if (std::fscanf(in, "%d", &status) != 1) status = 99;
        std::fclose(in);
    }
    return status;
}
