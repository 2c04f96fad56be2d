#include "board/make_move.h"

#include "board/keys.h"
#include "board/pst_table.h"

namespace veskar {

namespace {

// Looks only at the white bit, so Empty would come out as Black; pass the code of a real man.
inline int colour_of(int piece) { return (piece & WhiteBit) ? White : Black; }
inline bool is_pawn(int piece) { return (piece & PawnBits) != 0; }
// One bit per rank as the side's own pawns see it. A white pawn on e2 has rank index 5 and gives 1
// << 1; a black pawn on e7 has 10 ^ 15 = 5 and gives the same bit.
inline int pawn_file_bit(int sq, int colour) { return 1 << (relative_rank_index(sq, colour) - 4); }

// Removal shifts the later entries down so that the order of the others is kept
// (and a re-insertion at the saved position restores the list exactly).
// The count is read once: the index stores could otherwise be taken for changes of it.
inline void list_remove(Board& board, int* list, int& count, int pos) {
    const int n = count;
    for (int i = pos + 1; i < n; ++i) {
        const int sq = list[i];
        list[i - 1] = sq;
        board.list_index[sq] = i - 1;
    }
    count = n - 1;
    list[n - 1] = 0;
}

inline void list_insert(Board& board, int* list, int& count, int pos, int sq) {
    const int n = count;
    for (int i = n; i > pos; --i) {
        const int moved = list[i - 1];
        list[i] = moved;
        board.list_index[moved] = i;
    }
    list[pos] = sq;
    board.list_index[sq] = pos;
    count = n + 1;
    list[n + 1] = 0;
}

// Full: every derived field is kept exact. Without it (perft) only what the move
// generators and the attack tests read is: the mailbox, the occupancy sets, the lists,
// the side to move, the castling rights and the en-passant square.
constexpr bool FullBoard = true;    // Full: the board of the search and the evaluation
constexpr bool BareBoard = false;   // Full: the board of the generators alone (perft)

// The update switch of castle_men and shift_man: a make passes Full (the full board moves
// the piece-square sums and the keys with the men, the bare board keeps neither); an
// unmake leaves them, since the undo record restores them by copy.
constexpr bool SumsAndKeysRestored = false;

// Takes a man off the board with every incremental update; used for captures and
// for the pawn that promotes.
template <bool Full>
inline void remove_man(Board& board, int sq, int piece) {
    const int c = colour_of(piece);
    const int index = piece_to_index[piece];
    const int pos = board.list_index[sq];
    board.square[sq] = Empty;
    board.occupied[c] ^= square_bit[sq];
    board.list_index[sq] = -1;
    if (is_pawn(piece)) {
        board.pawns[c] ^= square_bit[sq];
        list_remove(board, board.pawn_list[c], board.pawn_count[c], pos);
        if constexpr (Full) {
            board.pawn_file[c][file_index(sq)] ^= pawn_file_bit(sq, c);
            board.pawn_key ^= piece_square_key(piece, sq);
        }
    } else {
        list_remove(board, board.piece_list[c], board.piece_count[c], pos);
    }
    if constexpr (!Full) return;
    --board.man_count;
    --board.kind_count[index];
    board.material[c] -= piece_value[piece];
    pst_sub(board, piece, sq);
    board.key ^= piece_square_key(piece, sq);
    board.material_key ^= key_table[index * 16 + board.kind_count[index]];
}

// Puts a man back at its saved list position; keys and sums are restored by copy.
template <bool Full>
inline void restore_man(Board& board, int sq, int piece, int pos) {
    const int c = colour_of(piece);
    board.square[sq] = piece;
    board.occupied[c] |= square_bit[sq];
    if (is_pawn(piece)) {
        board.pawns[c] |= square_bit[sq];
        list_insert(board, board.pawn_list[c], board.pawn_count[c], pos, sq);
        if constexpr (Full) board.pawn_file[c][file_index(sq)] |= pawn_file_bit(sq, c);
    } else {
        list_insert(board, board.piece_list[c], board.piece_count[c], pos, sq);
    }
    if constexpr (!Full) return;
    ++board.man_count;
    ++board.kind_count[piece_to_index[piece]];
    board.material[c] += piece_value[piece];
}

// A game longer than the history keeps only its most recent keys; nothing older than
// the fifty-move window (plus the deepest search line) is ever compared.
[[gnu::noinline, gnu::cold]] void history_compact(Board& board) {
    const int drop = board.history_size - HistoryKeep;
    // Copies towards the front in rising order, so where the two ranges overlap an entry is read
    // before it is overwritten.
    for (int i = 0; i < HistoryKeep; ++i) board.history[i] = board.history[i + drop];
    board.history_size = HistoryKeep;
}

// Must run before board.key changes: the history holds the keys of the positions before the
// current one, and unmaking drops one entry per move.
inline void push_key(Board& board) {
    if (board.history_size >= HistoryCapacity) [[unlikely]] history_compact(board);
    board.history[board.history_size++] = board.key;
}

// Castling lifts the king and the rook before either lands: in Chess960 the king may
// land on the rook's square, the rook on the king's, or either stay where it stands.
// Unmaking calls it with the squares swapped and without the updates (restored by copy).
inline void castle_men(Board& board, int king_from, int king_to, int rook_from, int rook_to, bool update) {
    // All four values are read before any square is written, since one man's target may be the
    // other's origin. With the king on f1 and the rook on g1, castling to g1 and f1 swaps them.
    const int king = board.square[king_from];
    const int rook = board.square[rook_from];
    const int c = colour_of(king);
    const int king_pos = board.list_index[king_from];
    const int rook_pos = board.list_index[rook_from];
    board.square[king_from] = Empty;
    board.square[rook_from] = Empty;
    board.list_index[king_from] = -1;
    board.list_index[rook_from] = -1;
    board.square[king_to] = king;
    board.square[rook_to] = rook;
    board.list_index[king_to] = king_pos;
    board.list_index[rook_to] = rook_pos;
    board.piece_list[c][king_pos] = king_to;
    board.piece_list[c][rook_pos] = rook_to;
    board.occupied[c] = (board.occupied[c] & ~(square_bit[king_from] | square_bit[rook_from])) |
                        square_bit[king_to] | square_bit[rook_to];
    if (update) {
        pst_sub(board, king, king_from);
        pst_sub(board, rook, rook_from);
        pst_add(board, king, king_to);
        pst_add(board, rook, rook_to);
        // For a man that stays where it is the two entries are equal and cancel, so that case
        // needs no test.
        board.key ^= piece_square_key(king, king_from) ^ piece_square_key(king, king_to) ^
                     piece_square_key(rook, rook_from) ^ piece_square_key(rook, rook_to);
    }
}

// move_man; the pawn files only when Full.
template <bool Full>
inline void shift_man(Board& board, int from, int to, int piece, bool update) {
    const int c = colour_of(piece);
    const int pos = board.list_index[from];
    board.square[from] = Empty;
    board.list_index[from] = -1;
    board.square[to] = piece;
    board.occupied[c] ^= square_bit[from] | square_bit[to];
    board.list_index[to] = pos;
    if (is_pawn(piece)) {
        board.pawns[c] ^= square_bit[from] | square_bit[to];
        board.pawn_list[c][pos] = to;
        if constexpr (Full) {
            board.pawn_file[c][file_index(from)] ^= pawn_file_bit(from, c);
            board.pawn_file[c][file_index(to)] |= pawn_file_bit(to, c);
        }
        if (update) board.pawn_key ^= piece_square_key(piece, from) ^ piece_square_key(piece, to);
    } else {
        board.piece_list[c][pos] = to;
    }
    if (update) {
        pst_sub(board, piece, from);
        pst_add(board, piece, to);
        board.key ^= piece_square_key(piece, from) ^ piece_square_key(piece, to);
    }
}

// The pawn leaves the board and the new piece enters the list after the men of higher
// codes. Kept out of play: the common moves then have the registers to themselves.
template <bool Full>
[[gnu::noinline]] void promote(Board& board, int m, UndoRecord& undo, int from, int to, int piece) {
    const int c = colour_of(piece);
    undo.pawn_index = board.list_index[from];
    remove_man<Full>(board, from, piece);
    if constexpr (Full) ++board.man_count;   // the man stays on the board as the new piece

    const int promoted = move_promote(m);
    int* list = board.piece_list[c];
    int pos = board.piece_count[c];
    while (pos > 0 && board.square[list[pos - 1]] < promoted) --pos;
    list_insert(board, list, board.piece_count[c], pos, to);
    board.square[to] = promoted;
    board.occupied[c] |= square_bit[to];
    if constexpr (!Full) return;
    const int index = piece_to_index[promoted];
    board.material_key ^= key_table[index * 16 + board.kind_count[index]];
    ++board.kind_count[index];
    board.material[c] += piece_value[promoted];
    pst_add(board, promoted, to);
    board.key ^= piece_square_key(promoted, to);
}

// Both forms are compiled whole into their public functions, as one function each.
// The move in seven steps.
template <bool Full>
[[gnu::always_inline]] inline void play(Board& board, int m, UndoRecord& undo) {
    // 1. What unmake needs back.
    undo.capture = false;
    undo.turn = board.turn;
    undo.castle_flags = board.castle_flags;
    undo.ep_square = board.ep_square;
    if constexpr (Full) {
        undo.halfmove_clock = board.halfmove_clock;
        undo.pst_sums = board.pst_sums;
        undo.key = board.key;
        undo.pawn_key = board.pawn_key;
        undo.material_key = board.material_key;
    }

    const int from = move_from(m);
    const int to = move_to(m);
    const int piece = board.square[from];

    // 2. The repetition history and the side to move.
    if constexpr (Full) push_key(board);
    board.turn ^= 1;

    // 3. The castling rights the move leaves.

    const int flags = board.castle_flags & board.castle_mask[move_to_64(m)] & board.castle_mask[move_from_64(m)];
    if constexpr (Full) board.key ^= key_table[SideKeyEntry] ^ castle_keys[board.castle_flags ^ flags];
    board.castle_flags = flags;

    // 4. The en-passant square and the halfmove clock.
    if (board.ep_square != 0) {
        if constexpr (Full) board.key ^= en_passant_key(board.ep_square);
        board.ep_square = 0;
    }

    if (is_pawn(piece)) {
        // A double step records its en-passant square only when an enemy pawn beside
        // the to-square could take.
        if (to - from == 32 || from - to == 32) {
            const int enemy_pawn = pawn_of_colour[board.turn];
            if (board.square[to - 1] == enemy_pawn || board.square[to + 1] == enemy_pawn) {
                board.ep_square = (from + to) / 2;
                if constexpr (Full) board.key ^= en_passant_key(board.ep_square);
            }
        }
        if constexpr (Full) board.halfmove_clock = 0;
    } else if constexpr (Full) {
        board.halfmove_clock += board.halfmove_clock < HalfmoveClockLimit ? 1 : 0;
    }

    // 5. Castling moves king and rook and takes nothing.
    const int kind = move_kind(m);
    if (kind == KindCastle) [[unlikely]] {
        if (const CastleRule* rule = castle_rule_by_king_to(board, to)) {
            castle_men(board, from, to, rule->rook_from, rule->rook_to, Full);
        }
        return;
    }
    // 6. The man taken, on the to-square or, en passant, beside it.
    const int cs = kind == KindEnPassant ? to ^ 16 : to;
    const int captured = board.square[cs];
    if (captured != Empty) {
        undo.capture = true;
        undo.capture_square = cs;
        undo.captured = captured;
        undo.captured_index = board.list_index[cs];
        remove_man<Full>(board, cs, captured);
        if constexpr (Full) board.halfmove_clock = 0;
    }

    // 7. The man moved, or the pawn promoted.
    if (kind == KindPromotion) [[unlikely]] {
        promote<Full>(board, m, undo, from, to, piece);
        return;
    }

    shift_man<Full>(board, from, to, piece, Full);
}

// The new piece leaves the list and the pawn comes back; out of take_back as promote is
// out of play.
template <bool Full>
[[gnu::noinline]] void unpromote(Board& board, const UndoRecord& undo, int from, int to) {
    const int promoted = board.square[to];
    const int c = colour_of(promoted);
    list_remove(board, board.piece_list[c], board.piece_count[c], board.list_index[to]);
    board.square[to] = Empty;
    board.occupied[c] ^= square_bit[to];
    board.list_index[to] = -1;
    if constexpr (Full) {
        --board.kind_count[piece_to_index[promoted]];
        board.material[c] -= piece_value[promoted];
    }
    const int pawn = pawn_of_colour[undo.turn];
    restore_man<Full>(board, from, pawn, undo.pawn_index);
    if constexpr (Full) --board.man_count;   // the piece it became is gone: the count is unchanged
}

template <bool Full>
[[gnu::always_inline]] inline void take_back(Board& board, int m, const UndoRecord& undo) {
    const int from = move_from(m);
    const int to = move_to(m);
    const int kind = move_kind(m);

    if (kind == KindCastle) [[unlikely]] {
        if (const CastleRule* rule = castle_rule_by_king_to(board, to)) {
            castle_men(board, to, from, rule->rook_to, rule->rook_from, SumsAndKeysRestored);
        }
    } else if (kind == KindPromotion) [[unlikely]] {
        unpromote<Full>(board, undo, from, to);
    } else {
        shift_man<Full>(board, to, from, board.square[to], SumsAndKeysRestored);
    }

    if (undo.capture) restore_man<Full>(board, undo.capture_square, undo.captured, undo.captured_index);

    board.castle_flags = undo.castle_flags;
    board.ep_square = undo.ep_square;
    board.turn = undo.turn;
    if constexpr (!Full) return;
    board.halfmove_clock = undo.halfmove_clock;
    board.pst_sums = undo.pst_sums;
    board.key = undo.key;
    board.pawn_key = undo.pawn_key;
    board.material_key = undo.material_key;
    --board.history_size;
}

}  // namespace

// Kept on purpose, though nothing calls it: one man moved with or without its sums and keys.
void move_man(Board& board, int from, int to, int piece, bool update) {
    shift_man<FullBoard>(board, from, to, piece, update);
}

void make_move(Board& board, int m, UndoRecord& undo) { play<FullBoard>(board, m, undo); }
void unmake_move(Board& board, int m, const UndoRecord& undo) { take_back<FullBoard>(board, m, undo); }
void make_move_bare(Board& board, int m, UndoRecord& undo) { play<BareBoard>(board, m, undo); }
void unmake_move_bare(Board& board, int m, const UndoRecord& undo) { take_back<BareBoard>(board, m, undo); }

// Passes the turn without moving a man. Only the four fields that change are saved, so the record
// does not serve unmake_move.
void make_null_move(Board& board, UndoRecord& undo) {
    undo.turn = board.turn;
    undo.ep_square = board.ep_square;
    undo.halfmove_clock = board.halfmove_clock;
    undo.key = board.key;

    push_key(board);
    board.turn ^= 1;
    board.key ^= key_table[SideKeyEntry];
    if (board.ep_square != 0) {
        board.key ^= en_passant_key(board.ep_square);
        board.ep_square = 0;
    }
    board.halfmove_clock = 0;
}

void unmake_null_move(Board& board, const UndoRecord& undo) {
    board.turn = undo.turn;
    board.ep_square = undo.ep_square;
    board.halfmove_clock = undo.halfmove_clock;
    board.key = undo.key;
    --board.history_size;
}

}  // namespace veskar
