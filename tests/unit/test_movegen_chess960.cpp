// Chess960 castling: perft of the first positions of the Chess960 collection to a small
// depth, and of positions made for the rule's corners (the king or the rook not moving,
// the rook on the king's destination or the king on the rook's, the king crossing the
// rook's square, a rook that hid the destination from an enemy on the back rank), the
// counts from an independent engine; the castling field in its three forms; castling
// written and read as the king taking its own rook.
#include <cstring>

#include "board/keys.h"
#include "test_movegen_util.h"

namespace veskar::movegen_test {
namespace {

class Chess960 : public MovegenTest {};

constexpr const char* StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::unique_ptr<Board> board_960(const char* fen, bool chess960 = true) {
    auto board = std::make_unique<Board>();
    board_from_fen(*board, fen, chess960);
    return board;
}

int sq(const char* name) { return (name[1] - '1' + 4) * 16 + (name[0] - 'a') + 4; }

TEST_F(Chess960, CollectionSliceToDepthThree) {
    // Depth-3 counts of the collection's first twelve positions, in file order.
    const std::uint64_t depth_three[] = {8950, 25348, 9032, 17557, 10179, 19604,
                                         7729, 23667, 7782, 22134, 7710, 20628};
    const std::vector<PerftSuiteEntry> entries = chess960_entries();
    ASSERT_EQ(entries.size(), 80u);
    auto board = std::make_unique<Board>();
    for (std::size_t e = 0; e < std::size(depth_three); ++e) {
        SCOPED_TRACE(entries[e].fen);
        board_from_fen(*board, entries[e].fen);
        EXPECT_TRUE(board->chess960);
        EXPECT_EQ(perft(*board, 3), depth_three[e]);
    }
}

// A position and its perft counts to depths 1, 2 and 3 (from an independent engine in
// Chess960 mode).
struct PerftCase {
    const char* fen;
    std::uint64_t nodes[3];
};

void expect_counts(Board& board, const PerftCase& c) {
    for (int depth = 1; depth <= 3; ++depth) {
        EXPECT_EQ(perft(board, depth), c.nodes[depth - 1]) << "depth " << depth;
    }
}

TEST_F(Chess960, CastlingCornersAgreeWithOracle) {
    const PerftCase cases[] = {
        // The king stays on g1 for the short castling, crosses f1..c1 for the long one.
        {"1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1", {24, 576, 13518}},
        // The rook stays on f1 (short) or d1 (long).
        {"4k3/8/8/8/8/8/8/4KR2 w F - 0 1", {14, 47, 781}},
        {"3rk3/8/8/8/8/8/8/3RK3 w D - 0 1", {13, 140, 2106}},
        // The rook stands on the king's destination.
        {"4k1r1/8/8/8/8/8/8/4K1R1 w Gg - 0 1", {14, 160, 2414}},
        {"1kr5/8/8/8/8/8/8/1KR5 w Cc - 0 1", {15, 197, 3085}},
        // The king lands on the rook's square, the rook on the king's.
        {"5k1r/8/8/8/8/8/8/5K1R w Hh - 0 1", {14, 148, 2119}},
        {"r2k4/8/8/8/8/8/8/R2K4 w Aa - 0 1", {15, 175, 2617}},
        {"5rk1/8/8/8/8/8/8/5RK1 w Ff - 0 1", {15, 198, 3102}},
        // The king crosses the rook's start; both wings from one king.
        {"1k6/8/8/8/8/8/8/RK5R w HA - 0 1", {25, 73, 1970}},
        {"r1k1r3/8/8/8/8/8/8/R1K1R3 w EAea - 0 1", {25, 528, 12240}},
        // The castling rook hid c1 from the rook on a1; the queen on h1 sees d1 and e1.
        {"4k3/8/8/8/8/8/8/rR1K4 w B - 0 1", {7, 84, 1190}},
        {"1r1k4/8/8/8/8/8/8/1R1K3q w B - 0 1", {3, 102, 1350}},
        // X-FEN: K Q k q the outermost rook, a file letter an inner one.
        {"rk2r3/8/8/8/8/8/8/RK2R3 w KQkq - 0 1", {23, 442, 9899}},
        {"rr2k2r/8/8/8/8/8/8/RR2K2R w KBkb - 0 1", {32, 867, 26826}},
        {"2r1kr2/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {22, 521, 12044}},
        {"b3k2r/8/8/8/8/8/8/R3K1rB w KQkq - 0 1", {3, 108, 2187}},
    };
    for (const PerftCase& c : cases) {
        SCOPED_TRACE(c.fen);
        expect_counts(*board_960(c.fen), c);
    }
}

// A field mixing K Q k q with file letters is Chess960 through its file letter, with or
// without the option, and its K Q k q name the outermost rook of their wing in any order
// of the letters (counts from an independent engine in Chess960 mode).
TEST_F(Chess960, MixedFieldsAgreeWithOracle) {
    const PerftCase cases[] = {
        // K the rook on g1 beside the king on f1, b the black rook on b8.
        {"1r3k1r/8/8/8/8/8/8/1R3KR1 w Kb - 0 1", {24, 468, 11328}},
        {"1r3k1r/8/8/8/8/8/8/1R3KR1 w bK - 0 1", {24, 468, 11328}},
        {"1r3k1r/8/8/8/8/8/8/1R3KR1 b Kb - 0 1", {23, 492, 10968}},
        // q the a8 rook of a king on d8, before or after White's file letters.
        {"r2k3r/8/8/8/8/8/8/1R2K1R1 w GBq - 0 1", {26, 557, 14109}},
        {"r2k3r/8/8/8/8/8/8/1R2K1R1 w qGB - 0 1", {26, 557, 14109}},
        // Inner rooks by file letter, outer ones by K and k.
        {"rr2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1RR1K2R w KCkb - 0 1", {24, 576, 13542}},
        {"2r1kr1r/8/8/8/8/8/8/R1R1K1R1 w QGfk - 0 1", {29, 796, 24147}},
    };
    for (const PerftCase& c : cases) {
        for (const bool option : {false, true}) {
            SCOPED_TRACE(std::string(c.fen) + (option ? " (Chess960)" : ""));
            auto board = board_960(c.fen, option);
            EXPECT_TRUE(board->chess960);
            expect_counts(*board, c);
        }
    }
}

// Which rights a castling field gives, whether the board is then Chess960, and where the
// king and the rook of each right stand.
TEST_F(Chess960, CastlingFieldForms) {
    struct Right {
        int right;
        const char *king, *rook;
    };
    struct Case {
        const char* fen;
        bool option;
        bool chess960;
        std::vector<Right> rights;
    };
    const Case cases[] = {
        // A standard field reads the same either way; the option alone switches the rules.
        {StartPosition, false, false, {{CastleWhiteShort, "e1", "h1"}, {CastleWhiteLong, "e1", "a1"},
                                       {CastleBlackShort, "e8", "h8"}, {CastleBlackLong, "e8", "a8"}}},
        {StartPosition, true, true, {{CastleWhiteShort, "e1", "h1"}, {CastleWhiteLong, "e1", "a1"},
                                     {CastleBlackShort, "e8", "h8"}, {CastleBlackLong, "e8", "a8"}}},
        // Shredder-FEN file letters make the board Chess960 without the option.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", false, true,
         {{CastleWhiteShort, "e1", "h1"}, {CastleWhiteLong, "e1", "a1"},
          {CastleBlackShort, "e8", "h8"}, {CastleBlackLong, "e8", "a8"}}},
        {"qrnbnkbr/pppppppp/8/8/8/8/PPPPPPPP/QRNBNKBR w HBhb - 0 1", false, true,
         {{CastleWhiteShort, "f1", "h1"}, {CastleWhiteLong, "f1", "b1"},
          {CastleBlackShort, "f8", "h8"}, {CastleBlackLong, "f8", "b8"}}},
        // K Q k q by the Chess960 rules: the outermost rook; without them, the standard
        // squares or nothing.
        {"rk2r3/8/8/8/8/8/8/RK2R3 w KQkq - 0 1", true, true,
         {{CastleWhiteShort, "b1", "e1"}, {CastleWhiteLong, "b1", "a1"},
          {CastleBlackShort, "b8", "e8"}, {CastleBlackLong, "b8", "a8"}}},
        {"rk2r3/8/8/8/8/8/8/RK2R3 w KQkq - 0 1", false, false, {}},
        // X-FEN's file letter for an inner rook beside K for the outer one.
        {"rr2k2r/8/8/8/8/8/8/RR2K2R w KBkb - 0 1", false, true,
         {{CastleWhiteShort, "e1", "h1"}, {CastleWhiteLong, "e1", "b1"},
          {CastleBlackShort, "e8", "h8"}, {CastleBlackLong, "e8", "b8"}}},
        // K beside a file letter is the outermost rook, read before the letter or after it.
        {"1r3k1r/8/8/8/8/8/8/1R3KR1 w Kb - 0 1", false, true,
         {{CastleWhiteShort, "f1", "g1"}, {CastleBlackLong, "f8", "b8"}}},
        {"1r3k1r/8/8/8/8/8/8/1R3KR1 w bK - 0 1", false, true,
         {{CastleWhiteShort, "f1", "g1"}, {CastleBlackLong, "f8", "b8"}}},
        // Bad letters are dropped: no rook on the file (G), a black rook for a white
        // letter (A), the king's own file (E), no king on the back rank (h).
        {"r7/4k3/8/8/8/8/8/rN2K2R w GAEh - 0 1", false, true, {}},
        {"r3k2r/8/8/8/8/8/8/r3K2R w HAha - 0 1", false, true,
         {{CastleWhiteShort, "e1", "h1"}, {CastleBlackShort, "e8", "h8"}, {CastleBlackLong, "e8", "a8"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.option ? " (Chess960)" : ""));
        auto board = std::make_unique<Board>();
        FenResult result = board_parse_fen(*board, c.fen, c.option);
        ASSERT_TRUE(result.accepted) << result.reason;
        EXPECT_EQ(board->chess960, c.chess960);
        int flags = 0;
        for (const Right& r : c.rights) {
            flags |= r.right;
            const CastleRule& rule = board->castle_rule[__builtin_ctz(static_cast<unsigned>(r.right))];
            EXPECT_EQ(rule.king_from, sq(r.king)) << r.right;
            EXPECT_EQ(rule.rook_from, sq(r.rook)) << r.right;
        }
        EXPECT_EQ(board->castle_flags, flags);
        EXPECT_EQ(board->key, compute_key(*board));
    }
    // K Q k q keep their order as before; a file letter elsewhere is no castling letter.
    auto board = std::make_unique<Board>();
    EXPECT_FALSE(board_parse_fen(*board, "r3k2r/8/8/8/8/8/8/R3K2R w QK - 0 1", true).accepted);
    EXPECT_FALSE(board_parse_fen(*board, "r3k2r/8/8/8/8/8/8/R3K2R w KX - 0 1", false).accepted);
}

// With the Chess960 rules castling is the king taking its own rook, also from the
// standard squares; without them it is the king's two-square step.
// The option switches only how castling is written and checked: a board whose rights are
// all standard ones follows it both ways, one holding a right of another start stays
// Chess960. The records and the rights mask are the same in either mode.
TEST_F(Chess960, ModeFollowsTheOptionWhereTheRightsAllow) {
    const struct {
        const char* fen;
        bool standard_rights;
    } cases[] = {
        {StartPosition, true},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", true},    // file letters naming the corners
        {"1r3k1r/8/8/8/8/8/8/1R3KR1 w Kb - 0 1", false},
        {"rk2r3/8/8/8/8/8/8/RK2R3 w A - 0 1", false},       // only White's right is not standard
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = board_960(c.fen);
        EXPECT_EQ(castle_rights_are_standard(*board), c.standard_rights);
        const Board before = *board;
        EXPECT_EQ(castle_mode_set(*board, false), !c.standard_rights);
        EXPECT_EQ(board->chess960, !c.standard_rights);
        EXPECT_EQ(std::memcmp(board->castle_rule, before.castle_rule, sizeof before.castle_rule), 0);
        EXPECT_EQ(std::memcmp(board->castle_mask, before.castle_mask, sizeof before.castle_mask), 0);
        EXPECT_TRUE(castle_mode_set(*board, true));
        EXPECT_TRUE(board->chess960);
        EXPECT_EQ(std::memcmp(board->castle_mask, before.castle_mask, sizeof before.castle_mask), 0);
    }
}

TEST_F(Chess960, CastlingTextIsKingTakesRook) {
    struct Case {
        const char* fen;
        bool option;
        const char* castling_text;   // as written and read
        const char* other_text;      // read as a plain king move, not in the legal list
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, "e1h1", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "e1g1", "e1h1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, "e8a8", "e8c8"},
        {"1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1", false, "g1h1", nullptr},
        {"1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1", false, "g1b1", "g1c1"},
        {"5k1r/8/8/8/8/8/8/5K1R w Hh - 0 1", false, "f1h1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.castling_text);
        auto board = board_960(c.fen, c.option);
        MoveList legal;
        gen_legal_moves(legal, *board);
        const Move m = move_from_string(c.castling_text, *board);
        EXPECT_EQ(move_kind(m), KindCastle);
        EXPECT_TRUE(movelist_contains(legal, m));
        char text[MoveTextSize];
        ASSERT_TRUE(move_to_string(m, text, MoveTextSize, *board));
        EXPECT_STREQ(text, c.castling_text);
        if (c.other_text != nullptr) {
            const Move other = move_from_string(c.other_text, *board);
            EXPECT_NE(move_kind(other), KindCastle);
            EXPECT_FALSE(movelist_contains(legal, other));
        }
    }
}

}  // namespace
}  // namespace veskar::movegen_test
