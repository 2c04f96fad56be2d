// Test utilities for the evaluation: the start-up tables and the evaluation's share of
// the one-time initialisation, boards from FEN, colour-flipped mirrors, the option
// changes a test makes (undone when it ends), and the suite positions.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "driver/startup.h"
#include "eval/breakdown.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pst.h"
#include "platform/platform.h"
#include "search/state.h"
#include "settings/options.h"

namespace veskar::test {

// The caches the evaluation tests evaluate with: thread 0's, as its search would.
inline EvalCaches& eval_caches() { return search_threads[0].caches; }

inline void eval_tables_reset() { search_caches_clear(); }

// What the engine's lazy initialisation does for the evaluation, for the current thread count.
inline void eval_test_init() {
    static bool done = false;
    if (done) return;
    done = true;
    start_up_init();
    pawn_init();
    material_read_options();
    search_caches_alloc();
    pst_init();
    eval_init();
}

// Re-reads every evaluation option as setoption does, and empties the caches so that
// entries computed under the earlier weights do not hide the change.
inline void eval_options_reread() {
    pawn_read_options();
    material_read_options();
    pst_init();
    eval_read_options();
    eval_tables_reset();
}

// Sets options for the lifetime of the object; restores the earlier values afterwards.
class OptionScope {
public:
    OptionScope(std::initializer_list<std::pair<const char*, const char*>> settings) {
        for (const auto& [name, value] : settings) {
            const Option* option = option_find(name);
            if (option == nullptr) {
                ADD_FAILURE() << "no option " << name;
                continue;
            }
            saved_.emplace_back(name, option->value_text);
            option_set(name, value);
        }
        eval_options_reread();
    }
    ~OptionScope() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) option_set(it->first.c_str(), it->second.c_str());
        eval_options_reread();
    }
    OptionScope(const OptionScope&) = delete;
    OptionScope& operator=(const OptionScope&) = delete;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

// Boards are large (the key history): keep them off the stack.
inline std::unique_ptr<Board> board_of(const std::string& fen) {
    auto board = std::make_unique<Board>();
    board_from_fen(*board, fen.c_str());
    return board;
}

constexpr int FullAlpha = INT_MIN;
constexpr int FullBeta = INT_MAX;

inline int eval_fen(const std::string& fen, int alpha = FullAlpha, int beta = FullBeta) {
    auto board = board_of(fen);
    return evaluate(*board, alpha, beta, eval_caches());
}

inline EvalBreakdown breakdown_of(const std::string& fen, const KingZoneReach& reach = king_zone_reach) {
    auto board = board_of(fen);
    EvalBreakdown b;
    evaluate_detailed(*board, FullAlpha, FullBeta, eval_caches(), b, reach);
    return b;
}

// The colour-flipped mirror: ranks reversed, colours swapped, the side to move, the
// castling rights and the en-passant square flipped; the counters kept.
inline std::string mirror_fen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, ep, rest;
    in >> placement >> side >> castling >> ep;
    std::getline(in, rest);
    std::vector<std::string> ranks;
    std::stringstream ps(placement);
    for (std::string rank; std::getline(ps, rank, '/');) ranks.push_back(rank);
    std::string out;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
        if (!out.empty()) out += '/';
        for (char ch : *it) {
            const unsigned char u = static_cast<unsigned char>(ch);
            out += std::isupper(u) ? static_cast<char>(std::tolower(u)) : static_cast<char>(std::toupper(u));
        }
    }
    std::string flipped_castling;
    if (castling == "-") {
        flipped_castling = "-";
    } else {
        for (char wanted : std::string("KQkq")) {
            const char original = std::isupper(static_cast<unsigned char>(wanted))
                                      ? static_cast<char>(std::tolower(static_cast<unsigned char>(wanted)))
                                      : static_cast<char>(std::toupper(static_cast<unsigned char>(wanted)));
            if (castling.find(original) != std::string::npos) flipped_castling += wanted;
        }
    }
    std::string flipped_ep = ep;
    if (ep != "-") flipped_ep[1] = ep[1] == '6' ? '3' : '6';
    return out + " " + (side == "w" ? "b" : "w") + " " + flipped_castling + " " + flipped_ep + rest;
}

// The positions of the perft suite (the FEN part of each line).
inline std::vector<std::string> suite_fens() {
    std::ifstream file(VESKAR_DATA_DIR "/suite.epd");
    std::vector<std::string> fens;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto cut = line.find(';');
        std::string fen = line.substr(0, cut);
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        fens.push_back(fen);
    }
    return fens;
}

class EvalTest : public ::testing::Test {
protected:
    void SetUp() override {
        eval_test_init();
        eval_tables_reset();
    }
};

}  // namespace veskar::test
