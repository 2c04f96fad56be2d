// Entry point of the engine program: start-up, then the UCI command loop, which never returns.
#include "driver/uci.h"

int main() {
    veskar::uci_loop();
}
