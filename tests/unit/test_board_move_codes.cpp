// Move codes, coordinate notation and the MoveList operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/move.h"
#include "board_check.h"

namespace veskar {
namespace {

// Gives board indices, not the 0 to 63 numbers stored inside a move: e2 is 88 here, and move_make
// packs it as 12.
int sq(const char* name) { return (name[1] - '1' + 4) * 16 + (name[0] - 'a' + 4); }

std::string text_of(int m) {
    char text[8];
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(move_to_string(m, text, sizeof text));
    return text;
}

class MoveCodes : public ::testing::Test {
protected:
    void SetUp() override { test::board_test_init(); }
    Board board;
};

TEST_F(MoveCodes, LayoutAndTests) {
    const int e2e4 = move_make(sq("e2"), sq("e4"));
    // The origin sits in bits 6 to 11 and the target in bits 0 to 5, both counted from a1 = 0: 12
    // * 64 + 28 = 796.
    EXPECT_EQ(e2e4, 12 << 6 | 28);
    EXPECT_EQ(move_from(e2e4), sq("e2"));
    EXPECT_EQ(move_to(e2e4), sq("e4"));
    EXPECT_FALSE(move_is_valid(0));
    EXPECT_FALSE(move_is_valid(NullMoveCode));
    EXPECT_FALSE(move_is_valid(0x10000));
    // Validity is only a test of the code's range: 12 reads as a1 to e2, which need not be a move
    // any man can make. Just 0, the null move and codes beyond 16 bits are refused.
    EXPECT_TRUE(move_is_valid(12));
    EXPECT_TRUE(move_is_valid(0xFFFF));

    const int e7e8 = move_make(sq("e7"), sq("e8"));
    const int e2e1 = move_make(sq("e2"), sq("e1"));
    // The code stores the type but no colour, and no board is passed, so the colour follows from
    // the squares: a promotion on e8 is White's, one on e1 Black's.
    EXPECT_EQ(move_promote(e7e8 | PromoteQueen), WhiteQueen);
    EXPECT_EQ(move_promote(e7e8 | PromoteKnight), WhiteKnight);
    EXPECT_EQ(move_promote(e2e1 | PromoteRook), BlackRook);
    EXPECT_EQ(move_promote(e2e1 | PromoteBishop), BlackBishop);
    EXPECT_FALSE(move_is_underpromotion(e7e8 | PromoteQueen));
    EXPECT_TRUE(move_is_underpromotion(e7e8 | PromoteKnight));
    EXPECT_TRUE(move_is_underpromotion(e7e8 | PromoteBishop));
    EXPECT_FALSE(move_is_underpromotion(e7e8));
    // The piece bits are set here but the kind is castling, so the test must look at the kind bits
    // and not at the piece bits alone.
    EXPECT_FALSE(move_is_underpromotion(e7e8 | KindCastle | 0x3000));
}

TEST_F(MoveCodes, CaptureAndNoisyTests) {
    board_from_fen(board, "4k3/8/8/3pP3/8/8/1p6/R3K3 w - d6 0 1");
    const int ep = move_make(sq("e5"), sq("d6")) | KindEnPassant;
    const int push = move_make(sq("e5"), sq("e6"));
    const int take = move_make(sq("a1"), sq("a8"));
    // The target d6 is empty, so looking at that square alone would miss the capture; the kind
    // bits decide, and the captured man is reported as a pawn.
    EXPECT_TRUE(move_is_capture(ep, board));
    EXPECT_TRUE(move_is_noisy(ep, board));
    EXPECT_EQ(move_captured(ep, board), BlackPawn);
    EXPECT_FALSE(move_is_capture(push, board));
    EXPECT_FALSE(move_is_noisy(push, board));
    EXPECT_EQ(move_captured(push, board), Empty);
    // Nothing stands on a8, so this is a quiet rook move in spite of the variable's name.
    EXPECT_FALSE(move_is_capture(take, board));
    const int promote = move_make(sq("b2"), sq("b1")) | PromoteKnight;
    EXPECT_FALSE(move_is_capture(promote, board));
    // A promotion counts as noisy even without a capture, and an underpromotion is no exception.
    EXPECT_TRUE(move_is_noisy(promote, board));
    const int capture = move_make(sq("a1"), sq("b2"));
    EXPECT_TRUE(move_is_capture(capture, board));
    EXPECT_EQ(move_captured(capture, board), BlackPawn);
}

TEST_F(MoveCodes, WritingMoves) {
    // Written out in numbers to pin the layout: e7 is 52, e8 is 60 and 0x8000 marks a promotion.
    // Bits 12 and 13 choose the piece: 0 knight, 1 bishop, 2 rook, 3 queen.
    const int e7e8n = 52 << 6 | 60 | 0x8000;
    EXPECT_EQ(text_of(e7e8n), "e7e8n");
    EXPECT_EQ(text_of(e7e8n | 0x3000), "e7e8q");
    EXPECT_EQ(text_of(e7e8n | 0x2000), "e7e8r");
    EXPECT_EQ(text_of(e7e8n | 0x1000), "e7e8b");
    EXPECT_EQ(text_of(move_make(sq("e1"), sq("g1")) | KindCastle), "e1g1");
    EXPECT_EQ(text_of(move_make(sq("e5"), sq("d6")) | KindEnPassant), "e5d6");
    EXPECT_EQ(text_of(move_make(sq("h8"), sq("a1"))), "h8a1");
    EXPECT_EQ(text_of(NullMoveCode), "null");
    // NoMove is written like any other code, as a1a1, so a caller that wants something else must
    // test for it first.
    EXPECT_EQ(text_of(NoMove), "a1a1");

    char text[8];
    std::memset(text, 'x', sizeof text);
    // Five letters need six bytes with the closing zero. On refusal the buffer stays untouched,
    // not even emptied.
    EXPECT_FALSE(move_to_string(e7e8n, text, 5));
    EXPECT_EQ(text[0], 'x');
    EXPECT_TRUE(move_to_string(e7e8n, text, 6));
    EXPECT_STREQ(text, "e7e8n");
}

TEST_F(MoveCodes, ReadingMovesGivesTheKindTheBoardImplies) {
    board_from_fen(board, "r3k2r/4P3/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
    struct Case {
        const char* text;
        // The text holds only squares and perhaps a piece letter; the kind comes from the board. A
        // king moving two files is castling, and a pawn reaching the en-passant square captures. A
        // missing promotion letter gives a plain move, not a queen. Malformed text, including
        // capitals and a trailing space, gives NoMove.
        int expected;
    } cases[] = {
        {"e1g1", move_make(sq("e1"), sq("g1")) | KindCastle},
        {"e1c1", move_make(sq("e1"), sq("c1")) | KindCastle},
        {"e1f1", move_make(sq("e1"), sq("f1"))},
        {"e5d6", move_make(sq("e5"), sq("d6")) | KindEnPassant},
        {"e5e6", move_make(sq("e5"), sq("e6"))},
        {"a1d1", move_make(sq("a1"), sq("d1"))},
        {"e7e8q", move_make(sq("e7"), sq("e8")) | PromoteQueen},
        {"e7e8n", move_make(sq("e7"), sq("e8")) | PromoteKnight},
        {"e7e8r", move_make(sq("e7"), sq("e8")) | PromoteRook},
        {"e7e8b", move_make(sq("e7"), sq("e8")) | PromoteBishop},
        {"e7e8", move_make(sq("e7"), sq("e8"))},
        {"h2h4", move_make(sq("h2"), sq("h4"))},   // unchecked: nothing on h2
        {"e7e8Q", NoMove},
        {"e7e8 ", NoMove},
        {"e7e8k", NoMove},
        {"e2e", NoMove},
        {"", NoMove},
        {"i2i4", NoMove},
        {"e9e4", NoMove},
        {"E2E4", NoMove},
        {"e0e4", NoMove},
    };
    for (const Case& c : cases) EXPECT_EQ(move_from_string(c.text, board), c.expected) << c.text;

    // The same king-move text is a plain move for a rook.
    board_from_fen(board, "7k/8/8/8/8/8/8/K3R3 w - - 0 1");
    EXPECT_EQ(move_from_string("e1g1", board), move_make(sq("e1"), sq("g1")));
}

TEST_F(MoveCodes, WritingLines) {
    char text[512];
    const Move empty[] = {NoMove};
    std::memset(text, 'x', sizeof text);
    EXPECT_TRUE(line_to_string(empty, text, sizeof text));
    EXPECT_STREQ(text, "");
    // NoMove ends a line, while a null move in the middle is written as a word and the line goes
    // on.
    const Move line[] = {static_cast<Move>(move_make(sq("e2"), sq("e4"))), NullMoveCode,
                         static_cast<Move>(move_make(sq("e7"), sq("e8")) | PromoteQueen), NoMove};
    EXPECT_TRUE(line_to_string(line, text, sizeof text));
    EXPECT_STREQ(text, "e2e4 null e7e8q");
    // Refused although the text needs only 16 bytes: the function asks for a buffer of at least
    // 512, whatever the line's length.
    EXPECT_FALSE(line_to_string(line, text, 511));

    // A line longer than the text never overruns it.
    Move long_line[257];
    for (int i = 0; i < 256; ++i) long_line[i] = static_cast<Move>(move_make(sq("e7"), sq("e8")) | PromoteQueen);
    long_line[256] = NoMove;
    // Eight bytes more than the size passed on, so that a write past the end lands in this array
    // and can be seen.
    char big[520];
    std::memset(big, 'x', sizeof big);
    EXPECT_TRUE(line_to_string(long_line, big, 512));
    // 85 * 5 letters and 84 spaces make 509. One more move needs 6 characters, 515 in all, so the
    // line is cut at a whole move and the call still succeeds.
    EXPECT_EQ(std::strlen(big), 509u);   // 85 moves of five letters: the 86th does not fit
    EXPECT_EQ(big[512], 'x');
}

MoveList list_of(std::initializer_list<std::pair<int, int>> entries) {
    MoveList list;
    movelist_clear(list);
    for (auto [m, v] : entries) {
        // The value goes in first, at the index the move is about to take, since the append raises
        // size.
        list.value[list.size] = static_cast<std::int16_t>(v);
        movelist_append(list, m);
    }
    return list;
}

TEST_F(MoveCodes, ListOperationsCarryValuesAlong) {
    MoveList list = list_of({{100, 5}, {200, 7}, {300, 5}});
    // Highest value first, and stable: equal values keep the order in which they were added.
    movelist_sort(list);
    ASSERT_EQ(list.size, 3);
    EXPECT_EQ(list.move[0], 200);
    EXPECT_EQ(list.move[1], 100);   // the two 5s keep their order
    EXPECT_EQ(list.move[2], 300);
    EXPECT_EQ(list.value[0], 7);

    // The ends of the 16-bit range: a sort that negated values in 16 bits would go wrong on
    // -32768.
    list = list_of({{1, -32768}, {2, -32768}, {3, 32767}, {4, 0}});
    movelist_sort(list);
    EXPECT_EQ(list.move[0], 3);
    EXPECT_EQ(list.move[1], 4);
    EXPECT_EQ(list.move[2], 1);
    EXPECT_EQ(list.move[3], 2);

    list = list_of({{10, 1}, {20, 2}, {30, 3}, {40, 4}});
    // Takes an index, not a move, and closes the gap in order, so later entries move down by one.
    // The next removal, at index 2, therefore hits 40, by then the last entry.
    movelist_remove(list, 1);
    ASSERT_EQ(list.size, 3);
    EXPECT_EQ(list.move[1], 30);
    EXPECT_EQ(list.value[1], 3);
    EXPECT_TRUE(movelist_contains(list, 40));
    EXPECT_FALSE(movelist_contains(list, 20));
    movelist_remove(list, 2);
    EXPECT_EQ(list.size, 2);

    MoveList copy;
    movelist_copy(copy, list);
    ASSERT_EQ(copy.size, 2);
    EXPECT_EQ(copy.move[1], 30);
    EXPECT_EQ(copy.value[1], 3);

    list = list_of({{10, 1}, {21, 2}, {30, 3}, {41, 4}});
    // The last argument is the answer an entry needs in order to stay: with false, the moves the
    // test rejects are kept, here the even ones.
    movelist_filter(list, board, [](int m, Board&) { return (m & 1) != 0; }, false);
    ASSERT_EQ(list.size, 2);
    EXPECT_EQ(list.move[0], 10);
    EXPECT_EQ(list.move[1], 30);
    EXPECT_EQ(list.value[1], 3);
}

TEST_F(MoveCodes, ValueByCodeSortsByFromToAndPromotion) {
    const int a = move_make(sq("b7"), sq("b8"));
    MoveList list;
    movelist_clear(list);
    add_promotions(list, a);
    movelist_append(list, move_make(sq("a2"), sq("a3")));
    movelist_append(list, move_make(sq("a1"), sq("h8")));
    ASSERT_EQ(list.size, 6);
    EXPECT_EQ(list.move[0], a | PromoteQueen);
    EXPECT_EQ(list.move[1], a | PromoteKnight);
    EXPECT_EQ(list.move[2], a | PromoteRook);
    EXPECT_EQ(list.move[3], a | PromoteBishop);
    // Sets values so that the descending sort yields ascending codes: a1h8 is 63 and a2a3 is 528.
    // The knight promotion b7b8 is 35961, more than a signed 16-bit value can hold, so the code
    // cannot simply be copied. Promotions then run knight, bishop, rook, queen, the order of their
    // piece bits and not that of add_promotions.
    movelist_value_by_code(list);
    movelist_sort(list);
    EXPECT_EQ(list.move[0], move_make(sq("a1"), sq("h8")));
    EXPECT_EQ(list.move[1], move_make(sq("a2"), sq("a3")));
    EXPECT_EQ(list.move[2], a | PromoteKnight);
    EXPECT_EQ(list.move[3], a | PromoteBishop);
    EXPECT_EQ(list.move[4], a | PromoteRook);
    EXPECT_EQ(list.move[5], a | PromoteQueen);
}

}  // namespace
}  // namespace veskar
