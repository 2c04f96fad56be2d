// Standard output and standard error of every Windows program of the build in binary
// mode, before main: lines end in LF, as the engine writes them, not in the runtime's
// CR LF. A reader on Linux (a match runner driving the program under wine) then takes
// each line whole, and every Windows interface reads LF line ends as well.
//
// The build compiles this file into each program itself rather than into the engine
// library, where a program that happens to name nothing of it would leave it out.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

struct BinaryStandardStreams {
    BinaryStandardStreams() {
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
};

const BinaryStandardStreams binary_standard_streams;

}  // namespace
