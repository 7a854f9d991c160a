// quendar-engine: reads one command per line on standard input and answers on standard output.
// The opening book is the game's own "books.dat" (beside the program's data when installed);
// `--book FILE` names another one.
#include "UciEngine.h"
#include "ai/OpeningBook.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void usage(std::FILE* out) {
    std::fprintf(out, "Usage: quendar-engine [--book FILE]\n"
                      "Plays Xiangqi over standard input and output, one command a line "
                      "(uci, position, go, d, bench, quit).\n");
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

    UciEngine engine(stdout);
    if (bookPath && !engine.readBook(bookPath)) {
        std::fprintf(stderr, "quendar-engine: cannot read the opening book '%s'\n", bookPath);
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line))
        if (!engine.handle(line)) break;
    return 0;
}
