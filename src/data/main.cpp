// pptb-data: the register tool of a lab (see data_tool.h).
#include <iostream>

#include "data/data_tool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = data_tool(args, std::cout, std::cerr);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "pptb-data: the output cannot be written\n";
        return 2;
    }
    return code;
}
