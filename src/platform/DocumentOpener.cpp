#include "platform/DocumentOpener.h"

#include "platform/Process.h"

bool openDocument(const char* path) {
    char program[4096];
    if (!findProgram("xdg-open", program, sizeof program)) return false;
    const char* argv[] = {"xdg-open", path, nullptr};
    return startDetached(program, argv);
}
