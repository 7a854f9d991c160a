// quendar-engine: reads one command per line on standard input and answers on standard output.
#include "InputQueue.h"
#include "UciEngine.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main() {
    // Standard input is read on its own thread so that a search hears stop, isready and quit.
    InputQueue input(std::cin);
    UciEngine engine(stdout, &input);
    std::string line;
    while (input.next(line))
        if (!engine.handle(line)) break;
    std::fflush(stdout);
    // The reader thread may still wait for input that never comes: end without waiting.
    std::_Exit(0);
}
