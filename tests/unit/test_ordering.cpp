// Move ordering: the staged picker of the full-width search hands out every legal move
// exactly once whatever its hash move and killers are, in stage order (hash move, good
// captures by victim and attacker, killers, quiet moves by history, bad captures); in
// check it lists the evasions once, hash move first. The quiescence picker plays only
// winning or equal captures, and quiet checks when asked; order_moves values a list.
// Every list is ordered exactly as a stable sort by value orders it, ties in list order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "search/history.h"
#include "search/ordering.h"
#include "search/pruning.h"
#include "test_movegen_util.h"

namespace veskar {
namespace {

using movegen_test::board_of;
using movegen_test::move_text;
using movegen_test::sorted_codes;

// The moves of a list sorted by value, greatest first, equal values in list order.
std::vector<Move> stable_order(const MoveList& list) {
    std::vector<std::pair<int, Move>> entries;
    for (int i = 0; i < list.size; i++) entries.emplace_back(list.value[i], list.move[i]);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Move> moves;
    for (const auto& entry : entries) moves.push_back(entry.second);
    return moves;
}

bool is_subsequence(const std::vector<Move>& part, const std::vector<Move>& whole) {
    auto at = whole.begin();
    for (Move m : part) {
        at = std::find(at, whole.end(), m);
        if (at == whole.end()) return false;
        ++at;
    }
    return true;
}

// Values with many ties, in a fixed pseudo-random sequence.
std::vector<int> tied_values(int count, int low, int high, std::uint32_t seed) {
    std::vector<int> values;
    for (int i = 0; i < count; i++) {
        seed = seed * 1664525u + 1013904223u;
        values.push_back(low + static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(high - low + 1)));
    }
    return values;
}

SearchThread& thread = search_threads[2];

class Ordering : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_up_init(); }
    void SetUp() override { history_clear(thread); }

    // Every move the picker hands out, in order.
    static std::vector<Move> drain(Board& board, int hash_move, int height = 4) {
        CheckerList checkers;
        compute_checkers(checkers, board);
        MovePicker picker;
        picker_init(picker, board, checkers, 3, height, hash_move, thread);
        std::vector<Move> moves;
        for (Move m = picker_next(picker, thread); m != NoMove; m = picker_next(picker, thread)) {
            moves.push_back(m);
            if (moves.size() > 300) break;
        }
        return moves;
    }
    static std::vector<std::string> texts(const std::vector<Move>& moves) {
        std::vector<std::string> out;
        for (Move m : moves) out.push_back(move_text(m));
        return out;
    }
    static Move code(const char* text, const Board& board) { return move_from_string(text, board); }
};

TEST_F(Ordering, SortKeepsTiesInListOrder) {
    struct Case {
        const char* name;
        std::vector<int> values;
    };
    const Case cases[] = {
        {"one move", {5}},
        {"all equal", {7, 7, 7, 7, 7, 7}},
        {"greatest last behind a tie", {3, 3, 5}},
        {"ties on three levels", {1, 2, 2, 1, 3, 3, 1, 2}},
        {"ascending pairs", {0, 0, 1, 1, 2, 2, 3, 3}},
        {"descending", {9, 8, 8, 4, 4, 4, 1}},
        {"extremes", {-32768, 32767, -32768, 0, 32767, -32768}},
        {"forty of four values", tied_values(40, 0, 3, 1)},
        {"quiet-like values", tied_values(60, -24000, -23990, 2)},
        {"two hundred of seven values", tied_values(200, -3, 3, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveList original;
        movelist_clear(original);
        for (int v : c.values) {
            original.value[original.size] = static_cast<std::int16_t>(v);
            movelist_append(original, original.size + 1);   // codes 1, 2, ... name the places
        }
        const std::vector<Move> expected = stable_order(original);
        MoveList sorted;
        movelist_copy(sorted, original);
        movelist_sort(sorted);
        EXPECT_EQ(std::vector<Move>(sorted.move, sorted.move + sorted.size), expected);
        for (int i = 0; i < sorted.size; i++) {
            EXPECT_EQ(sorted.value[i], original.value[sorted.move[i] - 1]) << "value left its move";
        }
    }
}

// The ordered capture generator gives gen_captures' list in the order of a stable sort
// by capture_order_value, on the suite's positions (promotions with and without a
// capture, en passant, Chess960 set-ups) and their children.
TEST_F(Ordering, OrderedCapturesAreTheStableSortOfTheCaptures) {
    const auto entries = movegen_test::suite_entries();
    ASSERT_FALSE(entries.empty());
    int lists = 0;
    int promotions = 0;
    int en_passant = 0;
    for (const auto& entry : entries) {
        auto root = board_of(entry.fen);
        movegen_test::walk_tree(*root, 1, [&](Board& board, int) {
            MoveList captures;
            gen_captures(captures, board);
            for (int i = 0; i < captures.size; i++) {
                const Move m = captures.move[i];
                captures.value[i] = static_cast<std::int16_t>(capture_order_value(m, board));
                promotions += move_kind(m) == KindPromotion ? 1 : 0;
                en_passant += move_kind(m) == KindEnPassant ? 1 : 0;
            }
            MoveList ordered;
            gen_captures_ordered(ordered, board);
            ASSERT_EQ(std::vector<Move>(ordered.move, ordered.move + ordered.size), stable_order(captures))
                << entry.fen;
            lists += captures.size > 1 ? 1 : 0;
        });
    }
    EXPECT_GT(lists, 1000);
    EXPECT_GT(promotions, 100);
    EXPECT_GT(en_passant, 10);
}

// Crowded boards: capture lists around and above 63 moves, the most the ordered
// generator's packed counts place (longer lists take its insertion sort), with
// promotions by capture and by push among the captures of many queens and rooks.
TEST_F(Ordering, OrderedCapturesOfLongListsAreTheStableSortOfTheCaptures) {
    const struct {
        const char* fen;
        int captures;
    } cases[] = {
        {"1n1b1r1n/P1P1P1P1/8/4k3/8/pppppppp/QQQQQRRR/4K3 w - - 0 1", 61},
        {"1n1b1r1n/P1P1P1P1/8/4k3/8/pppppppp/QQQQQQRR/4K3 w - - 0 1", 63},
        {"1n1b1r1n/P1P1P1P1/8/4k3/8/pppppppp/RQQQQQQR/4K3 w - - 0 1", 64},
        {"1n1b1r1n/P1P1P1P1/8/4k3/8/pppppppp/QQQQQQQQ/4K3 w - - 0 1", 66},
        {"4k3/qqqqqqrr/PPPPPPPP/8/4K3/8/p1p1p1p1/1N1B1R1N b - - 0 1", 63},
        {"4k3/qqqqqqqq/PPPPPPPP/8/4K3/8/p1p1p1p1/1N1B1R1N b - - 0 1", 66},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = board_of(c.fen);
        MoveList captures;
        gen_captures(captures, *board);
        ASSERT_EQ(captures.size, c.captures);
        for (int i = 0; i < captures.size; i++) {
            captures.value[i] = static_cast<std::int16_t>(capture_order_value(captures.move[i], *board));
        }
        MoveList ordered;
        gen_captures_ordered(ordered, *board);
        EXPECT_EQ(std::vector<Move>(ordered.move, ordered.move + ordered.size), stable_order(captures));
    }
}

// Positions with many captures of equal value (pawns taking pawns, knights and bishops
// taking pawns) and evasions among quiet moves of equal history, with their children.
TEST_F(Ordering, PickersKeepTheStableSortOrderOfTies) {
    const char* const fens[] = {
        "4k3/8/8/2p1p1p1/1P1P1P1P/8/8/4K3 w - - 0 1",
        "4k3/3p1p2/2p3p1/1N1B1N2/2p3p1/3p1p2/8/4K3 w - - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "4k3/8/8/8/1b6/8/3N4/R3K3 w Q - 0 1",
        "rnb1kbnr/pppp1ppp/8/4p3/5P1q/8/PPPPP1PP/RNBQKBNR w KQkq - 1 3",
    };
    int tied_lists = 0;
    int in_check = 0;
    for (const char* fen : fens) {
        auto root = board_of(fen);
        movegen_test::walk_tree(*root, 2, [&](Board& board, int) {
            CheckerList checkers;
            compute_checkers(checkers, board);
            if (checkers.count != 0) {
                // The full-width picker hands out every evasion in the sorted order.
                MoveList evasions;
                gen_evasions(evasions, board, checkers, EvasionsLegal, EvasionsAll);
                order_moves(evasions, board, 4, NoMove, thread);
                EXPECT_EQ(drain(board, NoMove), stable_order(evasions)) << fen;
                in_check++;
                return;
            }
            MoveList captures;
            gen_captures(captures, board);
            for (int i = 0; i < captures.size; i++) {
                captures.value[i] = static_cast<std::int16_t>(capture_order_value(captures.move[i], board));
            }
            const std::vector<Move> expected = stable_order(captures);
            for (int i = 1; i < captures.size; i++) {
                if (std::count(captures.value, captures.value + captures.size, captures.value[i]) > 1) {
                    tied_lists++;
                    break;
                }
            }
            QuiescePicker picker;
            quiesce_picker_init(picker, board, checkers, false);
            std::vector<Move> played;
            for (Move m = quiesce_picker_next(picker); m != NoMove; m = quiesce_picker_next(picker)) {
                played.push_back(m);
            }
            EXPECT_TRUE(is_subsequence(played, expected)) << fen;
            // The full-width picker's good captures are the same moves in the same order.
            const std::vector<Move> full = drain(board, NoMove);
            ASSERT_GE(full.size(), played.size());
            EXPECT_EQ(std::vector<Move>(full.begin(), full.begin() + static_cast<long>(played.size())), played)
                << fen;
        });
    }
    EXPECT_GT(tied_lists, 100);
    EXPECT_GT(in_check, 20);
}

TEST_F(Ordering, PickerHandsOutEveryLegalMoveOnceWhateverItsHints) {
    const auto entries = movegen_test::suite_entries();
    ASSERT_FALSE(entries.empty());
    int positions = 0;
    for (const auto& entry : entries) {
        auto board = board_of(entry.fen);
        MoveList legal;
        gen_legal_moves(legal, *board);
        // Hints: a legal move, a quiet code that may not fit, and pure garbage.
        const int hash = legal.size > 0 ? legal.move[legal.size - 1] : 0x0FFF;
        thread.killers.killer[4][0] = static_cast<Move>(legal.size > 1 ? legal.move[legal.size / 2] : 0x0555);
        thread.killers.killer[4][1] = 0x0FC0 | 0x3F;
        for (int hint : {hash, 0x0FFF, 0xC123, 0}) {
            SCOPED_TRACE(std::string(entry.fen) + " hash " + std::to_string(hint));
            const std::vector<Move> moves = drain(*board, hint);
            std::vector<int> codes(moves.begin(), moves.end());
            std::sort(codes.begin(), codes.end());
            ASSERT_EQ(codes, sorted_codes(legal));
            if (hint == hash && legal.size > 0) {
                EXPECT_EQ(moves.front(), hash);
            }
        }
        positions++;
    }
    EXPECT_GT(positions, 10);
}

// White can take with a promotion (b7xa8), the knight (c3xa2, c3xd5), the e4 pawn and
// the queen (b3, d5); Ra1xa2 loses the rook to b3xa2, b7b8q loses the queen to the a8 rook.
constexpr const char* StageFen = "r3k3/1P6/8/3p4/4P3/1pN5/n7/R2QK3 w Q - 0 1";

TEST_F(Ordering, StagesComeInTheirOrder) {
    auto board = board_of(StageFen);
    const Move hash = code("d1d2", *board);
    thread.killers.killer[4][0] = code("c3b5", *board);
    thread.killers.killer[4][1] = code("d1d2", *board);   // equal to the hash move
    const std::vector<std::string> order = texts(drain(*board, hash));
    MoveList legal;
    gen_legal_moves(legal, *board);
    ASSERT_EQ(order.size(), static_cast<size_t>(legal.size));
    const std::vector<std::string> head = {"d1d2",                                   // hash move
                                           "b7a8q", "c3a2", "e4d5", "c3d5",          // good captures,
                                           "d1b3", "d1d5",                           // ties in generator order
                                           "c3b5"};                                  // killer
    const std::vector<std::string> tail = {"b7a8n", "b7a8r", "b7a8b", "a1a2",       // bad captures,
                                           "b7b8q", "b7b8r", "b7b8b", "b7b8n"};      // in sorted order
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 8), head);
    EXPECT_EQ(std::vector<std::string>(order.end() - 8, order.end()), tail);
    EXPECT_EQ(std::count(order.begin(), order.end(), "d1d2"), 1);
}

TEST_F(Ordering, QuietMovesFollowTheHistoryAndKeepGeneratorOrderOnTies) {
    auto board = board_of("4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1");
    MoveList quiets;
    gen_quiets(quiets, *board);
    std::vector<std::string> generated;
    for (int i = 0; i < quiets.size; i++) generated.push_back(move_text(quiets.move[i]));
    EXPECT_EQ(texts(drain(*board, NoMove)), generated);
    // A history bonus lifts g1f3 to the front of the quiet moves.
    history_good_move(code("g1f3", *board), *board, 5, 9, thread);
    const std::vector<std::string> after = texts(drain(*board, NoMove));
    EXPECT_EQ(after.front(), "g1f3");
    EXPECT_EQ(after.size(), generated.size());
}

// Histories with many ties, none among others, and the highest allowed value: the quiet
// stage hands out the stable sort of the generated list by history.
TEST_F(Ordering, QuietStageIsTheStableSortOfTheGeneratedMovesByHistory) {
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1",
        "r3k2r/8/8/3q4/8/2N5/1B3Q2/R3K2R w KQkq - 0 1",
    };
    const int patterns[][4] = {{0, 0, 0, 0}, {7, 7, 7, 7}, {0, 3, 0, 3}, {1, 0, 16383, 1}};
    std::uint32_t seed = 17;
    for (const char* fen : fens) {
        auto board = board_of(fen);
        MoveList quiets;
        gen_quiets(quiets, *board);
        for (const auto& pattern : patterns) {
            const std::vector<int> tied = tied_values(quiets.size, 0, 3, seed++);
            for (int shuffle = 0; shuffle < 2; shuffle++) {
                history_clear(thread);
                for (int i = 0; i < quiets.size; i++) {
                    const int value = shuffle == 0 ? pattern[i % 4] : pattern[tied[i]];
                    thread.order_history[history_index(quiets.move[i], *board)] = static_cast<std::uint16_t>(value);
                    quiets.value[i] = static_cast<std::int16_t>(value);
                }
                // Only the quiet stage is looked at: the captures around it are left out.
                std::vector<Move> played;
                for (Move m : drain(*board, NoMove)) {
                    if (movelist_contains(quiets, m)) played.push_back(m);
                }
                std::vector<Move> expected;
                for (Move m : stable_order(quiets)) {
                    if (move_keeps_king_safe(m, *board)) expected.push_back(m);
                }
                EXPECT_EQ(texts(played), texts(expected)) << fen;
            }
        }
    }
}

TEST_F(Ordering, CheapAttackerTakingDearerVictimIsNeverBad) {
    // Pawn takes a defended knight: good at once. Rook takes a knight defended by a
    // pawn: exchange -175, so it waits for the bad-capture stage behind the quiet moves.
    auto board = board_of("4k3/8/2p5/1n1n4/2P5/8/8/3RK3 w - - 0 1");
    const std::vector<std::string> order = texts(drain(*board, NoMove));
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], "c4b5");
    EXPECT_EQ(order[1], "c4d5");
    EXPECT_EQ(order.back(), "d1d5");
}

TEST_F(Ordering, EvasionsComeOnceWithTheHashMoveFirst) {
    auto board = board_of("4k3/8/8/8/1b6/8/3N4/R3K3 w Q - 0 1");   // bishop b4 checks e1
    MoveList legal;
    gen_legal_moves(legal, *board);
    const Move hash = code("e1e2", *board);
    const std::vector<Move> moves = drain(*board, hash);
    EXPECT_EQ(moves.front(), hash);
    std::vector<int> codes(moves.begin(), moves.end());
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, sorted_codes(legal));
}

TEST_F(Ordering, QuiescencePickerPlaysOnlyNonLosingCapturesAndChosenChecks) {
    auto board = board_of(StageFen);
    CheckerList checkers;
    compute_checkers(checkers, *board);
    const auto run = [&](bool checks) {
        QuiescePicker picker;
        quiesce_picker_init(picker, *board, checkers, checks);
        std::vector<std::string> out;
        for (Move m = quiesce_picker_next(picker); m != NoMove; m = quiesce_picker_next(picker)) {
            out.push_back(move_text(m));
        }
        return out;
    };
    const std::vector<std::string> captures = run(false);
    EXPECT_EQ(captures, (std::vector<std::string>{"b7a8q", "c3a2", "e4d5", "c3d5", "d1b3", "d1d5"}));
    const std::vector<std::string> with_checks = run(true);
    ASSERT_GT(with_checks.size(), captures.size());
    EXPECT_TRUE(std::equal(captures.begin(), captures.end(), with_checks.begin()));
    for (size_t i = captures.size(); i < with_checks.size(); i++) {
        const Move m = code(with_checks[i].c_str(), *board);
        EXPECT_TRUE(move_gives_check(m, *board)) << with_checks[i];
        EXPECT_FALSE(move_is_noisy(m, *board)) << with_checks[i];
        EXPECT_GE(exchange_value(m, *board), 0) << with_checks[i];
    }
}

// With a drop bound the quiescence picker hands out what it hands out without one, less
// the captures whose delta value is at most the bound and that give no check.
TEST_F(Ordering, QuiescencePickerDropsOnlyCapturesTheDeltaTestWouldPassOver) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "4k3/3p1p2/2p3p1/1N1B1N2/2p3p1/3p1p2/8/4K3 w - - 0 1",
        StageFen,
        "rnb1kbnr/pppp1ppp/8/4p3/5P1q/8/PPPPP1PP/RNBQKBNR w KQkq - 1 3",
    };
    const int bounds[] = {QuiesceDropNone, -1000, 99, 100, 325, 499, 500, 1100};
    int dropped = 0;
    int kept_checks = 0;
    for (const char* fen : fens) {
        auto root = board_of(fen);
        movegen_test::walk_tree(*root, 2, [&](Board& board, int) {
            CheckerList checkers;
            compute_checkers(checkers, board);
            const auto run = [&](int bound) {
                QuiescePicker picker;
                quiesce_picker_init(picker, board, checkers, true);
                picker.delta_base = 0;
                std::vector<Move> out;
                for (;;) {
                    picker.drop_bound = bound;
                    const Move m = quiesce_picker_next(picker);
                    if (m == NoMove) break;
                    out.push_back(m);
                }
                return out;
            };
            const std::vector<Move> all = run(QuiesceDropNone);
            for (int bound : bounds) {
                std::vector<Move> expected;
                for (Move m : all) {
                    const bool capture_stage = checkers.count == 0 && move_is_noisy(m, board);
                    if (capture_stage && delta_value(m, board, 0) <= bound) {
                        if (!move_gives_check(m, board)) {
                            dropped++;
                            continue;
                        }
                        kept_checks++;
                    }
                    expected.push_back(m);
                }
                EXPECT_EQ(run(bound), expected) << fen << " bound " << bound;
            }
        });
    }
    EXPECT_GT(dropped, 100);
    EXPECT_GT(kept_checks, 0);
}

TEST_F(Ordering, OrderMovesValuesEachKindOfMove) {
    auto board = board_of(StageFen);
    thread.killers.killer[6][0] = code("c3b5", *board);
    thread.killers.killer[6][1] = code("c3e2", *board);
    MoveList list;
    gen_moves(list, *board);
    order_moves(list, *board, 6, code("a1b1", *board), thread);
    struct Case { const char* move; int value; };
    const Case cases[] = {
        {"a1b1", 32766},             // the hash move
        {"c3b5", 4},  {"c3e2", 2},   // killers
        {"e1e2", -24000},            // a quiet move without history
        {"e4d5", 5 + 4000},          // pawn takes pawn
        {"d1d5", 1 + 4000},          // queen takes a pawn nothing defends
        {"a1a2", 8 - 28000},         // rook takes a knight the b3 pawn defends
        {"b7a8q", 23 + 4000},        // queen promotion with capture
        {"b7a8n", 23 - 28000},       // under-promotion with capture
        {"b7b8q", -1 - 28000},       // queen promotion that loses the queen
        {"b7b8n", -4 - 28000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        const Move m = code(c.move, *board);
        int found = -1;
        for (int i = 0; i < list.size; i++) {
            if (list.move[i] == m) found = i;
        }
        ASSERT_GE(found, 0);
        EXPECT_EQ(list.value[found], c.value);
    }
}

}  // namespace
}  // namespace veskar
