#include <iostream>
#include <string>
#include <vector>

#include "app/ProgramEntry.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return fig::runProgram(arguments, std::cout, std::cerr);
}
