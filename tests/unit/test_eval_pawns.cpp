// Pawn structure: the rank bit-set tables and the entries of the pawn examples.
#include "eval_fixture.h"

#include <cstdlib>
#include <random>
#include <string>

namespace veskar::test {
namespace {

using Pawns = EvalTest;

PawnEntry pawn_entry_of(const std::string& fen) {
    auto board = board_of(fen);
    PawnEntry e;
    pawn_get(e, *board, test::eval_caches().pawns);
    return e;
}

TEST_F(Pawns, RankTables) {
    EXPECT_EQ(rank_bit[4], 1);
    EXPECT_EQ(rank_bit[11], 128);
    EXPECT_EQ(rank_bit[3], 0);
    EXPECT_EQ(rank_bit[12], 0);
    EXPECT_EQ(ranks_below[7], 0x07);
    EXPECT_EQ(ranks_up_to[7], 0x0F);
    EXPECT_EQ(ranks_above[7], 0xF0);
    EXPECT_EQ(ranks_from[7], 0xF8);
    EXPECT_EQ(ranks_above[11], 0);
    EXPECT_EQ(next_rank[11], 0);
    EXPECT_EQ(next_two_ranks[9], 0xC0);
    EXPECT_EQ(next_two_ranks[10], 0x80);
    EXPECT_EQ(next_three_ranks[5], 0x1C);
    EXPECT_EQ(lowest_rank[0], 11);
    EXPECT_EQ(highest_rank[0], 4);
    EXPECT_EQ(lowest_rank[0x28], 7);
    EXPECT_EQ(highest_rank[0x28], 9);
    EXPECT_EQ(rank_popcount[0xFF], 8);
    EXPECT_EQ(rank_popcount[0x29], 3);
    EXPECT_EQ(rank_mirror[0x01], 0x80);
    EXPECT_EQ(rank_mirror[0x06], 0x60);
    for (int s = 0; s < 256; ++s) EXPECT_EQ(rank_mirror[rank_mirror[s]], s);
}

TEST_F(Pawns, EntriesOfTheExamples) {
    struct Case {
        const char* name;
        const char* fen;
        int opening, endgame, second_white, second_black, passed_white, passed_black, single_white, single_black;
    } cases[] = {
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 1, 1, 0, 0, 0, 0},
        // a2 isolated, shut in by a3; a3 doubled, isolated, open and passed.
        {"a2 a3", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", -40, -60, 1, 0, 1, 0, 100, 0},
        // e3 backward and open (-16, -10); d5 isolated, not open (-10, -20).
        {"d4 e3 / d5", "4k3/8/8/3p4/3P4/4P3/8/4K3 w - - 0 1", -6, 10, 0, 0, 0, 0, 0, 0},
        {"lone e5", "4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", -20, -20, 0, 0, 16, 0, 136, 0},
        // b5 a candidate (+20, +40), a4 passed, c6 isolated and open.
        {"a4 b5 / c6", "4k3/8/2p5/1P6/P7/8/8/4K3 w - - 0 1", 40, 60, 0, 0, 1, 0, 0, 0},
        // The mirror of the last: every sign turns.
        {"a5 b4 / c3", "4k3/8/8/p7/1p6/2P5/8/4K3 b - - 0 1", -40, -60, 0, 0, 0, 1, 0, 0},
        // A black pawn on a neighbouring file ahead of the rear pawn: no single-file square.
        {"e4 e5 / d6", "4k3/8/3p4/4P3/4P3/8/8/4K3 w - - 0 1", -20, -40, 0, 0, 0, 0, 0, 0},
        // d2 at home with its neighbour two ranks ahead: backward and open (-16, -10)
        // once an enemy pawn guards its way; c4 isolated and open (-20, -20); e4 passed.
        {"d2 e4 / c4", "4k3/8/8/8/2p1P3/8/3P4/4K3 w - - 0 1", 4, 10, 1, 0, 16, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const PawnEntry e = pawn_entry_of(c.fen);
        EXPECT_EQ(e.opening, c.opening) << c.name;
        EXPECT_EQ(e.endgame, c.endgame) << c.name;
        EXPECT_EQ(e.second_rank_flag[White], c.second_white) << c.name;
        EXPECT_EQ(e.second_rank_flag[Black], c.second_black) << c.name;
        EXPECT_EQ(e.passed_files[White], c.passed_white) << c.name;
        EXPECT_EQ(e.passed_files[Black], c.passed_black) << c.name;
        EXPECT_EQ(e.single_file_square[White], c.single_white) << c.name;
        EXPECT_EQ(e.single_file_square[Black], c.single_black) << c.name;
    }
}

// The two ways of computing an entry agree on random pawn structures of every density:
// kings on their back ranks, no pawn giving check, up to eight pawns a side.
TEST_F(Pawns, SetsAgreeWithPawnByPawn) {
    std::mt19937 random(2027);
    int compared = 0;
    for (int round = 0; round < 20000; ++round) {
        char squares[64];
        for (char& s : squares) s = '.';
        const unsigned density = 1 + static_cast<unsigned>(random() % 7);   // in sixteenths of the squares, each colour
        int counts[2] = {0, 0};
        for (int s = 8; s < 56; ++s) {
            const unsigned pick = static_cast<unsigned>(random() % 16);
            const int colour = pick < density ? White : pick < 2 * density ? Black : -1;
            if (colour < 0 || counts[colour] == 8) continue;
            squares[s] = colour == White ? 'P' : 'p';
            ++counts[colour];
        }
        const int white_king = static_cast<int>(random() % 8);
        const int black_king = static_cast<int>(random() % 8);
        squares[white_king] = 'K';
        squares[56 + black_king] = 'k';
        for (int file = 0; file < 8; ++file) {
            if (std::abs(file - white_king) == 1 && squares[8 + file] == 'p') squares[8 + file] = '.';
            if (std::abs(file - black_king) == 1 && squares[48 + file] == 'P') squares[48 + file] = '.';
        }
        std::string fen;
        for (int rank = 7; rank >= 0; --rank) {
            int empty = 0;
            for (int file = 0; file < 8; ++file) {
                const char c = squares[rank * 8 + file];
                if (c == '.') {
                    ++empty;
                    continue;
                }
                if (empty != 0) fen += static_cast<char>('0' + empty);
                empty = 0;
                fen += c;
            }
            if (empty != 0) fen += static_cast<char>('0' + empty);
            if (rank != 0) fen += '/';
        }
        fen += " w - - 0 1";
        auto board = board_of(fen);
        PawnEntry by_pawns, by_sets;
        pawn_compute_by_pawns(by_pawns, *board);
        pawn_compute_by_sets(by_sets, *board);
        ASSERT_EQ(by_sets.lock, by_pawns.lock) << fen;
        ASSERT_EQ(by_sets.opening, by_pawns.opening) << fen;
        ASSERT_EQ(by_sets.endgame, by_pawns.endgame) << fen;
        for (int c = White; c <= Black; ++c) {
            ASSERT_EQ(by_sets.second_rank_flag[c], by_pawns.second_rank_flag[c]) << fen;
            ASSERT_EQ(by_sets.passed_files[c], by_pawns.passed_files[c]) << fen;
            ASSERT_EQ(by_sets.single_file_square[c], by_pawns.single_file_square[c]) << fen;
        }
        ++compared;
    }
    EXPECT_EQ(compared, 20000);
}

TEST_F(Pawns, WeightZeroKeepsTheFacts) {
    OptionScope scope({{"Pawn Structure", "0"}});
    const PawnEntry e = pawn_entry_of("4k3/8/8/8/8/P7/P7/4K3 w - - 0 1");
    EXPECT_EQ(e.opening, 0);
    EXPECT_EQ(e.endgame, 0);
    EXPECT_EQ(e.second_rank_flag[White], 1);
    EXPECT_EQ(e.passed_files[White], 1);
    EXPECT_EQ(e.single_file_square[White], 100);
    // The piece-square pawn values go with it: the start position minus e2 plus e4 is 0.
    EXPECT_EQ(pst_opening(*board_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1")), 0);
}

TEST_F(Pawns, WeightTruncatesTowardZero) {
    OptionScope scope({{"Pawn Structure", "50"}});
    const PawnEntry e = pawn_entry_of("4k3/8/8/3p4/3P4/4P3/8/4K3 w - - 0 1");
    EXPECT_EQ(e.opening, -3);
    EXPECT_EQ(e.endgame, 5);
    const PawnEntry lone = pawn_entry_of("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(lone.opening, 0);
}

}  // namespace
}  // namespace veskar::test
