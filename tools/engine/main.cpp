// quendar-engine: reads one command per line on standard input and answers on standard output.
// The opening book is the game's own "books.dat" (in the working folder, else beside the
// program's data when installed); `--book FILE` names another one, as the BookFile option does.
#include "InputQueue.h"
#include "UciEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void usage(std::FILE* out) {
    std::fprintf(out, "Usage: quendar-engine [--book FILE]\n"
                      "Plays Xiangqi over standard input and output, one command a line, in the "
                      "UCI or UCCI protocol (uci, ucci, position, go, stop, quit, ...).\n");
}

} // namespace

int main(int argc, char** argv) {
    const char* bookPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--book") == 0 && i + 1 < argc) {
            bookPath = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "quendar-engine: unknown argument '%s'\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }

    // Standard input is read on its own thread so that a search hears stop, isready and quit.
    InputQueue input(std::cin);
    UciEngine engine(stdout, &input);
    if (bookPath && !engine.useBookFile(bookPath)) {
        std::fprintf(stderr, "quendar-engine: cannot read the opening book '%s'\n", bookPath);
        std::fflush(stdout);
        std::_Exit(1);
    }
    std::string line;
    while (engine.nextCommand(line))
        if (!engine.handle(line)) break;
    std::fflush(stdout);
    // The reader thread may still wait for input that never comes: end without waiting.
    std::_Exit(0);
}
