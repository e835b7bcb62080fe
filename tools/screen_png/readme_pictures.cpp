// readme_pictures: the README's pictures from real runs of EMUSHIFT.COM in
// DOSBox on the sample drop file: the usage screen, an /I run, an /R run
// and the /D display, each dumped by SCRDUMP.COM and drawn as a PNG.
// Usage: readme_pictures FONT OUTDIR
#include <stdio.h>

#include <filesystem>
#include <string>

#include "dosbox_runner.h"
#include "screen_png.h"

namespace fs = std::filesystem;

struct Picture {
    const char *file;      // in OUTDIR
    const char *arguments; // EMUSHIFT's
    bool exitInfo;         // EXITINFO.BBS beside the drop file
};

static const Picture kPictures[] = {
    {"usage.png", "/?", false},
    {"downgrade.png", "/I", false},
    {"errorfree.png", "/R", true},
    {"display.png", "/D", false},
};

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: readme_pictures FONT OUTDIR\n");
        return 2;
    }
    VgaFont font;
    std::string error;
    if (!LoadVgaFont(argv[1], &font, &error)) {
        fprintf(stderr, "readme_pictures: %s\n", error.c_str());
        return 1;
    }
    char name[] = "/tmp/emushift-pictures-XXXXXX";
    if (mkdtemp(name) == 0) return 1;
    std::string root = name;
    fs::copy_file(EMUSHIFT_COM_PATH, root + "/EMUSHIFT.COM");
    fs::copy_file(EMUSHIFT_SCRDUMP_PATH, root + "/SCRDUMP.COM");
    std::string samples = EMUSHIFT_SAMPLES;
    std::string batch = "@ECHO OFF\n";
    int n = 0;
    for (const Picture &picture : kPictures) {
        std::string dir = "P" + std::to_string(++n);
        fs::create_directory(root + "/" + dir);
        fs::copy_file(samples + "/DORINFO1.DEF", root + "/" + dir + "/DORINFO1.DEF");
        if (picture.exitInfo)
            fs::copy_file(samples + "/EXITINFO.BBS", root + "/" + dir + "/EXITINFO.BBS");
        // As a sysop sees it: standard output on the screen too.
        batch +=
            "CD \\" + dir + "\nCLS\nC:\\EMUSHIFT.COM " + picture.arguments + "\nC:\\SCRDUMP.COM\n";
    }
    DosboxResult run = RunDosbox(EMUSHIFT_DOSBOX, EMUSHIFT_DOSBOX_CONF, root, batch, 60);
    int status = run.finished ? 0 : 1;
    if (!run.finished)
        fprintf(stderr, "readme_pictures: DOSBox did not finish\n%s", run.log.c_str());
    n = 0;
    for (const Picture &picture : kPictures) {
        std::string dump = root + "/P" + std::to_string(++n) + "/SCREEN.BIN";
        ScreenCapture screen;
        if (!ReadScreenDump(dump, &screen)) {
            fprintf(stderr, "readme_pictures: no screen dump for %s\n", picture.arguments);
            status = 1;
            continue;
        }
        std::string out = std::string(argv[2]) + "/" + picture.file;
        WriteFileBytes(out, EncodePng(RenderScreen(screen, font, UsedRows(screen))));
        printf("%s: EMUSHIFT %s\n", out.c_str(), picture.arguments);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}
