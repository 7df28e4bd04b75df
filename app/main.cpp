// wobble: plays the game in a window, or runs it headless (tests, screenshots, QA scripts).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cli.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return wobble::runCli(args);
}
