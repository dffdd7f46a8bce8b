// The program's entry point: installs the SDL2 implementation of our
// platform and runs the game's shell.
#include <cstdio>

int main() {
    std::fprintf(stderr, "tumbaroo: the game cannot start yet; its shell is still being built.\n");
    return 1;
}
