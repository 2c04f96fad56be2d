// Setting up a Board from FEN: the derived fields, the lenient fields (castling,
// en passant, clock) and every class of fatal error with its reported position.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>

#include "board/board.h"
#include "board_check.h"

namespace veskar {
namespace {

// The placement field is 43 characters long, and the error positions further down are worked out
// from this same text.
constexpr const char* StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Turns a square name into the index of a board 16 columns wide with a margin of 4 on the low
// sides: a1 is 4 * 16 + 4 = 68, e4 is 7 * 16 + 8 = 120, h8 is 187. No real square maps to 0, which
// leaves 0 free to end a piece list or to mean no en-passant square. The name must have at least
// two characters; nothing here checks it.
int sq(const char* name) { return (name[1] - '1' + 4) * 16 + (name[0] - 'a' + 4); }

class Fen : public ::testing::Test {
protected:
    void SetUp() override { test::board_test_init(); }
    // One board serves a whole test, and the case loops set it up again and again, so a field that
    // board_from_fen failed to reset would show up in the next case.
    Board board;
};

TEST_F(Fen, StartPositionHasEveryDerivedField) {
    board_from_fen(board, StartPosition);
    EXPECT_TRUE(test::board_matches_recount(board));
    EXPECT_EQ(board.turn, White);
    // One bit for each right: white short 1, white long 2, black short 4, black long 8, together
    // 15.
    EXPECT_EQ(board.castle_flags, 15);
    EXPECT_EQ(board.ep_square, 0);
    EXPECT_EQ(board.halfmove_clock, 0);
    EXPECT_EQ(board.history_size, 0);
    EXPECT_EQ(board.man_count, 32);
    EXPECT_EQ(board.material[White], 4100);
    EXPECT_EQ(board.material[Black], 4100);
    // Black's table entries are White's mirrored by rank and negated, so a symmetric position sums
    // to exactly zero.
    EXPECT_EQ(pst_opening(board), 0);
    EXPECT_EQ(pst_endgame(board), 0);
    // King first, then by type; equal types in a1..h8 order.
    const int white_pieces[] = {sq("e1"), sq("d1"), sq("a1"), sq("h1"), sq("c1"), sq("f1"), sq("b1"), sq("g1"), 0};
    const int black_pieces[] = {sq("e8"), sq("d8"), sq("a8"), sq("h8"), sq("c8"), sq("f8"), sq("b8"), sq("g8"), 0};
    // Nine steps for eight men: the last one checks the 0 that ends each list.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(board.piece_list[White][i], white_pieces[i]) << i;
        EXPECT_EQ(board.piece_list[Black][i], black_pieces[i]) << i;
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(board.pawn_list[White][i], sq("a2") + i);
        EXPECT_EQ(board.pawn_list[Black][i], sq("a7") + i);
        // list_index is the inverse of the lists: it takes a square and gives the slot its man
        // holds in the list for its colour.
        EXPECT_EQ(board.list_index[sq("a7") + i], i);
        // The file index has the same margin of 4 as sq, so file a is 4. Black's ranks count from
        // its own side, which is why pawns on the seventh rank set bit 1 as well.
        EXPECT_EQ(board.pawn_file[White][4 + i], 1 << 1);   // relative rank 2 -> bit 1
        EXPECT_EQ(board.pawn_file[Black][4 + i], 1 << 1);
    }
    EXPECT_EQ(board.pawn_list[White][8], 0);
    // The king is counted here and the pawns are not: 8 pieces and 8 pawns a side make the
    // man_count of 32.
    EXPECT_EQ(board.piece_count[White], 8);
    // An empty square and the margin index 0 both read -1. Slot 0 is a real slot, the king's, so 0
    // could not stand for "no man here".
    EXPECT_EQ(board.list_index[sq("e4")], -1);
    EXPECT_EQ(board.list_index[0], -1);
    EXPECT_FALSE(board_in_check(board));
    EXPECT_TRUE(board_is_legal(board));
}

TEST_F(Fen, PieceListKeepsScanOrderWithinAType) {
    // The a1 knight is met first in the scan but must land behind the king and both rooks. Within
    // a type the lower square leads, c1 before f1 and a1 before h1.
    board_from_fen(board, "4k3/8/8/8/8/8/8/N1R1KR1N w - - 0 1");
    const int expected[] = {sq("e1"), sq("c1"), sq("f1"), sq("a1"), sq("h1"), 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(board.piece_list[White][i], expected[i]) << i;
    // Walks the expected list backwards through list_index, leaving out the closing 0, which
    // belongs to no man.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(board.list_index[expected[i]], i);
    EXPECT_TRUE(test::board_matches_recount(board));
}

TEST_F(Fen, CastlingRightsNeedTheirMenAtHome) {
    struct Case {
        const char* fen;
        // A right survives only if the text names it and both king and rook stand at home.
        // Starting from 15, a missing h1 rook takes off 1 and gives 14, a displaced white king
        // takes off 1 + 2 and gives 12, and a missing a8 rook takes off 8 and gives 7. "Kq" is 1 +
        // 8 = 9 and "Qk" is 2 + 4 = 6. A right without its men is dropped quietly and is no error.
        int flags;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15},
        {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", 14},     // h1 rook missing: K dropped
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", 12},    // white king off e1
        {"1r2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 7},    // a8 rook missing
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 9},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1", 6},
    };
    for (const Case& c : cases) {
        board_from_fen(board, c.fen);
        EXPECT_EQ(board.castle_flags, c.flags) << c.fen;
        EXPECT_TRUE(test::board_matches_recount(board)) << c.fen;
    }
}

// The castling records of standard chess, whatever the castling field says: each right's
// king and rook squares, the squares that must be empty and the one square the
// generator tests for attacks; a move from or to a king's or rook's home square clears
// exactly the rights that square belongs to.
TEST_F(Fen, StandardCastlingRecords) {
    // Builds a set in the 64-square numbering, a1 as bit 0 and h8 as bit 63, which is not the
    // numbering of sq: f1 and g1 become bits 5 and 6, 0x60.
    auto bits = [](std::initializer_list<const char*> names) {
        Bitboard b = 0;
        for (const char* name : names) b |= Bitboard{1} << ((name[1] - '1') * 8 + (name[0] - 'a'));
        return b;
    };
    struct Case {
        int right;
        const char *king_from, *king_to, *rook_from, *rook_to;
        // The two sets differ on purpose. For long castling b1 must be empty though an attack on
        // it does not matter, and the king's target square is missing from the attack set, so a
        // record alone does not settle whether castling is legal.
        Bitboard empty, unattacked;
    } cases[] = {
        {CastleWhiteShort, "e1", "g1", "h1", "f1", bits({"f1", "g1"}), bits({"f1"})},
        {CastleWhiteLong, "e1", "c1", "a1", "d1", bits({"b1", "c1", "d1"}), bits({"d1"})},
        {CastleBlackShort, "e8", "g8", "h8", "f8", bits({"f8", "g8"}), bits({"f8"})},
        {CastleBlackLong, "e8", "c8", "a8", "d8", bits({"b8", "c8", "d8"}), bits({"d8"})},
    };
    // The rights each home square keeps: a1 clears white long, e1 both white rights, h1
    // white short, and the same for black on the eighth rank.
    const struct {
        const char* name;
        // A mask is 15 less the rights lost at that square: a1 gives 15 - 2 = 13, e1 gives 15 - 3
        // = 12, e8 gives 15 - 12 = 3.
        int mask;
    } masks[] = {{"a1", 13}, {"e1", 12}, {"h1", 14}, {"a8", 7}, {"e8", 3}, {"h8", 11}};
    // All four rights, none with no rooks on the board, and a mixed pair with Black to move: the
    // records must come out the same for each.
    for (const char* fen : {StartPosition, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1"}) {
        board_from_fen(board, fen);
        EXPECT_FALSE(board.chess960) << fen;
        for (int i = 0; i < CastleRuleCount; ++i) {
            const Case& c = cases[i];
            const CastleRule& rule = board.castle_rule[i];
            // A record's index is the bit number of its right, so the order of castle_rule and the
            // values of the Castle constants have to change together.
            EXPECT_EQ(1 << i, c.right);
            EXPECT_EQ(rule.king_from, sq(c.king_from)) << fen << " right " << c.right;
            EXPECT_EQ(rule.king_to, sq(c.king_to)) << fen << " right " << c.right;
            EXPECT_EQ(rule.rook_from, sq(c.rook_from)) << fen << " right " << c.right;
            EXPECT_EQ(rule.rook_to, sq(c.rook_to)) << fen << " right " << c.right;
            EXPECT_EQ(rule.must_be_empty, c.empty) << fen << " right " << c.right;
            EXPECT_EQ(rule.must_not_be_attacked, c.unattacked) << fen << " right " << c.right;
            // Compares addresses: the lookup must return the board's own record, not an equal
            // copy.
            EXPECT_EQ(castle_rule_by_king_to(board, sq(c.king_to)), &rule) << fen;
        }
        // No castling move ends with the king on e1, so the lookup finds nothing.
        EXPECT_EQ(castle_rule_by_king_to(board, sq("e1")), nullptr);
        for (int sq64 = 0; sq64 < 64; ++sq64) {
            // The 58 squares outside the table must keep every right; a wrong mask there would
            // make an unrelated move lose castling.
            int expected = CastleAllRights;
            for (const auto& m : masks) {
                if ((m.name[1] - '1') * 8 + (m.name[0] - 'a') == sq64) expected = m.mask;
            }
            EXPECT_EQ(board.castle_mask[sq64], expected) << fen << " square " << sq64;
        }
    }
}

TEST_F(Fen, EnPassantSquareOnlyWhenACaptureIsPossible) {
    struct Case {
        const char* fen;
        // The square is kept when it is empty, the pawn that just advanced stands directly beyond
        // it, and an enemy pawn stands beside that pawn. For e6 this means a black pawn on e5 and
        // a white one on d5 or f5. Otherwise the field reads as 0 without an error, so positions
        // that differ only in a useless en-passant field end up alike.
        int ep;
    } cases[] = {
        {"4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1", 0},           // no white pawn beside e5
        {"4k3/8/8/4pP2/8/8/8/4K3 w - e6 0 1", sq("e6")},
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", sq("e6")},
        {"4k3/8/4n3/4pP2/8/8/8/4K3 w - e6 0 1", 0},        // e6 occupied
        {"4k3/8/8/4PP2/8/8/8/4K3 w - e6 0 1", 0},          // no black pawn on e5
        {"4k3/8/8/P6p/8/8/8/4K3 w - h6 0 1", 0},           // a5 is not beside h5
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", sq("d3")},
        {"4k3/8/8/8/3P4/8/8/4K3 b - d3 0 1", 0},
    };
    for (const Case& c : cases) {
        board_from_fen(board, c.fen);
        EXPECT_EQ(board.ep_square, c.ep) << c.fen;
        EXPECT_TRUE(test::board_matches_recount(board)) << c.fen;
    }
}

TEST_F(Fen, HalfmoveClockIsOptionalAndBounded) {
    struct Case {
        const char* fen;
        // The number counts only if it follows the en-passant field after exactly one space; a
        // stray letter or a second space gives 0 rather than an error. Leading zeros are read as
        // decimal, 099 as 99. The boundary lies between 512, kept as it is, and 513, and the long
        // run of nines shows that reading must not overflow on the way.
        int clock;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0},
        {"4k3/8/8/8/8/8/8/4K3 w - - 12 40", 12},
        {"4k3/8/8/8/8/8/8/4K3 w - - 7", 7},
        {"4k3/8/8/8/8/8/8/4K3 w - -x 12", 0},
        {"4k3/8/8/8/8/8/8/4K3 w - - x", 0},
        {"4k3/8/8/8/8/8/8/4K3 w - -  12", 0},
        {"4k3/8/8/8/8/8/8/4K3 w - - 099", 99},
        // A clock too large for the key history keeps its meaning (a fifty-move draw).
        {"4k3/8/8/8/8/8/8/4K3 w - - 5000 1", HalfmoveClockLimit},
        {"4k3/8/8/8/8/8/8/4K3 w - - 512 1", 512},
        {"4k3/8/8/8/8/8/8/4K3 w - - 513 1", HalfmoveClockLimit},
        {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999999 1", HalfmoveClockLimit},
    };
    for (const Case& c : cases) {
        board_from_fen(board, c.fen);
        EXPECT_EQ(board.halfmove_clock, c.clock) << c.fen;
        // A clock of 12 stands for 12 earlier half-moves whose positions the FEN does not give, so
        // the history gets 12 entries of zero to keep its length in step with the clock.
        EXPECT_EQ(board.history_size, c.clock) << c.fen;
        // ASSERT rather than EXPECT, so that a bad fill stops the test at its first entry instead
        // of failing up to hundreds of times.
        for (int i = 0; i < board.history_size; ++i) ASSERT_EQ(board.history[i], 0u);
    }
}

TEST_F(Fen, SetUpResetsEverythingFromTheEarlierPosition) {
    board_from_fen(board, StartPosition);
    // The second position has fewer men, another side to move and a different clock, so leftovers
    // of the first would be visible: 32 men must become 2, and the history must hold 3 entries.
    board_from_fen(board, "4k3/8/8/8/8/8/8/4K3 b - - 3 1");
    EXPECT_TRUE(test::board_matches_recount(board));
    EXPECT_EQ(board.turn, Black);
    EXPECT_EQ(board.man_count, 2);
    EXPECT_EQ(board.history_size, 3);
}

TEST_F(Fen, TenWhiteBishopsAreReportedOncePerColourPass) {
    // The board tells its caller and prints nothing itself.
    testing::internal::CaptureStdout();
    // The call has to sit between the start of the capture and its reading, or the check for
    // silence would prove nothing. The position is still accepted; the result 2 is the only sign
    // of the excess.
    EXPECT_EQ(board_from_fen(board, "BBBBBBBB/BB6/8/8/8/8/8/K3k3 w - - 0 1"), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(board.kind_count[piece_to_index[WhiteBishop]], 10);
    EXPECT_TRUE(test::board_matches_recount(board));

    // One bishop fewer, nine, gives 0 and so fixes the boundary just below ten.
    EXPECT_EQ(board_from_fen(board, "BBBBBBBB/B7/8/8/8/8/8/K3k3 w - - 0 1"), 0);
}

struct BadFen {
    const char* fen;
    // Counted in bytes from 0 at the start of the whole FEN, not within a field; for text that
    // ends too early it equals the length.
    int pos;
};

// Test listings and failures show the FEN and the expected position, not the record's bytes.
void PrintTo(const BadFen& c, std::ostream* out) { *out << '"' << c.fen << "\" pos=" << c.pos; }

class FenErrors : public ::testing::TestWithParam<BadFen> {
protected:
    void SetUp() override { test::board_test_init(); }
};

TEST_P(FenErrors, EndTheProgramNamingThePosition) {
    const BadFen c = GetParam();
    // Anchored at both ends and including the newline, so extra output on the error stream fails
    // the test too. The parentheses are escaped because the pattern is a regular expression.
    const std::string pattern = "^board_from_fen\\(\\): bad FEN \\(pos=" + std::to_string(c.pos) + "\\)\n$";
    Board board;
    // The call runs in a child process, since it ends the program; the parent only sees the exit
    // code and the error text.
    EXPECT_EXIT(board_from_fen(board, c.fen), ::testing::ExitedWithCode(1), pattern) << c.fen;
}

// In the start position the space after placement is at 43, the side at 44, the next space at 45,
// castling at 46 to 49, its space at 50 and en passant at 51 and 52. So "QK" fails at 47, where K
// comes too late, and "e3" with White to move fails at its rank, 52. Bytes above 0x7f are negative
// where char is signed, so a lookup by plain char would leave its table. A hex escape swallows
// following hex digits; here a space and an n end it.
INSTANTIATE_TEST_SUITE_P(
    EveryErrorClass, FenErrors,
    ::testing::Values(
        BadFen{"", 0},
        BadFen{"rnbqkbnr1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8},    // nine squares
        BadFen{"rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 7},      // seven squares
        BadFen{"rnbqkbnr/pppppppp/p8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 19},   // run past file h
        BadFen{"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 18},    // no such run
        BadFen{"rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 18},
        BadFen{"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 13},    // no piece letter
        BadFen{"rnbqkbnr/pppppppp/8/8", 21},                                       // text ends in placement
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN", 42},
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1", 43},   // no space after placement
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 43},
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", 44},    // side to move
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1", 44},
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wKQkq - 0 1", 45},
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 45},
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w QK - 0 1", 47},      // castling out of order
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK - 0 1", 47},      // repeated letter
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -K - 0 1", 47},
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqx - 0 1", 50},
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 50},
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq ", 51},         // en passant missing
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i6 0 1", 51},   // en-passant file
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq E6 0 1", 51},
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", 52},   // rank not for White
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e6 0 1", 52},   // rank not for Black
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e", 52},
        BadFen{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\xff w KQkq - 0 1", 43},   // stray byte
        BadFen{"\x80nbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0}));

// The fatal message as a death-test pattern: the whole text, its parentheses escaped.
std::string whole_message(const char* reason) {
    std::string pattern = "^";
    for (const char* c = reason; *c != '\0'; ++c) {
        // Only parentheses are escaped, turning "(White)" into "\(White\)". A reason with other
        // special characters, such as a plus or a question mark, would need them added here.
        if (*c == '(' || *c == ')') pattern += '\\';
        pattern += *c;
    }
    return pattern + "\n$";
}

// An impossible position with what is wrong with it, as the user is told.
struct IllegalPosition {
    const char* fen;
    const char* reason;
};

void PrintTo(const IllegalPosition& p, std::ostream* os) { *os << p.fen; }

class IllegalPositions : public ::testing::TestWithParam<IllegalPosition> {
protected:
    void SetUp() override { test::board_test_init(); }
};

TEST_P(IllegalPositions, AreRejectedWithTheirReason) {
    Board board;
    // The same text goes through both entries: board_parse_fen hands the reason back to its
    // caller, while board_from_fen prints it and exits with code 1. Checking both keeps the two
    // wordings from drifting apart.
    const FenResult result = board_parse_fen(board, GetParam().fen);
    EXPECT_FALSE(result.accepted);
    EXPECT_STREQ(result.reason, GetParam().reason);
    EXPECT_EXIT(board_from_fen(board, GetParam().fen), ::testing::ExitedWithCode(1), whole_message(GetParam().reason));
}

// Each position must yield its one listed reason, so the order of the checks matters: the empty
// board lacks both kings yet reports the white one. The men limit counts king and pawns too: 16
// queens and a king make 17, and so do 15 queens, a king and a pawn.
INSTANTIATE_TEST_SUITE_P(
    EveryRule, IllegalPositions,
    ::testing::Values(
        IllegalPosition{"8/8/8/8/8/8/8/8 w - - 0 1", "illegal position: no white king"},
        IllegalPosition{"4k3/8/8/8/8/8/8/8 b - - 0 1", "illegal position: no white king"},
        IllegalPosition{"8/8/8/8/8/8/8/4K3 w - - 0 1", "illegal position: no black king"},
        IllegalPosition{"k6k/8/8/8/8/8/8/4K3 w - - 0 1", "illegal position: 2 black kings"},
        IllegalPosition{"4k3/8/8/8/8/8/8/4K1K1 w - - 0 1", "illegal position: 2 white kings"},
        IllegalPosition{"4k3/8/8/8/8/8/8/KKK1K3 w - - 0 1", "illegal position: 4 white kings"},
        IllegalPosition{"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", "illegal position: more than 8 white pawns"},
        IllegalPosition{"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", "illegal position: more than 8 black pawns"},
        IllegalPosition{"4k2P/8/8/8/8/8/8/4K3 w - - 0 1",
                        "illegal position: a white pawn on h8 (pawns stand on ranks 2 to 7)"},
        IllegalPosition{"4k3/8/8/8/8/8/8/p3K3 w - - 0 1",
                        "illegal position: a black pawn on a1 (pawns stand on ranks 2 to 7)"},
        IllegalPosition{"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "illegal position: the side not to move (White) is in check"},
        IllegalPosition{"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "illegal position: the side not to move (Black) is in check"},
        IllegalPosition{"4k3/8/8/8/r3K2r/8/8/4r3 w - - 0 1",
                        "illegal position: the side to move (White) is in check by 3 men, a game gives 2 at most"},
        IllegalPosition{"4K3/8/8/8/4k3/3P4/5N2/4R3 b - - 0 1",
                        "illegal position: the side to move (Black) is in check by 3 men, a game gives 2 at most"},
        IllegalPosition{"QQQQQQQQ/QQQQQQQQ/K7/8/8/8/8/k7 b - - 0 1",   // seventeen pieces
                        "illegal position: more than 16 white men"},
        IllegalPosition{"QQQQQQQQ/QQQQQQQK/P7/8/8/8/8/k7 b - - 0 1",   // seventeen men
                        "illegal position: more than 16 white men"},
        IllegalPosition{"K7/8/8/8/8/n7/pppppppp/nnnnnnnk w - - 0 1", "illegal position: more than 16 black men"}));

TEST(BoardInitList, RejectsGarbageOnTheBoard) {
    test::board_test_init();
    // The codes include small unused ones, one far too large and a negative one, so a code has to
    // be checked before it is used as an index.
    for (int code : {Edge, 3, 4, 300, -5}) {
        Board board;
        board_from_fen(board, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
        // Written straight into the square array after a valid setup, because a FEN cannot express
        // such a code; board_init_list then has to find it while rebuilding the derived fields.
        board.square[sq("d4")] = code;
        EXPECT_EXIT(board_init_list(board), ::testing::ExitedWithCode(1),
                    "^illegal position: an unknown piece code on d4\n$")
            << code;
    }
}

TEST(BoardChecks, InCheckAndLegal) {
    test::board_test_init();
    Board board;
    board_from_fen(board, "4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    // board_in_check asks about the side to move, board_is_legal about the other side. White is to
    // move and attacked along the first rank by the a1 rook, so both are true.
    EXPECT_TRUE(board_in_check(board));
    EXPECT_TRUE(board_is_legal(board));
    board_from_fen(board, "4k3/8/8/8/8/8/4P3/r3K3 w - - 0 1");
    EXPECT_TRUE(board_in_check(board));
    board_from_fen(board, "4k3/8/8/8/8/8/8/rN2K3 w - - 0 1");
    EXPECT_FALSE(board_in_check(board));
    // Side not to move in check: what board_is_legal reports after an illegal move.
    board.turn = Black;
    EXPECT_TRUE(board_is_legal(board));
    // The knight taken off by hand: the square and its colour's occupancy set.
    board.square[sq("b1")] = Empty;
    // Array and set describe the same square and must agree, whichever of them the attack test
    // reads. With b1 open in both, the rook reaches e1.
    board.occupied[White] &= ~square_bit[sq("b1")];
    EXPECT_FALSE(board_is_legal(board));
}

}  // namespace
}  // namespace veskar
