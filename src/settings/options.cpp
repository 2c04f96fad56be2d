// The option table and its operations. Values are kept as heap-owned text. A value from
// outside is checked for its form (an integer for a spin, a choice for a combo, a truth
// value for a check) but not for its range: consumers with hard limits clamp when they
// read.
#include "settings/options.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace veskar {

namespace {

// The order is the order of the answer to "uci" and of OptionId, so that an identifier
// is the index of its entry. The two undeclared entries are settable
// but not advertised. The leading blank of " 83", " 45" and " 65" is part of the text.
Option option_table[] = {
    {OptionId::Hash, "Hash", true, "32", "spin", "min 4 max 1024", nullptr},
    {OptionId::SearchTime, "Search Time", true, "0", "spin", "min 0 max 3600", nullptr},
    {OptionId::SearchDepth, "Search Depth", true, "0", "spin", "min 0 max 20", nullptr},
    {OptionId::Ponder, "Ponder", true, "false", "check", "", nullptr},
    {OptionId::OwnBook, "OwnBook", true, "false", "check", "", nullptr},
    {OptionId::BookFile, "BookFile", true, "performance.bin", "string", "", nullptr},
    {OptionId::MultiPv, "MultiPV", true, "1", "spin", "min 1 max 10", nullptr},
    {OptionId::NullMovePruning, "NullMove Pruning", true, "Always", "combo", "var Always var Fail High var Never", nullptr},
    {OptionId::NullMoveReduction, "NullMove Reduction", true, "3", "spin", "min 1 max 4", nullptr},
    {OptionId::VerificationSearch, "Verification Search", true, "Always", "combo", "var Always var Endgame var Never", nullptr},
    {OptionId::VerificationReduction, "Verification Reduction", true, "5", "spin", "min 1 max 6", nullptr},
    {OptionId::HistoryPruning, "History Pruning", true, "true", "check", "", nullptr},
    {OptionId::HistoryThreshold, "History Threshold", true, "70", "spin", "min 0 max 100", nullptr},
    {OptionId::FutilityPruning, "Futility Pruning", true, "true", "check", "", nullptr},
    {OptionId::FutilityMargin, "Futility Margin", true, "100", "spin", "min 0 max 500", nullptr},
    {OptionId::ExtendedFutilityMargin, "Extended Futility Margin", true, "200", "spin", "min 0 max 900", nullptr},
    {OptionId::DeltaPruning, "Delta Pruning", true, "true", "check", "", nullptr},
    {OptionId::DeltaMargin, "Delta Margin", true, "50", "spin", "min 0 max 500", nullptr},
    {OptionId::QuiescenceCheckPlies, "Quiescence Check Plies", true, "1", "spin", "min 0 max 2", nullptr},
    {OptionId::Material, "Material", true, "100", "spin", "min 0 max 400", nullptr},
    {OptionId::PieceActivity, "Piece Activity", true, "100", "spin", "min 0 max 400", nullptr},
    {OptionId::PieceSquareActivity, "Piece Square Activity", true, "100", "spin", "min 0 max 400", nullptr},
    {OptionId::KingSafety, "King Safety", true, "100", "spin", "min 0 max 400", nullptr},
    {OptionId::PawnStructure, "Pawn Structure", true, "100", "spin", "min 0 max 400", nullptr},
    {OptionId::PassedPawns, "Passed Pawns", true, "100", "spin", "min 0 max 400", nullptr},
    {OptionId::LazyEval, "Vesk Lazy Eval", true, "true", "check", "", nullptr},
    {OptionId::LazyEvalMargin, "Vesk Lazy Eval Margin", true, "200", "spin", "min 0 max 900", nullptr},
    {OptionId::LazyEvalMobilityMargin, "Vesk Lazy Eval Mobility Margin", true, "125", "spin", "min 0 max 900", nullptr},
    {OptionId::ExchangeBonus, "Vesk Exchange Bonus", false, "20", "spin", "min 0 max 100", nullptr},
    {OptionId::ExtendedHistoryPruning, "Vesk Extended History Pruning", true, "false", "check", "", nullptr},
    {OptionId::ExtendedHistoryThreshold, "Vesk History Threshold", false, "40", "spin", "min 0 max 100", nullptr},
    {OptionId::KingPawnEndgameBonus, "Vesk King Pawn Endgame Bonus", true, "30", "spin", "min 0 max 100", nullptr},
    {OptionId::RookPawnEndgamePenalty, "Vesk Rook Pawn Endgame Penalty", true, "10", "spin", "min 0 max 100", nullptr},
    {OptionId::Threads, "Threads", true, "16", "spin", "min 1 max 16", nullptr},
    {OptionId::PawnOpening, "PO", true, " 83", "spin", "min 0 max 200", nullptr},
    {OptionId::PawnEndgame, "PE", true, "100", "spin", "min 0 max 200", nullptr},
    {OptionId::KnightOpening, "NO", true, "325", "spin", "min 0 max 500", nullptr},
    {OptionId::KnightEndgame, "NE", true, "305", "spin", "min 0 max 500", nullptr},
    {OptionId::BishopOpening, "BO", true, "325", "spin", "min 0 max 500", nullptr},
    {OptionId::BishopEndgame, "BE", true, "320", "spin", "min 0 max 500", nullptr},
    {OptionId::RookOpening, "RO", true, "490", "spin", "min 0 max 700", nullptr},
    {OptionId::RookEndgame, "RE", true, "510", "spin", "min 0 max 700", nullptr},
    {OptionId::QueenOpening, "QO", true, "975", "spin", "min 0 max 1500", nullptr},
    {OptionId::QueenEndgame, "QE", true, "1000", "spin", "min 0 max 1500", nullptr},
    {OptionId::BishopPairOpening, "BPO", true, " 45", "spin", "min 0 max 200", nullptr},
    {OptionId::BishopPairEndgame, "BPE", true, " 65", "spin", "min 0 max 200", nullptr},
    // Milliseconds kept in hand for the way to the interface and back (a slow link, an
    // online bot): the clock reserve is never smaller, a fixed move time ends this much
    // earlier.
    {OptionId::MoveOverhead, "Move Overhead", true, "10", "spin", "min 0 max 5000", nullptr},
    // The endgame tables: the folders of the Syzygy files (':' between folders, ';' on
    // Windows), the depth left from which the search probes, whether the fifty-move rule
    // turns cursed wins and blessed losses into draws, and the most men probed in the
    // search.
    {OptionId::SyzygyPath, "SyzygyPath", true, "<empty>", "string", "", nullptr},
    {OptionId::SyzygyProbeDepth, "SyzygyProbeDepth", true, "1", "spin", "min 1 max 100", nullptr},
    {OptionId::Syzygy50MoveRule, "Syzygy50MoveRule", true, "true", "check", "", nullptr},
    {OptionId::SyzygyProbeLimit, "SyzygyProbeLimit", true, "7", "spin", "min 0 max 7", nullptr},
    // Chess960: positions are read and castling is written by its rules (the king takes
    // its own rook); the position command reads it.
    {OptionId::UCIChess960, "UCI_Chess960", true, "false", "check", "", nullptr},
    // Playing strength for people: on, the engine plays at about the rating UCI_Elo (the
    // range is the one calibrated; its top is full strength).
    {OptionId::UCILimitStrength, "UCI_LimitStrength", true, "false", "check", "", nullptr},
    {OptionId::UCIElo, "UCI_Elo", true, "1800", "spin", "min 800 max 2200", nullptr},
    // A button: empties the transposition table and the histories, as a new game does.
    {OptionId::ClearHash, "Clear Hash", true, "", "button", "", nullptr},
    // Every reported score followed by the win, draw and loss rates it stands for, per
    // mille (driver/wdl.h); read at the start of every search.
    {OptionId::UCIShowWDL, "UCI_ShowWDL", true, "false", "check", "", nullptr},
    {OptionId::Count, nullptr, false, nullptr, nullptr, nullptr, nullptr},
};
static_assert(sizeof option_table / sizeof option_table[0] == static_cast<int>(OptionId::Count) + 1,
              "one entry per OptionId");

// The on-change hook of each option, by OptionId; none until the driver registers them.
OptionHook option_hooks[static_cast<int>(OptionId::Count)] = {};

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

const Option& option_entry(OptionId id) { return option_table[static_cast<int>(id)]; }

const char* option_get(OptionId id) { return option_entry(id).value_text; }

int option_get_int(OptionId id) {
    // The decimal reader, with a value beyond int saturated instead of left undefined:
    // a GUI may send any digits as an option value.
    const long long value = std::strtoll(option_get(id), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int option_get_spin(OptionId id) {
    const int value = option_get_int(id);
    const Option& option = option_entry(id);
    int low = 0, high = 0;
    if (std::strcmp(option.type_text, "spin") != 0 ||
        std::sscanf(option.extra_text, "min %d max %d", &low, &high) != 2)
        return value;
    return value < low ? low : value > high ? high : value;
}

bool option_get_bool(OptionId id) {
    const char* value = option_get(id);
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

bool option_text_is_integer(const char* text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (blank(*text)) ++text;
    if (*text == '+' || *text == '-') ++text;
    if (!digit(*text)) return false;
    while (digit(*text)) ++text;
    while (blank(*text)) ++text;
    return *text == '\0';
}

bool option_text_is_choice(const Option& option, const char* text) {
    // "var Always var Fail High var Never": each choice runs from its "var " to the
    // blank before the next one, and may hold blanks of its own.
    const std::string list = option.extra_text;
    const std::string var = "var ";
    for (std::size_t start = list.find(var); start != std::string::npos;) {
        start += var.size();
        const std::size_t next = list.find(" " + var, start);
        const std::string choice = list.substr(start, next == std::string::npos ? std::string::npos : next - start);
        if (string_equal_nocase(choice.c_str(), text)) return true;
        start = next == std::string::npos ? next : next + 1;
    }
    return false;
}

OptionStatus option_set_checked(const char* name, const char* value) {
    const Option* option = option_find(name);
    if (option == nullptr) return OptionStatus::UnknownName;
    const char* type = option->type_text;
    if (std::strcmp(type, "spin") == 0 && !option_text_is_integer(value)) return OptionStatus::NotAnInteger;
    if (std::strcmp(type, "combo") == 0 && !option_text_is_choice(*option, value)) return OptionStatus::NotAChoice;
    if (std::strcmp(type, "check") == 0) {
        static const char* const Truths[] = {"true", "false", "yes", "no", "1", "0"};
        bool known = false;
        for (const char* truth : Truths) known = known || string_equal_nocase(value, truth);
        if (!known) return OptionStatus::NotABoolean;
    }
    option_set(name, value);
    return OptionStatus::Stored;
}

bool option_is_button(const Option& option) { return std::strcmp(option.type_text, "button") == 0; }

void option_on_change(OptionId id, OptionHook hook) { option_hooks[static_cast<int>(id)] = hook; }

OptionHook option_hook(OptionId id) { return option_hooks[static_cast<int>(id)]; }

void option_run_hook(OptionId id) {
    if (const OptionHook hook = option_hook(id)) hook();
}

void options_init() {
    for (const Option* option = option_table; option->name != nullptr; ++option) {
        option_set(option->name, option->default_text);
    }
}

const Option* options_all() { return option_table; }

}  // namespace veskar
