// The position command: which text is the FEN, how the move list is read, and that a
// move is played only when it is legal in the position reached, so that no move text
// can corrupt the board.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "driver/startup.h"
#include "driver/uci.h"
#include "settings/options.h"

namespace veskar {
namespace {

// Drives the position command through uci_execute, as typed text, and reads the outcome from the
// global root_board. GoogleTest runs SetUp before each test, execute passes one command line, and
// expect_position then compares root_board with a second board built straight from a FEN. A
// position reached by playing moves must therefore match the same position set up directly, hash
// keys included. root_board outlives a command, so each case starts with whatever the one before
// it left there.
class PositionCommand : public ::testing::Test {
protected:
    void SetUp() override {
        start_up_init();
        // Keep the deferred initialisation small: one thread, the smallest table.
        option_set("Threads", "1");
        option_set("Hash", "4");
    }

    // uci_execute takes a plain char pointer, so the text goes into a writable buffer of its own,
    // sized to the line and closed with a terminator.
    static void execute(const std::string& line) {
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        uci_execute(buffer.data());
    }

    // The parts of a position that FEN describes must equal those of `fen`.
    static void expect_position(const char* fen) {
        // The move number and the en passant square have no check of their own here; a FEN that
        // differs only in its move number would pass.
        Board expected;
        board_from_fen(expected, fen);
        EXPECT_EQ(std::memcmp(root_board.square, expected.square, sizeof expected.square), 0) << fen;
        EXPECT_EQ(root_board.turn, expected.turn) << fen;
        EXPECT_EQ(root_board.castle_flags, expected.castle_flags) << fen;
        EXPECT_EQ(root_board.halfmove_clock, expected.halfmove_clock) << fen;
        EXPECT_EQ(root_board.key, expected.key) << fen;
        EXPECT_EQ(root_board.pawn_key, expected.pawn_key) << fen;
        EXPECT_EQ(root_board.material_key, expected.material_key) << fen;
    }
};

constexpr const char* AfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
constexpr const char* AfterE4E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2";
// White pawn on e7, one step from promotion. Where a promotion is refused, this unchanged position
// is the expected result.
constexpr const char* PromotionFen = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";

// Text that is neither startpos nor a FEN falls back to the start position, and its move list is
// still played. Castling e1g1 must move the rook too, drop only White's rights (KQkq becomes kq)
// and raise the half-move clock to 1.
TEST_F(PositionCommand, FenTextAndStartPosition) {
    struct Case { const char* line; const char* fen; };
    const Case cases[] = {
        {"position startpos", StartFen},
        {"position startpos moves", StartFen},
        {"position xyz", StartFen},
        {"position xyz moves e2e4", AfterE4},
        {"position startpos moves e2e4", AfterE4},
        {"position fen k7/8/8/8/8/8/8/K7 w - - 0 1", "k7/8/8/8/8/8/8/K7 w - - 0 1"},
        {"position fen k7/8/8/8/8/8/8/K7 w - - 0 1 moves a1b1", "k7/8/8/8/8/8/8/1K6 b - - 1 1"},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1",
         "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Several cases in a row expect StartFen; without this reset, a command that did nothing
        // would pass on the board left by the previous case.
        execute("position fen 7k/8/8/8/8/8/8/7K w - - 0 1");   // something else first
        execute(c.line);
        expect_position(c.fen);
    }
}

// Ten white bishops bring the warning twice, nine bring none. In both cases the board must still
// be set up exactly as given.
TEST_F(PositionCommand, AnOddSetUpIsReportedOncePerColourPassAndPlayedOn) {
    struct Case { const char* fen; const char* out; };
    const Case cases[] = {
        {"BBBBBBBB/BB6/8/8/8/8/8/K3k3 w - - 0 1", "illegal position!\nillegal position!\n"},
        {"BBBBBBBB/B7/8/8/8/8/8/K3k3 w - - 0 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        testing::internal::CaptureStdout();
        execute(std::string("position fen ") + c.fen);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        expect_position(c.fen);
    }
}

// In the en passant case e5d6 lands on d6 but must clear the black pawn from d5, hence the empty
// fifth rank in the expected FEN.
TEST_F(PositionCommand, MoveListReading) {
    struct Case { const char* line; const char* fen; };
    const Case cases[] = {
        {"position startpos moves e2e4 e7e5", AfterE4E5},
        {"position startpos moves    e2e4     e7e5    ", AfterE4E5},
        {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6",
         "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
        {"position fen k7/4P3/8/8/8/8/8/4K3 w - - 0 1 moves e7e8q", "k3Q3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"position fen k7/4P3/8/8/8/8/8/4K3 w - - 0 1 moves e7e8n a8b7",
         "4N3/1k6/8/8/8/8/8/4K3 w - - 1 2"},
    };
    // No reset is needed: if moves were added to the old board, the third case would stop at e2e4
    // and still show AfterE4E5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        execute(c.line);
        expect_position(c.fen);
    }
}

// Moves before the bad one stay played and everything after it is ignored. Two cases prove the
// latter: e1d1 after the refused e7e8, and a1a2 after a1b1 (a square the h1 rook attacks), are
// legal but must not be played.
TEST_F(PositionCommand, FirstUnplayableMoveEndsTheList) {
    struct Case { const char* line; const char* fen; };
    const Case cases[] = {
        {"position startpos moves e2e5 e7e5", StartFen},            // not a legal move
        {"position startpos moves e2e4 e2e4", AfterE4},             // no longer legal
        {"position startpos moves e2e4 e7e5e g1f3", AfterE4},       // bad promotion letter
        {"position startpos moves e2e4 zz g1f3", AfterE4},          // not a move at all
        {"position startpos moves e2e4 e7", AfterE4},               // cut short
        {"position startpos moves e2", StartFen},
        {"position startpos moves e1g1", StartFen},                 // castling through men
        {"position fen k7/4P3/8/8/8/8/8/4K3 w - - 0 1 moves e7e8", PromotionFen},   // no piece
        {"position fen k7/4P3/8/8/8/8/8/4K3 w - - 0 1 moves e7e8Q", PromotionFen},
        {"position fen k7/4P3/8/8/8/8/8/4K3 w - - 0 1 moves e7e8 e1d1", PromotionFen},
        {"position fen k7/8/8/8/8/8/8/K6r w - - 0 1 moves a1b1 a1a2", "k7/8/8/8/8/8/8/K6r w - - 0 1"},
        {"position fen k7/8/8/8/8/8/8/K6r w - - 0 1 moves a1a2", "k7/8/8/8/8/8/K7/7r b - - 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        execute(c.line);
        expect_position(c.fen);
    }
}

TEST_F(PositionCommand, GarbageAfterTheMovesDoesNoHarm) {
    execute("position startpos moves e2e4 " + std::string(20000, 'x'));
    expect_position(AfterE4);
    // A long run of blanks is still just a separator, so the move behind it is played.
    execute("position startpos moves " + std::string(30000, ' ') + "e2e4");
    expect_position(AfterE4);
    // More plies than the key history holds: the men and the key must still be exact.
    std::string shuffle = "position startpos moves";
    // Four plies bring both knights home, so 1200 rounds make 4800 plies in about 24,000
    // characters and end on the starting squares.
    for (int i = 0; i < 1200; ++i) shuffle += " g1f3 g8f6 f3g1 f6g8";
    execute(shuffle);
    // expect_position would not do here: it also compares the half-move clock, which knight moves
    // raise above the 0 of StartFen.
    Board start;
    board_from_fen(start, StartFen);
    EXPECT_EQ(std::memcmp(root_board.square, start.square, sizeof start.square), 0);
    EXPECT_EQ(root_board.key, start.key);
    EXPECT_LE(root_board.history_size, HistoryCapacity);
}

}  // namespace
}  // namespace veskar
