// quendar-bookgen: builds the opening book "books.dat" from a text file of opening lines.
//
//   quendar-bookgen [--show] LINES BOOK   replay every line of LINES, write the records to BOOK
//   quendar-bookgen --translate LINES     print LINES with notation-only lines turned into moves
//
// The format of LINES is described at the top of data/openings.txt. Any fault (an illegal
// move, a notation that does not match its move, a book too big for its slots) is reported
// on standard error with the file and line, exit status 1, and no book is written.
#include "BookCompiler.h"

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

int usage() {
    std::cerr << "usage: quendar-bookgen [--show] LINES BOOK\n"
                 "       quendar-bookgen --translate LINES\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    if (argc == 3 && std::strcmp(argv[1], "--translate") == 0) {
        if (BookCompiler::translateFile(argv[2], error)) return 0;
        std::cerr << "quendar-bookgen: " << error << '\n';
        return 1;
    }

    BookCompiler compiler;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--show") == 0) {
        compiler.show = true;
        ++arg;
    }
    if (argc - arg != 2 || argv[arg][0] == '-') return usage();
    const char* input = argv[arg];
    const char* output = argv[arg + 1];

    if (!compiler.compileFile(input, error) || !compiler.writeBook(output, error)) {
        std::cerr << "quendar-bookgen: " << error << '\n';
        return 1;
    }
    std::cout << "quendar-bookgen: " << output << ": " << compiler.variationCount()
              << " variations, " << compiler.records().size() << " records, "
              << compiler.positionCount() << " positions\n";
    return 0;
}
