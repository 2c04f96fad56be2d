/*
 * Converts packed move codes to coordinate text and back, and edits the lists that hold moves with
 * their sort values. Text is read against the board before the move, because the man on the
 * from-square, ep_square and the castling rules decide the kind bits. In a list, move and value
 * are parallel arrays whose entries shift together; movelist_value_by_code writes values that
 * movelist_sort can then order by, highest first.
 */
#include "board/move.h"

#include <cstring>

#include "board/board.h"

namespace veskar {

namespace {

// Both tables are indexed by move_promotion_index, so their order must stay the same.
constexpr int PromotionPieces[4] = {KnightBit, BishopBit, RookBit, BishopBit | RookBit};
constexpr char PromotionLetters[4] = {'n', 'b', 'r', 'q'};

bool is_file_char(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank_char(char c) { return c >= '1' && c <= '8'; }
// Ranks and files run from 4 to 11 on the 16-wide board, hence '1' - 4 = 45 and 'a' - 4 = 93. For
// "e2": (50 - 45) * 16 + (101 - 93) = 88.
int square_from_text(char file, char rank) { return (rank - 45) * 16 + (file - 93); }

}  // namespace

// The code carries no colour: a promotion landing on the eighth rank is White's, otherwise
// Black's.
int move_promote(int m) {
    const int colour = rank_index(move_to(m)) == EighthRank ? WhiteBit : BlackBit;
    return PromotionPieces[move_promotion_index(m)] | colour;
}

bool move_is_underpromotion(int m) {
    return move_kind(m) == KindPromotion && move_promotion_code(m) != PromoteQueen;
}

// A Chess960 castling may end on its own rook's (or king's) square: it takes nothing.
bool move_is_capture(int m, const Board& board) {
    const int kind = move_kind(m);
    return kind == KindEnPassant || (kind != KindCastle && board.square[move_to(m)] != Empty);
}

// Unlike move_is_capture, this also accepts a promotion that takes nothing.
bool move_is_noisy(int m, const Board& board) {
    return move_is_promotion_or_en_passant(m) || (move_kind(m) != KindCastle && board.square[move_to(m)] != Empty);
}

// Ask before the move is made: the victim is read from the to-square. En passant finds that square
// empty, so the enemy pawn's code is derived from the moving pawn by flipping the low four bits.
int move_captured(int m, const Board& board) {
    if (move_kind(m) == KindEnPassant) return board.square[move_from(m)] ^ 15;
    if (move_kind(m) == KindCastle) return Empty;
    return board.square[move_to(m)];
}

bool move_to_string(int m, char* text, int size) {
    // Four square characters, a promotion letter and the terminator need six bytes.
    if (size < 6) return false;
    if (m == NullMoveCode) {
        text[0] = 'n';
        text[1] = 'u';
        text[2] = 'l';
        text[3] = 'l';
        text[4] = 0;
        return true;
    }
    const int from = move_from(m);
    const int to = move_to(m);
    text[0] = static_cast<char>(file_index(from) + 93);
    text[1] = static_cast<char>(rank_index(from) + 45);
    text[2] = static_cast<char>(file_index(to) + 93);
    text[3] = static_cast<char>(rank_index(to) + 45);
    int n = 4;
    if (move_kind(m) == KindPromotion) text[n++] = PromotionLetters[move_promotion_index(m)];
    text[n] = 0;
    return true;
}

// On a Chess960 board castling is written as the king taking its own rook.
bool move_to_string(int m, char* text, int size, const Board& board) {
    if (!move_to_string(m, text, size)) return false;
    if (!board.chess960 || move_kind(m) != KindCastle) return true;
    const CastleRule* rule = castle_rule_by_king_to(board, move_to(m));
    if (rule == nullptr) return true;
    text[2] = static_cast<char>(file_index(rule->rook_from) + 93);
    text[3] = static_cast<char>(rank_index(rule->rook_from) + 45);
    return true;
}

// The move is not tested for legality; NoMove reports malformed text.
Move move_from_string(const char* text, const Board& board) {
    // Each test stops at the first mismatch, so a short text is never read past its end.
    if (!is_file_char(text[0]) || !is_rank_char(text[1]) || !is_file_char(text[2]) || !is_rank_char(text[3])) {
        return NoMove;
    }
    const int from = square_from_text(text[0], text[1]);
    const int to = square_from_text(text[2], text[3]);
    int m = move_make(from, to);
    switch (text[4]) {
        case 0: break;
        case 'n': m |= PromoteKnight; break;
        case 'b': m |= PromoteBishop; break;
        case 'r': m |= PromoteRook; break;
        case 'q': m |= PromoteQueen; break;
        default: return NoMove;
    }
    const int piece = board.square[from];
    // Without an en-passant square ep_square is 0, which cannot match, since the lowest square
    // text can name is 4 * 16 + 4 = 68.
    if ((piece & (WhitePawnBit | BlackPawnBit)) != 0 && to == board.ep_square) {
        m |= KindEnPassant;
    } else if ((piece & KingBit) != 0 && board.chess960) {
        if (const CastleRule* rule = castle_rule_by_rook_text(board, from, to)) {
            // The text names the rook's square, but the code stores the king's destination, so the
            // move is rebuilt from the rule. If no rule matches, it stays an ordinary king move.
            m = move_make(rule->king_from, rule->king_to) | KindCastle;
        }
    } else if ((piece & KingBit) != 0 && castle_text_is_castling(board, from, to)) {
        m |= KindCastle;
    }
    return static_cast<Move>(m);
}

// Needs a size of at least 1. Writing stops before a word that does not fit whole, so the text
// stays terminated: with size 10, "e2e4 e7e5" just fits, as 4 + 1 + 4 + 1 = 10.
void line_write(const Move* line, char* text, int size, const Board* board, LineEnd end) {
    int length = 0;
    text[0] = '\0';
    for (int i = 0; line[i] != NoMove && !(end == LineEnd::AtNullMove && line[i] == NullMoveCode); ++i) {
        char word[MoveTextSize];
        const bool written = board != nullptr ? move_to_string(line[i], word, MoveTextSize, *board)
                                              : move_to_string(line[i], word, MoveTextSize);
        if (!written) word[0] = '\0';
        const int word_length = static_cast<int>(std::strlen(word));
        const int separator = length > 0 ? 1 : 0;
        if (length + separator + word_length + 1 > size) break;
        if (separator) text[length++] = ' ';
        std::memcpy(text + length, word, static_cast<std::size_t>(word_length) + 1);
        length += word_length;
    }
}

bool line_to_string(const Move* line, char* text, int size) {
    if (size < 512) return false;
    line_write(line, text, size, nullptr, LineEnd::AtNoMove);
    return true;
}

void movelist_remove(MoveList& list, int pos) {
    for (int i = pos + 1; i < list.size; ++i) {
        list.move[i - 1] = list.move[i];
        list.value[i - 1] = list.value[i];
    }
    --list.size;
}

bool movelist_contains(const MoveList& list, int m) {
    for (int i = 0; i < list.size; ++i) {
        if (list.move[i] == m) return true;
    }
    return false;
}

// Compacts in place and keeps the order of the survivors; kept never passes i, so no unread entry
// is overwritten.
void movelist_filter(MoveList& list, Board& board, bool (*test)(int, Board&), bool wanted) {
    int kept = 0;
    for (int i = 0; i < list.size; ++i) {
        if (test(list.move[i], board) == wanted) {
            list.move[kept] = list.move[i];
            list.value[kept] = list.value[i];
            ++kept;
        }
    }
    list.size = kept;
}

void movelist_copy(MoveList& destination, const MoveList& source) {
    destination.size = source.size;
    for (int i = 0; i < source.size; ++i) {
        destination.move[i] = source.move[i];
        destination.value[i] = source.value[i];
    }
}

// Insertion sort from the back, descending and stable: 3, 9, 5 first keeps 9 before 5, then
// carries 3 past both. The sentinel after the last entry ends the inner loop without a bounds
// test, as no 16-bit value is below it; the value array therefore needs one spare slot, even for
// an empty list.
void movelist_sort(MoveList& list) {
    list.value[list.size] = -32768;
    for (int i = list.size - 2; i >= 0; --i) {
        const Move m = list.move[i];
        const std::int16_t v = list.value[i];
        int j = i;
        while (list.value[j + 1] > v) {
            list.move[j] = list.move[j + 1];
            list.value[j] = list.value[j + 1];
            ++j;
        }
        list.move[j] = m;
        list.value[j] = v;
    }
}

void movelist_value_by_code(MoveList& list) {
    for (int i = 0; i < list.size; ++i) {
        const int m = list.move[i];
        // Negated so that the descending sort yields ascending codes. The shift frees two low bits
        // for the promotion index: from-to 10 with index 1 gives 41, stored as -41.
        list.value[i] = static_cast<std::int16_t>(-((move_from_to(m) << 2) | move_promotion_index(m)));
    }
}

void add_promotions(MoveList& list, int from_to) {
    movelist_append(list, from_to | PromoteQueen);
    movelist_append(list, from_to | PromoteKnight);
    movelist_append(list, from_to | PromoteRook);
    movelist_append(list, from_to | PromoteBishop);
}

}  // namespace veskar
