// Static exchange evaluation: plain gains and losses, x-ray attackers behind the
// capturer and behind a pawn taken en passant, the king that may not recapture into
// an attacked square, promotions by push and recapture, and the side that stops; the
// order among equal men; the quick loss test against the full count; every move of
// many positions against a slow count played out on a copy of the squares.
#include <cstdlib>
#include <random>

#include "test_movegen_util.h"

namespace veskar::movegen_test {
namespace {

class ExchangeValue : public MovegenTest {};

TEST_F(ExchangeValue, Examples) {
    struct Case {
        const char* fen;
        const char* move;
        int value;
    };
    const Case cases[] = {
        // A pawn takes an undefended knight.
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 325},
        // A queen takes a pawn that a pawn defends.
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -900},
        // Rook takes rook; the queen behind the capturer joins, so Black does not retake.
        {"3r3k/8/8/3r4/8/8/3R4/3Q3K w - - 0 1", "d2d5", 500},
        // Without the queen Black retakes and the exchange is even.
        {"3r3k/8/8/3r4/8/8/3R4/7K w - - 0 1", "d2d5", 0},
        // Only the king defends the pawn, and the rook also attacks it: the king stays.
        {"8/8/4k3/3p4/8/2N5/8/3RK3 w - - 0 1", "c3d5", 100},
        // Without the rook the king takes the knight.
        {"8/8/4k3/3p4/8/2N5/8/4K3 w - - 0 1", "c3d5", -225},
        // A knight steps onto a square a pawn guards.
        {"4k3/8/p7/8/8/2N5/8/4K3 w - - 0 1", "c3b5", -325},
        // A quiet move onto a safe square.
        {"4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", "c3b5", 0},
        // Promotion by push: undefended, taken by a rook, and taken back by the rook
        // that stood behind the pawn.
        {"4k3/P7/8/8/8/8/8/7K w - - 0 1", "a7a8q", 900},
        {"4k3/P7/8/8/8/8/8/7K w - - 0 1", "a7a8n", 225},
        {"1r5k/P7/8/8/8/8/8/7K w - - 0 1", "a7a8q", -100},
        {"1r5k/P7/8/8/8/8/8/R6K w - - 0 1", "a7a8q", 400},
        // A pawn that retakes on the last rank promotes: the rook takes the bishop on
        // b1, and the pawn on c2 retakes as a queen (rook plus promotion for Black).
        {"7k/8/8/8/8/8/2p4K/1b5R w - - 0 1", "h1b1", 325 - 500 - 900}, 
        // En passant, then a black rook behind the taken pawn on the file retakes.
        {"4k3/8/8/3pP3/8/8/7K/3r4 w - d6 0 1", "e5d6", 0},
        {"4k3/8/8/3pP3/8/8/7K/8 w - d6 0 1", "e5d6", 100},
        // The cheapest attacker goes first: the pawn retakes, not the queen (which the
        // bishop would then win).
        {"4k3/5q2/2p5/3r4/8/8/B7/3RK3 w - - 0 1", "d1d5", 0},
        // A rook behind the capturing queen: after Rxd5 it retakes, and the queen
        // costs a rook less. Without it the queen is lost for the pawn.
        {"3r2k1/8/8/3p4/8/8/3Q4/3R2K1 w - - 0 1", "d2d5", -400},
        {"3r2k1/8/8/3p4/8/8/3Q4/6K1 w - - 0 1", "d2d5", -900},
        // A bishop behind the capturing pawn keeps the rook from retaking.
        {"3rk3/8/8/3n4/4P3/5B2/8/4K3 w - - 0 1", "e4d5", 325},
        {"3rk3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 225},
        // A queen behind the capturing bishop: the rook does not retake.
        {"4r1k1/8/4n3/8/2B5/1Q6/8/6K1 w - - 0 1", "c4e6", 325},
        {"4r1k1/8/4n3/8/2B5/8/8/6K1 w - - 0 1", "c4e6", 0},
        // Promotion by capture: rook plus promotion, and the knight that takes the new
        // queen; an underpromotion gives the knight back only a knight.
        {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 1400},
        {"r3k3/1P6/1n6/8/8/8/8/4K3 w - - 0 1", "b7a8q", 400},
        {"r3k3/1P6/1n6/8/8/8/8/4K3 w - - 0 1", "b7a8n", 400},
        // The king takes a pawn that a pawn guards: the count takes the king.
        {"4k3/8/8/8/2p5/3p4/4K3/8 w - - 0 1", "e2d3", 100 - 10000},
        // En passant with the mover's rook behind the taken pawn: it answers the
        // bishop's recapture.
        {"4kb2/8/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 100},
        {"4kb2/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
        // A pinned man still recaptures.
        {"3k4/8/5n2/3p4/7B/8/8/3RK3 w - - 0 1", "d1d5", -400},
        // Two rooks of one side reach d5, one of them hiding a black rook behind it;
        // the one that joined the list last, by the piece list, takes first. Here it
        // is the free rook (a5 stands after d2): Black's rook stays shut in and the
        // exchange ends with the knight's gain.
        {"7k/5b2/8/R2p3q/8/1KN5/3R4/3r4 w - - 0 1", "c3d5", 100},
        // Here it is the rook on c5 (after d1), which lets Black's rook on b5 in.
        {"7k/5b2/8/1rRp3q/8/2N5/8/K2R4 w - - 0 1", "c3d5", -225},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        auto board = board_of(c.fen);
        const int m = move_from_string(c.move, *board);
        ASSERT_TRUE(move_is_plausible(m, *board));
        EXPECT_EQ(exchange_value(m, *board), c.value);
        EXPECT_TRUE(same_board(*board, *board_of(c.fen)));
    }
}

// exchange_loses answers exchange_value < 0 for every legal move of the suite's trees to
// depth 2, and its pawn-guard answer comes up among them.
TEST_F(ExchangeValue, LossTestAgreesWithTheFullCount) {
    int moves = 0;
    int guarded_losses = 0;
    for (const PerftSuiteEntry& entry : suite_entries()) {
        auto board = board_of(entry.fen);
        walk_tree(*board, 2, [&](Board& b, int) {
            MoveList list;
            gen_legal_moves(list, b);
            for (int n = 0; n < list.size; ++n) {
                const int m = list.move[n];
                const bool loses = exchange_value(m, b) < 0;
                ASSERT_EQ(exchange_loses(m, b), loses) << entry.fen << " (a node below) " << move_text(m);
                ++moves;
                const int to = move_to(m);
                const int guard = to + pawn_push_step[b.turn];
                const int enemy_pawn = pawn_of_colour[b.turn ^ 1];
                if (loses && (b.square[guard - 1] == enemy_pawn || b.square[guard + 1] == enemy_pawn)) ++guarded_losses;
            }
        });
    }
    EXPECT_GT(moves, 100000);
    EXPECT_GT(guarded_losses, 1000);
}

// The same exchange counted slowly on a copy of the 64 squares: the men are lifted off
// as they take, and after every capture every square is tested again for a man that
// now reaches the destination. The cheapest man of the side to take goes first; among
// equal men, the one that began to reach the square last. The men that reach it with
// the mover still at home begin in the order of their side's piece list (of two pawns,
// the one on the h-file side first), after the men the move itself uncovers (behind
// the mover, then behind a pawn taken en passant).
class SlowExchange {
public:
    SlowExchange(const Board& board, int m) {
        for (int i = 0; i < 64; ++i) {
            man_[i] = board.square[square_from_64[i]];
            since_[i] = Never;
        }
        from_ = square_to_64[move_from(m)];
        target_ = square_to_64[move_to(m)];
        const int mover = man_[from_];
        const int colour = (mover & WhiteBit) != 0 ? White : Black;
        const int kind = move_kind(m);
        arriving_ = piece_value[kind == KindPromotion ? move_promote(m) : mover];
        gain_ = piece_value[man_[target_]];
        if (kind == KindPromotion) gain_ += arriving_ - 100;
        if (kind == KindEnPassant) gain_ += 100;
        opponent_ = colour ^ 1;

        for (int c = White; c <= Black; ++c) {
            for (int n = 0; n < board.piece_count[c]; ++n) {
                const int i = square_to_64[board.piece_list[c][n]];
                if (i != from_ && reaches(i)) since_[i] = 10 + n;
            }
            const int forward = c == White ? 1 : -1;
            for (const int side_file : {1, -1}) {
                const int i = at(file_of(target_) + side_file, rank_of(target_) - forward);
                if (i >= 0 && i != from_ && man_[i] == pawn_of_colour[c] && reaches(i)) since_[i] = side_file == 1 ? 30 : 31;
            }
        }
        man_[from_] = Empty;
        enrol(0);
        if (kind == KindEnPassant) {
            man_[at(file_of(target_), rank_of(from_))] = Empty;
            enrol(1);
        }
        man_[target_] = mover;
    }

    int value() { return gain_ - take(opponent_, arriving_); }

    // What the count met on the way: a man uncovered by a capture that then took, and a
    // choice among equal men.
    int uncovered_takers = 0;
    int equal_choices = 0;

private:
    static constexpr int Never = -1;
    static int file_of(int i) { return i & 7; }
    static int rank_of(int i) { return i >> 3; }
    static int at(int file, int rank) { return file < 0 || file > 7 || rank < 0 || rank > 7 ? -1 : rank * 8 + file; }

    // Whether the man on i could move to the destination on the squares as they stand.
    bool reaches(int i) const {
        const int piece = man_[i];
        if (piece == Empty) return false;
        const int df = file_of(target_) - file_of(i);
        const int dr = rank_of(target_) - rank_of(i);
        const int af = std::abs(df);
        const int ar = std::abs(dr);
        if (piece == WhitePawn) return dr == 1 && af == 1;
        if (piece == BlackPawn) return dr == -1 && af == 1;
        const int type = piece_to_type[piece];
        if (type == KnightType) return (af == 1 && ar == 2) || (af == 2 && ar == 1);
        if (type == KingType) return std::max(af, ar) == 1;
        const bool diagonal = af == ar && af != 0;
        const bool straight = (af == 0) != (ar == 0);
        const bool fits = (diagonal && (type == BishopType || type == QueenType)) ||
                          (straight && (type == RookType || type == QueenType));
        if (!fits) return false;
        const int sf = (df > 0) - (df < 0);
        const int sr = (dr > 0) - (dr < 0);
        for (int f = file_of(i) + sf, r = rank_of(i) + sr; at(f, r) != target_; f += sf, r += sr) {
            if (man_[at(f, r)] != Empty) return false;
        }
        return true;
    }

    // A man of side that has begun to reach the destination and is still on its square.
    bool takes_part(int i, int side) const {
        if (i == target_ || since_[i] == Never || (man_[i] & colour_bit(side)) == 0) return false;
        EXPECT_TRUE(reaches(i)) << "a man stopped reaching the square";
        return true;
    }

    void enrol(int time) {
        for (int i = 0; i < 64; ++i) {
            if (i != target_ && since_[i] == Never && reaches(i)) since_[i] = time;
        }
    }

    int take(int side, int standing) {
        int cheapest = KingType + 1;
        for (int i = 0; i < 64; ++i) {
            if (takes_part(i, side)) cheapest = std::min(cheapest, piece_to_type[man_[i]]);
        }
        int best = -1;
        int equals = 0;
        for (int i = 0; i < 64; ++i) {
            if (!takes_part(i, side) || piece_to_type[man_[i]] != cheapest) continue;
            ++equals;
            if (best < 0 || since_[i] > since_[best]) best = i;
        }
        if (best < 0) return 0;
        if (standing == piece_value[WhiteKing]) return standing;
        if (equals > 1) ++equal_choices;
        if (since_[best] >= 100) ++uncovered_takers;
        int won = standing;
        int taker = piece_value[man_[best]];
        if ((man_[best] & PawnBits) != 0 && (rank_of(target_) == 0 || rank_of(target_) == 7)) {
            won += piece_value[WhiteQueen] - piece_value[WhitePawn];
            taker = piece_value[WhiteQueen];
        }
        man_[best] = Empty;
        enrol(++clock_);
        return std::max(0, won - take(side ^ 1, taker));
    }

    int man_[64];
    int since_[64];
    int from_;
    int target_;
    int arriving_;
    int gain_;
    int opponent_;
    int clock_ = 99;
};

// The FEN lines of a file of positions, one a line.
std::vector<std::string> fen_lines(const char* path) {
    std::vector<std::string> fens;
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return fens;
    char line[512];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        std::string fen(line);
        while (!fen.empty() && (fen.back() == '\n' || fen.back() == '\r')) fen.pop_back();
        if (!fen.empty() && fen[0] != '#') fens.push_back(fen);
    }
    std::fclose(file);
    return fens;
}

// Every pseudo-legal move of the suite's trees and of the opening positions' trees
// (the side to move's, as the move picker meets them) gets the slow count's value.
TEST_F(ExchangeValue, AgreesWithASlowCountOnTheSquares) {
    struct Source {
        std::vector<std::string> fens;
        int depth;
    };
    std::vector<std::string> suite;
    for (const PerftSuiteEntry& entry : suite_entries()) suite.emplace_back(entry.fen);
    const Source sources[] = {
        {suite, Sanitized ? 1 : 2},
        {fen_lines(VESKAR_DATA_DIR "/openings.epd"), Sanitized ? 2 : 3},
    };
    int moves = 0;
    int captures = 0;
    int uncovered_takers = 0;
    int equal_choices = 0;
    int en_passant = 0;
    int promotions = 0;
    int castles = 0;
    for (const Source& source : sources) {
        ASSERT_FALSE(source.fens.empty());
        for (const std::string& fen : source.fens) {
            auto board = board_of(fen.c_str());
            walk_tree(*board, source.depth - 1, [&](Board& b, int) {
                MoveList list;
                gen_moves(list, b);
                for (int n = 0; n < list.size; ++n) {
                    const int m = list.move[n];
                    SlowExchange slow(b, m);
                    ASSERT_EQ(exchange_value(m, b), slow.value()) << fen << " (a node below) " << move_text(m);
                    ++moves;
                    if (b.square[move_to(m)] != Empty) ++captures;
                    uncovered_takers += slow.uncovered_takers;
                    equal_choices += slow.equal_choices;
                    en_passant += move_kind(m) == KindEnPassant;
                    promotions += move_kind(m) == KindPromotion;
                    castles += move_kind(m) == KindCastle;
                }
            });
        }
    }
    // Even the shallow trees of the sanitizer build hold every kind of exchange.
    EXPECT_GT(moves, 100000);
    EXPECT_GT(captures, 5000);
    EXPECT_GT(uncovered_takers, 1000);
    EXPECT_GT(equal_choices, 2000);
    EXPECT_GT(en_passant, 10);
    EXPECT_GT(promotions, 40);
    EXPECT_GT(castles, 300);
}

// Boards crowded with men (both kings, then up to 24 men anywhere a man may stand,
// from a fixed seed), where equal men, batteries and uncovered sliders of either side
// meet on one square far more often than in play: every pseudo-legal move of each
// gets the slow count's value, and the loss test its sign.
TEST_F(ExchangeValue, AgreesWithASlowCountOnCrowdedBoards) {
    const char letters[] = "PNBRQpnbrq";
    std::mt19937 random(20240601u);
    const int boards_wanted = Sanitized ? 2000 : 20000;
    int boards = 0;
    int moves = 0;
    int uncovered_takers = 0;
    int equal_choices = 0;
    for (int attempt = 0; boards < boards_wanted && attempt < 50 * boards_wanted; ++attempt) {
        char cells[64];
        for (char& c : cells) c = 0;
        auto empty_square = [&](bool pawn) {
            for (;;) {
                const int i = static_cast<int>(random() % 64);
                if (cells[i] == 0 && (!pawn || (i >= 8 && i < 56))) return i;
            }
        };
        cells[empty_square(false)] = 'K';
        cells[empty_square(false)] = 'k';
        const int men = 8 + static_cast<int>(random() % 17);
        for (int n = 0; n < men; ++n) {
            const char letter = letters[random() % 10];
            cells[empty_square(letter == 'P' || letter == 'p')] = letter;
        }
        std::string fen;
        for (int rank = 7; rank >= 0; --rank) {
            int gap = 0;
            for (int file = 0; file < 8; ++file) {
                const char c = cells[rank * 8 + file];
                if (c == 0) {
                    ++gap;
                    continue;
                }
                if (gap > 0) fen += static_cast<char>('0' + gap);
                gap = 0;
                fen += c;
            }
            if (gap > 0) fen += static_cast<char>('0' + gap);
            if (rank > 0) fen += '/';
        }
        fen += random() % 2 == 0 ? " w - - 0 1" : " b - - 0 1";
        auto board = std::make_unique<Board>();
        if (!board_parse_fen(*board, fen.c_str()).accepted || !board_is_legal(*board)) continue;
        ++boards;
        MoveList list;
        gen_moves(list, *board);
        for (int n = 0; n < list.size; ++n) {
            const int m = list.move[n];
            SlowExchange slow(*board, m);
            const int value = slow.value();
            ASSERT_EQ(exchange_value(m, *board), value) << fen << " " << move_text(m);
            ASSERT_EQ(exchange_loses(m, *board), value < 0) << fen << " " << move_text(m);
            ++moves;
            uncovered_takers += slow.uncovered_takers;
            equal_choices += slow.equal_choices;
        }
    }
    EXPECT_EQ(boards, boards_wanted);
    EXPECT_GT(uncovered_takers, boards);
    EXPECT_GT(equal_choices, boards);
}

}  // namespace
}  // namespace veskar::movegen_test
