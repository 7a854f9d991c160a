// quendar-engine: reads one command per line on standard input and answers on standard output.
#include "UciEngine.h"

#include <iostream>
#include <string>

int main() {
    UciEngine engine(stdout);
    std::string line;
    while (std::getline(std::cin, line))
        if (!engine.handle(line)) break;
    return 0;
}
