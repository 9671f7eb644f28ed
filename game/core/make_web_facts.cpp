// Writes web/shared/facts.js (the page's copy of the game's shared facts) to the file named by its
// one argument, or to standard output without one.
#include <fstream>
#include <iostream>

#include "web_facts.hpp"

int main(int argc, char** argv) {
    const std::string text = byeorisom::web_facts_js();
    if (argc < 2) {
        std::cout << text;
        return 0;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "make_web_facts: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
