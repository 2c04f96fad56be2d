// The generators and tests checked against each other, and against playing the moves,
// over every position of the suite's perft trees to a small depth: captures plus
// quiets are all moves, each in the order of the full list; the legal list is the
// pseudo-legal list filtered by playing each move, and perft's legal count is its size;
// the legal evasions are the pseudo-legal evasions that pass the legality test, and out of
// check the pinned men settle the test for every move but the king's and en passant; the
// quiet checks are the quiet moves that really check; move_gives_check agrees with
// playing the move; make_move keeps every derived field equal to a recount and
// unmake_move restores the record byte for byte, and its bare form (perft's) leads to
// the same moves and restores the record as well. The plausibility tests are compared
// with list membership for all 65536 codes on the suite's positions.
#include <bitset>

#include "board/attack.h"
#include "board/keys.h"
#include "test_movegen_util.h"

namespace veskar::movegen_test {
namespace {

class CrossCheck : public MovegenTest {};

bool leaves_king_safe_by_playing(Board& board, int m) {
    const int colour = board.turn;
    UndoRecord undo;
    make_move(board, m, undo);
    const bool safe = !is_attacked(board, board.piece_list[colour][0], colour ^ 1);
    unmake_move(board, m, undo);
    return safe;
}

bool checks_by_playing(Board& board, int m) {
    const int colour = board.turn;
    UndoRecord undo;
    make_move(board, m, undo);
    const bool check = is_attacked(board, board.piece_list[colour ^ 1][0], colour);
    unmake_move(board, m, undo);
    return check;
}

// A king stepping next to the enemy king "attacks" it, but such a move is illegal and
// no check by the rules; the quiet-check generator counts only checks by other men,
// which the checker list (it skips the king) finds.
bool checks_by_playing_without_king(Board& board, int m) {
    UndoRecord undo;
    make_move(board, m, undo);
    CheckerList checkers;
    compute_checkers(checkers, board);
    unmake_move(board, m, undo);
    return checkers.count > 0;
}

MoveList filtered(const MoveList& list, Board& board, bool (*keep)(Board&, int)) {
    MoveList out;
    out.size = 0;
    for (int n = 0; n < list.size; ++n) {
        if (keep(board, list.move[n])) out.move[out.size++] = list.move[n];
    }
    return out;
}

bool keeps_king_safe(Board& board, int m) { return move_keeps_king_safe(m, board); }
bool is_noisy(Board& board, int m) { return move_is_noisy(m, board); }
bool is_quiet(Board& board, int m) { return !move_is_noisy(m, board); }

// Castling out of check is against the rules; the pseudo-legal generator leaves that
// to the evasion generator, which runs instead of it in check.
bool evades_by_playing(Board& board, int m) {
    return move_kind(m) != KindCastle && leaves_king_safe_by_playing(board, m);
}

std::vector<int> sorted_squares(const int* list, int count) {
    std::vector<int> squares(list, list + count);
    std::sort(squares.begin(), squares.end());
    return squares;
}

// Every derived field equals what a set-up from the squares computes; the lists hold
// the same men (their order after moves differs from set-up order by design) and
// list_index points at each man's entry. Returns the first difference found, or "".
std::string recount_difference(const Board& board) {
    // Set-up reads only the fields before the key history and rewrites the history
    // up to the halfmove clock, so copying that prefix is enough.
    static Board fresh;
    std::memcpy(&fresh, &board, offsetof(Board, history));
    board_init_list(fresh);
    if (board.key != fresh.key || board.key != compute_key(board)) return "key";
    if (board.pawn_key != fresh.pawn_key) return "pawn_key";
    if (board.material_key != fresh.material_key) return "material_key";
    if (board.pst_sums != fresh.pst_sums) return "pst sums";
    if (board.man_count != fresh.man_count) return "man_count";
    for (int kind = 0; kind < 12; ++kind) {
        if (board.kind_count[kind] != fresh.kind_count[kind]) return "kind_count";
    }
    for (int colour = White; colour <= Black; ++colour) {
        if (board.material[colour] != fresh.material[colour]) return "material";
        if (board.piece_count[colour] != fresh.piece_count[colour]) return "piece_count";
        if (board.pawn_count[colour] != fresh.pawn_count[colour]) return "pawn_count";
        if (board.piece_list[colour][board.piece_count[colour]] != 0) return "piece_list end";
        if (board.pawn_list[colour][board.pawn_count[colour]] != 0) return "pawn_list end";
        if (sorted_squares(board.piece_list[colour], board.piece_count[colour]) !=
            sorted_squares(fresh.piece_list[colour], fresh.piece_count[colour])) {
            return "piece_list men";
        }
        if (sorted_squares(board.pawn_list[colour], board.pawn_count[colour]) !=
            sorted_squares(fresh.pawn_list[colour], fresh.pawn_count[colour])) {
            return "pawn_list men";
        }
        for (int n = 0; n < board.piece_count[colour]; ++n) {
            const int sq = board.piece_list[colour][n];
            if (board.list_index[sq] != n) return "list_index of a piece";
            if (n > 0 && piece_to_type[board.square[board.piece_list[colour][n - 1]]] < piece_to_type[board.square[sq]]) {
                return "piece_list type order";
            }
        }
        for (int n = 0; n < board.pawn_count[colour]; ++n) {
            if (board.list_index[board.pawn_list[colour][n]] != n) return "list_index of a pawn";
        }
        for (int file = 0; file < 16; ++file) {
            if (board.pawn_file[colour][file] != fresh.pawn_file[colour][file]) return "pawn_file";
        }
    }
    for (int sq = 0; sq < 256; ++sq) {
        if ((board.square[sq] == Empty || board.square[sq] == Edge) && board.list_index[sq] != -1) {
            return "list_index of an empty square";
        }
    }
    return "";
}

void check_position(Board& board, bool check_moves_played) {
    MoveList all, captures, quiets, legal;
    gen_moves(all, board);
    gen_captures(captures, board);
    gen_quiets(quiets, board);
    gen_legal_moves(legal, board);
    // Perft's count of the last ply, made without listing the moves.
    EXPECT_EQ(count_legal_moves(board), legal.size);

    // Captures and quiets partition all moves.
    MoveList joined = captures;
    for (int n = 0; n < quiets.size; ++n) joined.move[joined.size++] = quiets.move[n];
    EXPECT_EQ(sorted_codes(joined), sorted_codes(all));
    for (int n = 0; n < captures.size; ++n) EXPECT_TRUE(move_is_noisy(captures.move[n], board));
    for (int n = 0; n < quiets.size; ++n) EXPECT_FALSE(move_is_noisy(quiets.move[n], board));
    // Each stage's generator keeps the order its moves have in the full list.
    EXPECT_EQ(list_text(captures), list_text(filtered(all, board, is_noisy)));
    EXPECT_EQ(list_text(quiets), list_text(filtered(all, board, is_quiet)));

    CheckerList checkers;
    compute_checkers(checkers, board);
    if (checkers.count > 0) {
        const MoveList played_legal = filtered(all, board, evades_by_playing);
        MoveList pseudo, legal_evasions;
        gen_evasions(pseudo, board, checkers, EvasionsPseudoLegal, EvasionsAll);
        gen_evasions(legal_evasions, board, checkers, EvasionsLegal, EvasionsAll);
        EXPECT_EQ(list_text(legal_evasions), list_text(filtered(pseudo, board, keeps_king_safe)));
        EXPECT_EQ(sorted_codes(legal_evasions), sorted_codes(played_legal));
        EXPECT_EQ(list_text(legal), list_text(legal_evasions));
        // Every pseudo-legal evasion is a pseudo-legal move.
        for (int n = 0; n < pseudo.size; ++n) EXPECT_TRUE(movelist_contains(all, pseudo.move[n]));
        MoveList scratch;
        EXPECT_EQ(gen_evasions(scratch, board, checkers, EvasionsLegal, EvasionsFirstOnly), legal.size > 0);
        EXPECT_EQ(has_legal_evasion(board, checkers), legal.size > 0);
        EXPECT_EQ(board_is_checkmate(board), legal.size == 0);
        EXPECT_FALSE(board_is_stalemate(board));
    } else {
        const MoveList played_legal = filtered(all, board, leaves_king_safe_by_playing);
        EXPECT_EQ(list_text(legal), list_text(played_legal));
        EXPECT_EQ(list_text(filtered(all, board, keeps_king_safe)), list_text(played_legal));
        // The pinned men give the same answer for every move but the king's and en passant.
        const Bitboard pinned = pinned_men(board, board.turn);
        for (int n = 0; n < all.size; ++n) {
            const int m = all.move[n];
            if ((board.square[move_from(m)] & KingBit) != 0 || move_kind(m) == KindEnPassant) continue;
            EXPECT_EQ(unpinned_or_along_pin(m, board, pinned), leaves_king_safe_by_playing(board, m)) << move_text(m);
        }
        EXPECT_FALSE(board_is_checkmate(board));
        EXPECT_EQ(board_is_stalemate(board), legal.size == 0);
    }

    // Quiet checks are exactly the quiet moves that check.
    MoveList checking;
    gen_checking_quiets(checking, board);
    EXPECT_EQ(sorted_codes(checking), sorted_codes(filtered(quiets, board, checks_by_playing_without_king)));

    for (int n = 0; n < all.size; ++n) {
        const int m = all.move[n];
        EXPECT_EQ(move_gives_check(m, board), checks_by_playing(board, m)) << move_text(m);
    }

    // Make and unmake every legal move that the tree plays from here.
    if (!check_moves_played) return;
    auto before = std::make_unique<Board>(board);
    for (int n = 0; n < legal.size; ++n) {
        const int m = legal.move[n];
        UndoRecord undo;
        make_move(board, m, undo);
        EXPECT_EQ(board.history_size, before->history_size + 1);
        EXPECT_EQ(board.history[before->history_size], before->key);
        EXPECT_EQ(recount_difference(board), "") << move_text(m);
        MoveList after;
        gen_legal_moves(after, board);
        unmake_move(board, m, undo);
        EXPECT_TRUE(same_board(board, *before)) << move_text(m);

        // The bare pair of perft: the same moves follow, and the board comes back whole.
        make_move_bare(board, m, undo);
        MoveList after_bare;
        gen_legal_moves(after_bare, board);
        EXPECT_EQ(list_text(after_bare), list_text(after)) << move_text(m);
        EXPECT_EQ(count_legal_moves(board), after.size) << move_text(m);
        unmake_move_bare(board, m, undo);
        EXPECT_TRUE(same_board(board, *before)) << move_text(m);
    }
}

TEST_F(CrossCheck, GeneratorsAgreeOverSuiteTrees) {
    const std::vector<PerftSuiteEntry> entries = suite_entries();
    ASSERT_GT(entries.size(), 100u);
    const int depth = 2;
    auto board = std::make_unique<Board>();
    long positions = 0;
    for (const PerftSuiteEntry& entry : entries) {
        SCOPED_TRACE(entry.fen);
        board_from_fen(*board, entry.fen);
        walk_tree(*board, depth, [&](Board& position, int plies_below) {
            if (HasFailure()) return;  // the first fault is enough to read
            ++positions;
            check_position(position, plies_below > 0);
        });
        if (HasFailure()) break;
    }
    EXPECT_GT(positions, 1000);
}

// The same over the first positions of the Chess960 collection and positions where the
// castling king or rook stays put, lands on the other's square or crosses it.
TEST_F(CrossCheck, GeneratorsAgreeOverChess960Trees) {
    std::vector<std::string> fens;
    const std::vector<PerftSuiteEntry> entries = chess960_entries();
    ASSERT_GE(entries.size(), 12u);
    for (std::size_t e = 0; e < 12; ++e) fens.emplace_back(entries[e].fen);
    for (const char* fen : {"1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1", "4k1r1/8/8/8/8/8/8/4K1R1 w Gg - 0 1",
                            "1kr5/8/8/8/8/8/8/1KR5 w Cc - 0 1", "r2k4/8/8/8/8/8/8/R2K4 w Aa - 0 1",
                            "1r1k4/8/8/8/8/8/8/1R1K3q w B - 0 1"}) {
        fens.emplace_back(fen);
    }
    const int depth = 2;
    auto board = std::make_unique<Board>();
    long positions = 0;
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        board_from_fen(*board, fen.c_str());
        ASSERT_TRUE(board->chess960);
        walk_tree(*board, depth, [&](Board& position, int plies_below) {
            if (HasFailure()) return;
            ++positions;
            check_position(position, plies_below > 0);
        });
        if (HasFailure()) break;
    }
    EXPECT_GT(positions, 1000);
}

TEST_F(CrossCheck, PlausibilityAgreesWithListsForEveryCode) {
    std::vector<PerftSuiteEntry> entries = suite_entries();
    ASSERT_GT(entries.size(), 100u);
    const std::vector<PerftSuiteEntry> chess960 = chess960_entries();
    entries.insert(entries.end(), chess960.begin(), chess960.end());
    const std::size_t stride = Sanitized ? 16 : 1;
    auto board = std::make_unique<Board>();
    for (std::size_t e = 0; e < entries.size(); e += stride) {
        SCOPED_TRACE(entries[e].fen);
        board_from_fen(*board, entries[e].fen);
        MoveList all, quiets;
        gen_moves(all, *board);
        gen_quiets(quiets, *board);
        std::bitset<65536> in_all, in_quiets;
        for (int n = 0; n < all.size; ++n) in_all.set(all.move[n]);
        for (int n = 0; n < quiets.size; ++n) in_quiets.set(quiets.move[n]);
        int wrong = 0;
        for (int m = 0; m < 65536; ++m) {
            if (move_is_plausible(m, *board) != in_all.test(static_cast<std::size_t>(m)) ||
                quiet_is_plausible(m, *board) != in_quiets.test(static_cast<std::size_t>(m))) {
                ADD_FAILURE() << "code " << m << " " << move_text(m);
                if (++wrong == 5) break;
            }
        }
        if (wrong > 0) break;
    }
}

}  // namespace
}  // namespace veskar::movegen_test
