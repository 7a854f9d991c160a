#include "platform/FileDialog.h"

#include "platform/Process.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr size_t ProgramPathSize = 4096;
constexpr char SaveExtension[] = ".qdr";

enum class Chooser { Zenity, Kdialog };

bool findChooser(Chooser& chooser, char* program) {
    if (findProgram("zenity", program, ProgramPathSize)) {
        chooser = Chooser::Zenity;
        return true;
    }
    if (findProgram("kdialog", program, ProgramPathSize)) {
        chooser = Chooser::Kdialog;
        return true;
    }
    return false;
}

DialogResult runChooser(Chooser chooser, const char* program, bool save, char* path, size_t size,
                        WhileWaiting whileWaiting) {
    const char* zenityOpen[] = {"zenity", "--file-selection",
                                "--file-filter=Quendar save file | *.qdr", nullptr};
    const char* zenitySave[] = {"zenity",
                                "--file-selection",
                                "--save",
                                "--confirm-overwrite",
                                "--file-filter=Quendar save file | *.qdr",
                                nullptr};
    const char* kdialogOpen[] = {"kdialog", "--getopenfilename", ".", "*.qdr|Quendar save file",
                                 nullptr};
    const char* kdialogSave[] = {"kdialog", "--getsavefilename", ".", "*.qdr|Quendar save file",
                                 nullptr};
    const char* const* argv = chooser == Chooser::Zenity ? (save ? zenitySave : zenityOpen)
                                                         : (save ? kdialogSave : kdialogOpen);
    char output[4096];
    CapturedRun run = runAndCapture(program, argv, output, sizeof output, whileWaiting);
    if (!run.started) return DialogResult::Failed;
    if (run.exitStatus == 1) return DialogResult::Cancelled;
    if (run.exitStatus != 0) return DialogResult::Failed;
    if (run.outputTruncated) return DialogResult::TooLong;
    // The chooser prints the path followed by one line end.
    size_t length = run.outputLength;
    if (length > 0 && output[length - 1] == '\n') output[--length] = 0;
    if (length == 0 || std::strlen(output) != length) return DialogResult::Failed;
    if (length >= size) return DialogResult::TooLong;
    std::memcpy(path, output, length + 1);
    return DialogResult::Confirmed;
}

// Asks whether an existing file may be replaced; true for yes.
bool confirmOverwrite(Chooser chooser, const char* program, const char* path,
                      WhileWaiting whileWaiting) {
    char question[4400];
    std::snprintf(question, sizeof question, "The file '%s' already exists. Replace it?", path);
    const char* zenity[] = {"zenity", "--question", "--no-markup", "--text", question, nullptr};
    const char* kdialog[] = {"kdialog", "--warningyesno", question, nullptr};
    char output[256];
    CapturedRun run = runAndCapture(program, chooser == Chooser::Zenity ? zenity : kdialog, output,
                                    sizeof output, whileWaiting);
    return run.started && run.exitStatus == 0;
}

} // namespace

bool hasExtension(const char* path) {
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    const char* dot = std::strrchr(name, '.');
    return dot && dot != name && dot[1] != 0;
}

DialogResult chooseFileToOpen(char* path, size_t size, WhileWaiting whileWaiting) {
    Chooser chooser;
    char program[ProgramPathSize];
    if (!findChooser(chooser, program)) return DialogResult::Unavailable;
    return runChooser(chooser, program, false, path, size, whileWaiting);
}

DialogResult chooseFileToSave(char* path, size_t size, WhileWaiting whileWaiting) {
    Chooser chooser;
    char program[ProgramPathSize];
    if (!findChooser(chooser, program)) return DialogResult::Unavailable;
    DialogResult result = runChooser(chooser, program, true, path, size, whileWaiting);
    if (result != DialogResult::Confirmed || hasExtension(path)) return result;

    size_t length = std::strlen(path);
    if (length + sizeof SaveExtension > size) return DialogResult::TooLong;
    std::memcpy(path + length, SaveExtension, sizeof SaveExtension);
    struct stat st;
    if (stat(path, &st) == 0 && !confirmOverwrite(chooser, program, path, whileWaiting))
        return DialogResult::Cancelled;
    return DialogResult::Confirmed;
}
