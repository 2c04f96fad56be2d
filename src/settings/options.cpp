// The option table and its operations. Values are kept as heap-owned text; nothing
// here checks a type or a range: consumers with hard limits clamp when they read.
#include "settings/options.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace veskar {

namespace {

// The order is the order of the answer to "uci". The two undeclared entries are settable
// but not advertised. The leading blank of " 83", " 45" and " 65" is part of the text.
Option option_table[] = {
    {"Hash", true, "32", "spin", "min 4 max 1024", nullptr},
    {"Search Time", true, "0", "spin", "min 0 max 3600", nullptr},
    {"Search Depth", true, "0", "spin", "min 0 max 20", nullptr},
    {"Ponder", true, "false", "check", "", nullptr},
    {"OwnBook", true, "false", "check", "", nullptr},
    {"BookFile", true, "performance.bin", "string", "", nullptr},
    {"MultiPV", true, "1", "spin", "min 1 max 10", nullptr},
    {"NullMove Pruning", true, "Always", "combo", "var Always var Fail High var Never", nullptr},
    {"NullMove Reduction", true, "3", "spin", "min 1 max 4", nullptr},
    {"Verification Search", true, "Always", "combo", "var Always var Endgame var Never", nullptr},
    {"Verification Reduction", true, "5", "spin", "min 1 max 6", nullptr},
    {"History Pruning", true, "true", "check", "", nullptr},
    {"History Threshold", true, "70", "spin", "min 0 max 100", nullptr},
    {"Futility Pruning", true, "true", "check", "", nullptr},
    {"Futility Margin", true, "100", "spin", "min 0 max 500", nullptr},
    {"Extended Futility Margin", true, "200", "spin", "min 0 max 900", nullptr},
    {"Delta Pruning", true, "true", "check", "", nullptr},
    {"Delta Margin", true, "50", "spin", "min 0 max 500", nullptr},
    {"Quiescence Check Plies", true, "1", "spin", "min 0 max 2", nullptr},
    {"Material", true, "100", "spin", "min 0 max 400", nullptr},
    {"Piece Activity", true, "100", "spin", "min 0 max 400", nullptr},
    {"Piece Square Activity", true, "100", "spin", "min 0 max 400", nullptr},
    {"King Safety", true, "100", "spin", "min 0 max 400", nullptr},
    {"Pawn Structure", true, "100", "spin", "min 0 max 400", nullptr},
    {"Passed Pawns", true, "100", "spin", "min 0 max 400", nullptr},
    {"Vesk Lazy Eval", true, "true", "check", "", nullptr},
    {"Vesk Lazy Eval Margin", true, "200", "spin", "min 0 max 900", nullptr},
    {"Vesk Lazy Eval Mobility Margin", true, "125", "spin", "min 0 max 900", nullptr},
    {"Vesk Exchange Bonus", false, "20", "spin", "min 0 max 100", nullptr},
    {"Vesk Extended History Pruning", true, "false", "check", "", nullptr},
    {"Vesk History Threshold", false, "40", "spin", "min 0 max 100", nullptr},
    {"Vesk King Pawn Endgame Bonus", true, "30", "spin", "min 0 max 100", nullptr},
    {"Vesk Rook Pawn Endgame Penalty", true, "10", "spin", "min 0 max 100", nullptr},
    {"Threads", true, "16", "spin", "min 1 max 16", nullptr},
    {"PO", true, " 83", "spin", "min 0 max 200", nullptr},
    {"PE", true, "100", "spin", "min 0 max 200", nullptr},
    {"NO", true, "325", "spin", "min 0 max 500", nullptr},
    {"NE", true, "305", "spin", "min 0 max 500", nullptr},
    {"BO", true, "325", "spin", "min 0 max 500", nullptr},
    {"BE", true, "320", "spin", "min 0 max 500", nullptr},
    {"RO", true, "490", "spin", "min 0 max 700", nullptr},
    {"RE", true, "510", "spin", "min 0 max 700", nullptr},
    {"QO", true, "975", "spin", "min 0 max 1500", nullptr},
    {"QE", true, "1000", "spin", "min 0 max 1500", nullptr},
    {"BPO", true, " 45", "spin", "min 0 max 200", nullptr},
    {"BPE", true, " 65", "spin", "min 0 max 200", nullptr},
    // Milliseconds kept in hand for the way to the interface and back (a slow link, an
    // online bot): the clock reserve is never smaller, a fixed move time ends this much
    // earlier.
    {"Move Overhead", true, "10", "spin", "min 0 max 5000", nullptr},
    {nullptr, false, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

bool string_equal_nocase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

Option* option_find(const char* name) {
    for (Option* option = option_table; option->name != nullptr; ++option) {
        if (string_equal_nocase(option->name, name)) return option;
    }
    return nullptr;
}

const char* option_get(const char* name) {
    const Option* option = option_find(name);
    if (option == nullptr) my_fatal("option_get(): unknown option \"%s\"\n", name);
    return option->value_text;
}

int option_get_int(const char* name) {
    // The decimal reader, with a value beyond int saturated instead of left undefined:
    // a GUI may send any digits as an option value.
    const long long value = std::strtoll(option_get(name), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int option_get_spin(const char* name) {
    const int value = option_get_int(name);
    const Option* option = option_find(name);
    int low = 0, high = 0;
    if (std::strcmp(option->type_text, "spin") != 0 ||
        std::sscanf(option->extra_text, "min %d max %d", &low, &high) != 2)
        return value;
    return value < low ? low : value > high ? high : value;
}

bool option_get_bool(const char* name) {
    const char* value = option_get(name);
    return string_equal_nocase(value, "true") || string_equal_nocase(value, "yes") ||
           string_equal_nocase(value, "1");
}

bool option_set(const char* name, const char* value) {
    Option* option = option_find(name);
    if (option == nullptr) return false;
    // Copy before releasing, so that setting an option to its own current text is safe.
    char* copy = my_strdup(value);
    my_free(option->value_text);
    option->value_text = copy;
    return true;
}

void options_init() {
    for (const Option* option = option_table; option->name != nullptr; ++option) {
        option_set(option->name, option->default_text);
    }
}

const Option* options_all() { return option_table; }

}  // namespace veskar
