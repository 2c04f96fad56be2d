// Entry point of the engine program: prepares the standard streams and the random
// generator, prints the credits banner, builds the tables that depend on no option and
// hands control to the UCI command loop, which never returns.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "driver/startup.h"
#include "driver/uci.h"

int main() {
    // Unbuffered input lets the input test see exactly what has not been read yet;
    // unbuffered output delivers every protocol line at once without a flush.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    std::puts("Veskar 1.1 QX, a UCI chess engine");
    std::puts("Copyright (C) Marlund & Cie");
    std::puts("Iterative-deepening alpha-beta search with up to 16 threads");
    std::puts("Evaluation: material, pawns, piece activity, king safety, endgames");
    std::puts("Opening book: 16-byte records, weighted random choice");
    std::puts("Speaks UCI on standard input and standard output");
    std::puts("");

    veskar::start_up_init();
    veskar::uci_loop();
}
