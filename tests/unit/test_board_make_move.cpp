// make_move / unmake_move / the null move: the published position keys, exact
// incremental updates against a recount after every move, byte-for-byte restoration,
// castling, promotion and en passant, and games longer than the key history.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/keys.h"
#include "board/make_move.h"
#include "board_check.h"

namespace veskar {
namespace {

constexpr const char* StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Turns a name such as e2 into a square on a 16-wide board with a border of four: (1 + 4) * 16 +
// (4 + 4) = 88. The name is not checked.
int sq(const char* name) { return (name[1] - '1' + 4) * 16 + (name[0] - 'a' + 4); }

// The whole record up to the last live history entry; history slots above
// history_size hold keys of abandoned lines and carry no meaning.
bool same_record(const Board& a, const Board& b) {
    // The bytewise compare covers padding too, so both boards must come from the same bytes: SetUp
    // zeroes the board and snapshot copies it with memcpy. Fields declared after history would
    // escape this check.
    const std::size_t fixed = offsetof(Board, history);
    if (std::memcmp(&a, &b, fixed) != 0) return false;
    return std::memcmp(a.history, b.history, sizeof(HashKey) * static_cast<std::size_t>(a.history_size)) == 0;
}

// Plain assignment need not copy padding bytes, and same_record could then see a difference that
// means nothing.
void snapshot(Board& into, const Board& from) { std::memcpy(&into, &from, sizeof(Board)); }

class MakeMove : public ::testing::Test {
protected:
    void SetUp() override {
        test::board_test_init();
        std::memset(&board, 0, sizeof board);
    }
    Board board;
    // Holds the last move only: the next play overwrites it, so a test that takes back several
    // moves needs its own records.
    UndoRecord undo;

    // Plays a move given as text and compares the result with a full recount. The text is parsed
    // but not tested for legality. A failed ASSERT leaves this helper, not the calling test, which
    // goes on with the board as it stands.
    void play(const char* text) {
        const Move m = move_from_string(text, board);
        ASSERT_NE(m, NoMove) << text;
        make_move(board, m, undo);
        ASSERT_TRUE(test::board_matches_recount(board)) << text;
    }
};

TEST_F(MakeMove, PublishedPositionKeys) {
    std::ifstream in(VESKAR_DATA_DIR "/book-key-vectors.txt");
    ASSERT_TRUE(in);
    std::string line;
    int vectors = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        // Each line holds the expected key in hex, then either startpos with an optional moves
        // list or a FEN.
        std::string hex, what;
        words >> hex >> what;
        const HashKey expected = std::stoull(hex, nullptr, 16);
        if (what == "startpos") {
            board_from_fen(board, StartPosition);
            std::string moves_word, move;
            if (words >> moves_word) {
                ASSERT_EQ(moves_word, "moves");
                while (words >> move) play(move.c_str());
            }
        } else {
            // The word read into what is the first FEN field; the rest keeps its leading space, so
            // joining the two gives the FEN back.
            std::string rest;
            std::getline(words, rest);
            board_from_fen(board, (what + rest).c_str());
        }
        EXPECT_EQ(board.key, expected) << line;
        ++vectors;
    }
    EXPECT_GE(vectors, 9);
}

TEST_F(MakeMove, EnPassantSquareOnlyBesideAnEnemyPawn) {
    board_from_fen(board, StartPosition);
    play("e2e4");
    // No black pawn stands on d4 or f4, so the double step leaves no en passant square. After d7d5
    // the advanced white pawn is on e4, not on c5 or e5, so none arises either.
    EXPECT_EQ(board.ep_square, 0);
    EXPECT_EQ(board.halfmove_clock, 0);
    play("d7d5");
    EXPECT_EQ(board.ep_square, 0);

    board_from_fen(board, "4k3/8/8/8/3p4/8/4P3/4K3 w - - 5 1");
    Board plain;
    board_from_fen(plain, "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1");
    play("e2e4");
    EXPECT_EQ(board.ep_square, sq("e3"));
    EXPECT_EQ(board.key, plain.key ^ en_passant_key(sq("e3")));
    EXPECT_EQ(board.key ^ plain.key, key_table[768 + 8]);
    // The capture takes the pawn behind the to-square.
    play("d4e3");
    EXPECT_TRUE(undo.capture);
    EXPECT_EQ(undo.capture_square, sq("e4"));
    EXPECT_EQ(undo.captured, WhitePawn);
    EXPECT_EQ(board.square[sq("e4")], Empty);
    EXPECT_EQ(board.square[sq("e3")], BlackPawn);
    EXPECT_EQ(board.ep_square, 0);
    EXPECT_EQ(board.pawn_count[White], 0);
}

// Bits 1 and 2 are White's short and long castling, 4 and 8 Black's. A rook that leaves its corner
// or is captured there clears one bit, a king move both: h1h8 gives 15 - 1 - 4 = 10, and h1g1 e8g8
// gives 15 - 1 - 12 = 2.
TEST_F(MakeMove, CastlingRightsFollowKingsAndRooks) {
    struct Case {
        const char* moves;
        int flags;
    } cases[] = {
        {"e1e2", 12},            // king move: both white rights
        {"h1h2", 14},
        {"a1a2", 13},
        {"h1h8", 10},   // rook takes rook: white short and black short
        {"a1a8", 1 | 4},
        {"e1g1", 12},
        {"e1c1", 12},
        {"h1g1 e8g8", 2},
        {"a1b1 e8c8", 1},
    };
    for (const Case& c : cases) {
        board_from_fen(board, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
        board.square[sq("a2")] = Empty;   // open the a- and h-files for the rooks
        board.square[sq("h2")] = Empty;
        board.square[sq("a7")] = Empty;
        board.square[sq("h7")] = Empty;
        // The squares were changed directly, so the lists derived from them have to be rebuilt
        // before play compares the board with a recount.
        board_init_list(board);
        std::istringstream in(c.moves);
        std::string move;
        while (in >> move) play(move.c_str());
        EXPECT_EQ(board.castle_flags, c.flags) << c.moves;
    }
}

TEST_F(MakeMove, CastlingMovesTheRook) {
    struct Case {
        const char* fen;
        const char* move;
        const char* rook_from;
        const char* rook_to;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "h1", "f1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "a1", "d1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "h8", "f8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "a8", "d8"},
    };
    for (const Case& c : cases) {
        board_from_fen(board, c.fen);
        Board before;
        snapshot(before, board);
        const int m = move_from_string(c.move, board);
        ASSERT_EQ(move_kind(m), KindCastle);
        make_move(board, m, undo);
        EXPECT_TRUE(test::board_matches_recount(board)) << c.move;
        EXPECT_EQ(board.square[sq(c.rook_from)], Empty) << c.move;
        EXPECT_EQ(board.square[sq(c.rook_to)] & RookBit, RookBit) << c.move;
        // The mask 3 covers White's two rights and 12 Black's. The mover is read from before
        // because make_move has already passed the turn.
        EXPECT_EQ(board.castle_flags & (before.turn == White ? 3 : 12), 0) << c.move;
        unmake_move(board, m, undo);
        EXPECT_TRUE(same_record(board, before)) << c.move;
    }
}

TEST_F(MakeMove, PromotionWithCaptureKeepsListsInOrder) {
    board_from_fen(board, "1n2k3/P7/8/8/8/8/8/Q2QK3 w - - 0 1");
    Board before;
    snapshot(before, board);
    const int black_knight_slot = board.list_index[sq("b8")];
    const int m = move_from_string("a7b8q", board);
    make_move(board, m, undo);
    ASSERT_TRUE(test::board_matches_recount(board));
    EXPECT_TRUE(undo.capture);
    EXPECT_EQ(undo.captured, BlackKnight);
    // The undo record must name the slot the knight held, since unmake has to put it back there
    // for the lists to match in order.
    EXPECT_EQ(undo.captured_index, black_knight_slot);
    EXPECT_EQ(undo.pawn_index, 0);
    EXPECT_EQ(board.square[sq("b8")], WhiteQueen);
    EXPECT_EQ(board.pawn_count[White], 0);
    EXPECT_EQ(board.piece_count[Black], 1);
    // King, the two queens in their old order, then the new one behind them.
    const int expected[] = {sq("e1"), sq("a1"), sq("d1"), sq("b8"), 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(board.piece_list[White][i], expected[i]) << i;
    EXPECT_EQ(board.man_count, 5);
    EXPECT_EQ(board.material[White], 3000);
    EXPECT_EQ(board.halfmove_clock, 0);
    unmake_move(board, m, undo);
    EXPECT_TRUE(same_record(board, before));

    // Underpromotion lands behind the last piece of its own type, before lesser ones.
    board_from_fen(board, "4k3/1P6/8/8/8/8/8/RN2KB1R w - - 0 1");
    snapshot(before, board);
    const int r = move_from_string("b7b8r", board);
    make_move(board, r, undo);
    ASSERT_TRUE(test::board_matches_recount(board));
    // The new rook goes in behind h1, so the bishop and the knight each move back one slot, and
    // unmake must close the gap again. The 0 ends the list.
    const int expected_r[] = {sq("e1"), sq("a1"), sq("h1"), sq("b8"), sq("f1"), sq("b1"), 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(board.piece_list[White][i], expected_r[i]) << i;
    unmake_move(board, r, undo);
    EXPECT_TRUE(same_record(board, before));
}

TEST_F(MakeMove, BlackPromotionAndPawnSlots) {
    board_from_fen(board, "4k3/8/8/8/8/8/p1p1p3/1N2K3 b - - 0 1");
    Board before;
    snapshot(before, board);
    const int m = move_from_string("c2b1n", board);
    make_move(board, m, undo);
    ASSERT_TRUE(test::board_matches_recount(board));
    EXPECT_EQ(board.square[sq("b1")], BlackKnight);
    // Black's pawns were listed a2, c2, e2, so the promoting one had slot 1 and e2 moves up to
    // fill it.
    EXPECT_EQ(undo.pawn_index, 1);
    EXPECT_EQ(board.pawn_list[Black][0], sq("a2"));
    EXPECT_EQ(board.pawn_list[Black][1], sq("e2"));
    EXPECT_EQ(board.pawn_list[Black][2], 0);
    // Files are counted with the border of four, so c is 2 + 4 = 6; its only black pawn has left.
    EXPECT_EQ(board.pawn_file[Black][6], 0);
    unmake_move(board, m, undo);
    EXPECT_TRUE(same_record(board, before));
}

TEST_F(MakeMove, NullMovePassesTheTurn) {
    board_from_fen(board, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 7 1");
    Board before;
    snapshot(before, board);
    // The pawn on e5 can take on d6, so there is an en passant square to clear, and the clock
    // starts at 7 to show the reset. The key from before the null move goes on the history, as
    // with ordinary moves.
    make_null_move(board, undo);
    EXPECT_EQ(board.turn, Black);
    EXPECT_EQ(board.ep_square, 0);
    EXPECT_EQ(board.halfmove_clock, 0);
    EXPECT_EQ(board.history_size, before.history_size + 1);
    EXPECT_EQ(board.history[before.history_size], before.key);
    EXPECT_TRUE(test::board_matches_recount(board));
    unmake_null_move(board, undo);
    EXPECT_TRUE(same_record(board, before));
}

// Random games with the reference lister: after every move the record equals a
// recount, and every move unmade restores it exactly.
TEST_F(MakeMove, RandomGamesStayExact) {
    const char* starts[] = {
        StartPosition,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "4k3/1P4P1/8/8/8/8/1p4p1/4K3 w - - 0 1",
    };
    const int games = VESKAR_SANITIZED ? 4 : 40;
    // A fixed seed and a plain modulo, not a library distribution, make the sequence of draws the
    // same on every run and platform.
    std::mt19937 random(12345);
    for (const char* fen : starts) {
        for (int game = 0; game < games; ++game) {
            board_from_fen(board, fen);
            std::vector<Board> path;
            for (int ply = 0; ply < 200; ++ply) {
                const std::vector<int> moves = test::reference_legal_moves(board);
                if (moves.empty()) break;
                // Try every move once for exact unmaking, then play a random one.
                Board before;
                snapshot(before, board);
                for (int m : moves) {
                    UndoRecord u;
                    make_move(board, m, u);
                    ASSERT_TRUE(test::board_matches_recount(board)) << fen << " ply " << ply << " move " << m;
                    unmake_move(board, m, u);
                    ASSERT_TRUE(same_record(board, before)) << fen << " ply " << ply << " move " << m;
                }
                const int m = moves[random() % moves.size()];
                // This move was already checked against a recount in the loop above, from this
                // same position.
                make_move(board, m, undo);
            }
        }
    }
}

// Perft with the reference lister over the shared suite: the counts show that make
// and unmake keep exactly the position the rules give.
TEST_F(MakeMove, PerftCountsOfTheSuite) {
    std::ifstream in(VESKAR_DATA_DIR "/suite.epd");
    ASSERT_TRUE(in);
    const std::uint64_t limit = VESKAR_SANITIZED ? 2000 : 100000;
    std::string line;
    int checked = 0;
    // Counts the leaves below the current position and leaves the board as it found it, so deeper
    // runs on a line need no new setup. At depth 1 the list length is the answer and the last
    // moves are not made: from the start position, depth 2 adds up twenty lists of 20 to 400.
    // Depth must be at least 1.
    std::function<std::uint64_t(int)> perft = [&](int depth) -> std::uint64_t {
        const std::vector<int> moves = test::reference_legal_moves(board);
        if (depth == 1) return moves.size();
        std::uint64_t nodes = 0;
        for (int m : moves) {
            // One record per level, because the calls below make moves of their own before this
            // one is taken back.
            UndoRecord u;
            make_move(board, m, u);
            nodes += perft(depth - 1);
            unmake_move(board, m, u);
        }
        return nodes;
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // A line is a FEN followed by fields such as ;D2 400, so the first semicolon ends the FEN
        // and opens the fields. It must be present, as the later substr throws on npos.
        const std::size_t semi = line.find(';');
        const std::string fen = line.substr(0, semi);
        board_from_fen(board, fen.c_str());
        std::istringstream fields(line.substr(semi));
        std::string depth_field;
        std::uint64_t count;
        while (fields >> depth_field >> count) {
            if (depth_field.size() < 3 || depth_field[0] != ';' || depth_field[1] != 'D') break;
            if (count > limit) break;
            EXPECT_EQ(perft(std::stoi(depth_field.substr(2))), count) << fen << " " << depth_field;
            ++checked;
        }
    }
    // Catches a suite that was read but gave few or no usable fields; the smaller limit must still
    // reach this number.
    EXPECT_GT(checked, 150);
}

// A game longer than the key history: the oldest keys are dropped, the recent ones
// stay in order, the clock stays within the history, repetitions are still seen.
TEST_F(MakeMove, GamesLongerThanTheHistory) {
    board_from_fen(board, StartPosition);
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<HashKey> keys;
    // Long enough to force old keys out. 1500 is a multiple of 4, so the knights end on their home
    // squares as long as HistoryCapacity is one too; the moves after the loop rely on that.
    const int plies = HistoryCapacity + 1500;
    for (int ply = 0; ply < plies; ++ply) {
        keys.push_back(board.key);
        const Move m = move_from_string(shuffle[ply % 4], board);
        make_move(board, m, undo);
        ASSERT_LE(board.history_size, HistoryCapacity);
        // A repetition search may look back as many plies as the clock counts, so those keys must
        // still be stored.
        ASSERT_LE(board.halfmove_clock, board.history_size);
        ASSERT_EQ(board.history[board.history_size - 1], keys.back());
    }
    EXPECT_LT(board.history_size, HistoryCapacity);
    EXPECT_EQ(board.halfmove_clock, HalfmoveClockLimit);   // still a fifty-move draw
    for (int d = 1; d <= board.history_size; ++d) {
        ASSERT_EQ(board.history[board.history_size - d], keys[keys.size() - static_cast<std::size_t>(d)]) << d;
    }
    // The position four plies back is the current one: a repetition.
    EXPECT_EQ(board.history[board.history_size - 4], board.key);
    EXPECT_TRUE(test::board_matches_recount(board));

    // A pawn move resets the clock; the next shuffle repeats within the window again.
    play("e2e4");
    const char* black_first[] = {"g8f6", "g1f3", "f6g8", "f3g1"};
    for (int ply = 0; ply < 8; ++ply) play(black_first[ply % 4]);
    EXPECT_EQ(board.halfmove_clock, 8);
    EXPECT_EQ(board.history[board.history_size - 4], board.key);
}

// A search line that crosses the shortening of the history and is taken back again
// leaves a consistent board whose fifty-move window is still within the history.
TEST_F(MakeMove, SearchLinesAcrossTheHistoryLimit) {
    for (const char* clock : {"0", "90"}) {
        board_from_fen(board, (std::string("4k3/8/8/8/8/8/8/RN2K3 w - - ") + clock + " 1").c_str());
        const char* shuffle[] = {"b1c3", "e8d8", "c3b1", "d8e8"};
        int ply = 0;
        // Stops near the capacity, but only after a full cycle, so the men are home with White to
        // move. At most 20 entries are then free, and the 255 plies below must cross the limit.
        while (board.history_size < HistoryCapacity - 20 || ply % 4 != 0) {
            play(shuffle[ply % 4]);
            ++ply;
        }
        const int clock_at_root = board.halfmove_clock;
        ASSERT_EQ(ply % 4, 0);
        std::vector<std::pair<int, UndoRecord>> undos;
        // 255 plies deep with a rook and the black king walking back and forth.
        const char* walk[] = {"a1a2", "e8d8", "a2a1", "d8e8"};
        for (int i = 0; i < 255; ++i) {
            const int m = move_from_string(walk[i % 4], board);
            UndoRecord u;
            make_move(board, m, u);
            undos.emplace_back(m, u);
            ASSERT_TRUE(test::board_matches_recount(board)) << i;
            ASSERT_LE(board.history_size, HistoryCapacity);
        }
        // Undone last to first, each move with its own record. The test asks for 100 remaining
        // entries, enough for fifty moves by each side, and not for the size the history had at
        // the root.
        for (int i = 254; i >= 0; --i) {
            unmake_move(board, undos[static_cast<std::size_t>(i)].first, undos[static_cast<std::size_t>(i)].second);
            ASSERT_TRUE(test::board_matches_recount(board)) << i;
            ASSERT_GE(board.history_size, 100);
        }
        EXPECT_EQ(board.halfmove_clock, clock_at_root);
        EXPECT_EQ(board.history[board.history_size - 4], board.key);   // the shuffle repeats
    }
}

TEST_F(MakeMove, NullMovesAtTheHistoryLimit) {
    board_from_fen(board, "4k3/8/8/8/8/8/8/4K3 w - - 9999 1");
    ASSERT_EQ(board.halfmove_clock, HalfmoveClockLimit);
    // Each round adds a null move and two king moves, 6 * HistoryCapacity plies in all, so the
    // limit is met several times.
    for (int i = 0; i < 2 * HistoryCapacity; ++i) {
        make_null_move(board, undo);
        ASSERT_LE(board.history_size, HistoryCapacity);
        ASSERT_EQ(board.halfmove_clock, 0);
        play(i % 2 ? "e8e7" : "e1e2");
        play(i % 2 ? "e7e8" : "e2e1");
    }
    EXPECT_LE(board.halfmove_clock, board.history_size);
}

}  // namespace
}  // namespace veskar
