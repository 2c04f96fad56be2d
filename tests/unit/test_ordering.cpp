// Move ordering: the staged picker of the full-width search hands out every legal move
// exactly once whatever its hash move and killers are, in stage order (hash move, good
// captures by victim and attacker, killers, quiet moves by history, bad captures); in
// check it lists the evasions once, hash move first. The quiescence picker plays only
// winning or equal captures, and quiet checks when asked; order_moves values a list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/history.h"
#include "search/ordering.h"
#include "test_movegen_util.h"

namespace veskar {
namespace {

using movegen_test::board_of;
using movegen_test::move_text;
using movegen_test::sorted_codes;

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
