#include "board/board.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attack.h"
#include "board/keys.h"
#include "board/pst_table.h"
#include "platform/platform.h"

namespace veskar {

namespace {

// A set-up that cannot be taken leaves the parser at once, from any depth of it, with
// its reason; board_parse_fen hands the reason to its caller, the other entries end the
// program with it.
struct SetUpRejected {
    char reason[FenReasonSize];
};

[[noreturn]] void bad_fen(int pos) {
    SetUpRejected rejected;
    std::snprintf(rejected.reason, sizeof rejected.reason, "board_from_fen(): bad FEN (pos=%d)", pos);
    throw rejected;
}

// A position no game reaches, with what is wrong with it in the user's words, e.g.
// "illegal position: no white king".
[[noreturn, gnu::format(printf, 1, 2)]] void illegal_position(const char* what, ...) {
    SetUpRejected rejected;
    const int prefix = std::snprintf(rejected.reason, sizeof rejected.reason, "illegal position: ");
    std::va_list args;
    va_start(args, what);
    std::vsnprintf(rejected.reason + prefix, sizeof rejected.reason - static_cast<std::size_t>(prefix), what, args);
    va_end(args);
    throw rejected;
}

const char* colour_adjective(int c) { return c == White ? "white" : "black"; }
const char* colour_name(int c) { return c == White ? "White" : "Black"; }

// A square's name as a FEN or a move names it ("d4"), in a buffer of three.
struct SquareName {
    char text[3];
};
SquareName square_name(int sq) {
    return {{static_cast<char>('a' + file_index(sq) - 4), static_cast<char>('1' + rank_index(sq) - 4), '\0'}};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Every man of the side not to move that gives check to the king of the side to move.
int checker_count(const Board& board) {
    const int c = board.turn;
    const int enemy = c ^ 1;
    const int k = board.piece_list[c][0];
    const int s = k - pawn_push_step[enemy];
    int count = 0;
    if (board.square[s + 1] == pawn_of_colour[enemy]) ++count;
    if (board.square[s - 1] == pawn_of_colour[enemy]) ++count;
    for (const int* p = board.piece_list[enemy] + 1; *p != 0; ++p) {
        if ((reach_mask(k - *p) & board.square[*p]) != 0 && path_is_clear(board, *p, k)) ++count;
    }
    return count;
}

// Whether a pawn of the side to move could really take on ep; only then does the
// square enter the board (and the key).
bool en_passant_possible(const Board& board, int ep) {
    const int us = board.turn;
    const int behind = ep - pawn_push_step[us];
    if (board.square[ep] != Empty) return false;
    if (board.square[behind] != pawn_of_colour[us ^ 1]) return false;
    return board.square[behind - 1] == pawn_of_colour[us] || board.square[behind + 1] == pawn_of_colour[us];
}

}  // namespace

void board_clear(Board& board) {
    for (int sq = 0; sq < 256; ++sq) board.square[sq] = Edge;
    for (int i = 0; i < 64; ++i) board.square[square_from_64[i]] = Empty;
    board.turn = -1;
    board.castle_flags = 0;
    castle_rules_standard(board);
    board.chess960 = false;
    board.ep_square = 0;
    board.halfmove_clock = 0;
}

namespace {

// Each field reader starts at fen[pos] and returns the position just past its field.

// Piece placement, rank 8 down to rank 1.
int read_placement(Board& board, const char* fen, int pos) {
    int rank = 11;
    int file = 4;
    for (;;) {
        const char c = fen[pos];
        if (c >= '1' && c <= '8') {
            const int run = c - '0';
            if (file + run > 12) bad_fen(pos);
            for (int i = 0; i < run; ++i) board.square[rank * 16 + file + i] = Empty;
            file += run;
        } else {
            const int piece = piece_from_char(c);
            if (piece == 0) bad_fen(pos);
            board.square[rank * 16 + file] = piece;
            ++file;
        }
        ++pos;
        if (file == 12) {
            if (rank == 4) return pos;
            if (fen[pos] != '/') bad_fen(pos);
            ++pos;
            --rank;
            file = 4;
        }
    }
}

int read_turn(Board& board, const char* fen, int pos) {
    if (fen[pos] == 'w') {
        board.turn = White;
    } else if (fen[pos] == 'b') {
        board.turn = Black;
    } else {
        bad_fen(pos);
    }
    return pos + 1;
}

// One right of the castling field as the king and rook it names.
struct CastleLetter {
    int index;   // the right's record, or -1 when the right is dropped
    int king;
    int rook;
};

// The right that letter c names. K Q k q name the outermost rook of their wing (the
// standard corner without chess960); a file letter (A-H White, a-h Black) names the rook
// on that file, the wing given by its side of the king (such a field is always read with
// chess960). A right without its king and rook on the back rank is dropped.
CastleLetter read_castle_letter(Board& board, char c, bool chess960) {
    const bool white = (c >= 'A' && c <= 'Z');
    const char lower = white ? static_cast<char>(c - 'A' + 'a') : c;
    const int colour = white ? White : Black;
    const int back_rank = colour == White ? 4 : 11;
    const int own_king = colour == White ? WhiteKing : BlackKing;
    const int own_rook = colour == White ? WhiteRook : BlackRook;
    CastleLetter found{-1, 0, 0};
    for (int f = 4; f < 12; ++f) {
        if (board.square[back_rank * 16 + f] == own_king) found.king = back_rank * 16 + f;
    }
    if (lower == 'k' || lower == 'q') {
        const int wing = lower == 'k' ? CastleShort : CastleLong;
        const int letter = castle_index(colour, wing);
        if (!chess960) {
            const CastleRule& rule = board.castle_rule[letter];
            if (board.square[rule.king_from] == own_king && board.square[rule.rook_from] == own_rook) {
                found = {letter, rule.king_from, rule.rook_from};
            }
        } else if (found.king != 0) {
            const int step = wing == CastleShort ? 1 : -1;
            for (int t = found.king + step; board.square[t] != Edge; t += step) {
                if (board.square[t] == own_rook) found.rook = t;
            }
            if (found.rook != 0) found.index = letter;
        }
    } else {
        found.rook = back_rank * 16 + (lower - 'a') + 4;
        if (found.king != 0 && found.rook != found.king && board.square[found.rook] == own_rook) {
            found.index = castle_index(colour, found.rook > found.king ? CastleShort : CastleLong);
        }
    }
    return found;
}

bool is_castle_letter(char c) {
    return c == 'K' || c == 'Q' || c == 'k' || c == 'q' || (c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h');
}

bool is_file_letter(char c) { return is_castle_letter(c) && c != 'K' && c != 'Q' && c != 'k' && c != 'q'; }

// Whether the castling field starting at fen[pos] names a rook by its file.
bool names_a_file(const char* fen, int pos) {
    for (; is_castle_letter(fen[pos]); ++pos) {
        if (is_file_letter(fen[pos])) return true;
    }
    return false;
}

// The castling rights: "-", or letters; K Q k q are accepted only in that order. A file
// letter anywhere in the field makes the board Chess960 before any letter is read, so
// that K Q k q beside it (before or after) name the outermost rook, as they do under
// the option.
int read_castling(Board& board, const char* fen, int pos, bool chess960) {
    castle_rules_standard(board);
    if (names_a_file(fen, pos)) chess960 = true;
    board.chess960 = chess960;
    if (fen[pos] == '-') {
        ++pos;
    } else {
        int last_letter = -1;
        CastleLetter held[CastleRuleCount] = {};
        for (; is_castle_letter(fen[pos]); ++pos) {
            const char c = fen[pos];
            const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            if (lower == 'k' || lower == 'q') {
                const int letter = castle_index(c == lower ? Black : White, lower == 'k' ? CastleShort : CastleLong);
                if (letter <= last_letter) break;
                last_letter = letter;
            }
            const CastleLetter found = read_castle_letter(board, c, chess960);
            if (found.index < 0) continue;
            board.castle_flags |= 1 << found.index;
            held[found.index] = found;
        }
        for (int i = 0; i < CastleRuleCount; ++i) {
            if ((board.castle_flags & (1 << i)) != 0) castle_rule_set(board, i, held[i].king, held[i].rook);
        }
        castle_mask_from_rules(board);
    }
    return pos;
}

// The en-passant square, kept only when a capture there is possible.
int read_en_passant(Board& board, const char* fen, int pos) {
    if (fen[pos] == '-') return pos + 1;
    if (fen[pos] < 'a' || fen[pos] > 'h') bad_fen(pos);
    const int ep_file = fen[pos] - 'a' + 4;
    ++pos;
    const char wanted_rank = board.turn == White ? '6' : '3';
    if (fen[pos] != wanted_rank) bad_fen(pos);
    const int ep = (fen[pos] - '1' + 4) * 16 + ep_file;
    if (en_passant_possible(board, ep)) board.ep_square = ep;
    return pos + 1;
}

// The halfmove clock, when present; the move number is not read.
void read_halfmove_clock(Board& board, const char* fen, int pos) {
    if (fen[pos] != ' ' || !is_digit(fen[pos + 1])) return;
    errno = 0;
    long clock = std::strtol(fen + pos + 1, nullptr, 10);
    if (errno == ERANGE || clock > HalfmoveClockLimit) clock = HalfmoveClockLimit;
    board.halfmove_clock = static_cast<int>(clock);
}

int read_separator(const char* fen, int pos) {
    if (fen[pos] != ' ') bad_fen(pos);
    return pos + 1;
}

int init_list(Board& board);

int parse_fen(Board& board, const char* fen, bool chess960) {
    board_clear(board);
    int pos = read_placement(board, fen, 0);          // 1. pieces
    pos = read_turn(board, fen, read_separator(fen, pos));   // 2. side to move
    pos = read_castling(board, fen, read_separator(fen, pos), chess960);   // 3. castling
    pos = read_en_passant(board, fen, read_separator(fen, pos));   // 4. en passant
    read_halfmove_clock(board, fen, pos);              // 5. halfmove clock
    return init_list(board);
}

// The occupancy and pawn sets of colour c.
void list_sets(Board& board, int c) {
    const int bit = colour_bit(c);
    board.occupied[c] = 0;
    board.pawns[c] = 0;
    for (int i = 0; i < 64; ++i) {
        const int piece = board.square[square_from_64[i]];
        if ((piece & bit) != 0) board.occupied[c] |= Bitboard{1} << i;
        if (piece == pawn_of_colour[c]) board.pawns[c] |= Bitboard{1} << i;
    }
}

// The pieces of colour c (pawns aside) in a1..h8 order, then stably sorted highest
// type first, so that the king lands at index 0. Returns their number.
int list_pieces(Board& board, int c) {
    const int bit = colour_bit(c);
    int count = 0;
    for (int i = 0; i < 64; ++i) {
        const int sq = square_from_64[i];
        const int piece = board.square[sq];
        if (piece == Empty) continue;
        if (!piece_code_valid(piece)) illegal_position("an unknown piece code on %s", square_name(sq).text);
        if ((piece & bit) == 0 || (piece & (WhitePawnBit | BlackPawnBit)) != 0) continue;
        if (count >= 16) illegal_position("more than 16 %s men", colour_adjective(c));
        board.list_index[sq] = count;
        board.piece_list[c][count++] = sq;
        ++board.man_count;
        ++board.kind_count[piece_to_index[piece]];
        if ((piece & KingBit) == 0) board.material[c] += piece_value[piece];
    }
    // Slots behind the terminator are zeroed too, so that a record restored by
    // unmake_move compares equal byte for byte.
    for (int i = count; i < 32; ++i) board.piece_list[c][i] = 0;
    board.piece_count[c] = count;
    int* list = board.piece_list[c];
    for (int i = 1; i < count; ++i) {
        const int sq = list[i];
        const int type = piece_to_type[board.square[sq]];
        int j = i;
        while (j > 0 && piece_to_type[board.square[list[j - 1]]] < type) {
            list[j] = list[j - 1];
            board.list_index[list[j]] = j;
            --j;
        }
        list[j] = sq;
        board.list_index[sq] = j;
    }
    return count;
}

// The pawns of colour c in a1..h8 order, with their files. Returns their number.
int list_pawns(Board& board, int c) {
    for (int& bits : board.pawn_file[c]) bits = 0;
    int pawns = 0;
    const int pawn = pawn_of_colour[c];
    for (int i = 0; i < 64; ++i) {
        const int sq = square_from_64[i];
        if (board.square[sq] != pawn) continue;
        if (pawns >= 8) illegal_position("more than 8 %s pawns", colour_adjective(c));
        if (promotion_rank[sq]) {
            illegal_position("a %s pawn on %s (pawns stand on ranks 2 to 7)", colour_adjective(c), square_name(sq).text);
        }
        board.list_index[sq] = pawns;
        board.pawn_list[c][pawns++] = sq;
        ++board.man_count;
        ++board.kind_count[piece_to_index[pawn]];
        board.pawn_file[c][file_index(sq)] |= 1 << (relative_rank_index(sq, c) - 4);
        board.material[c] += piece_value[pawn];
    }
    for (int i = pawns; i < 16; ++i) board.pawn_list[c][i] = 0;
    board.pawn_count[c] = pawns;
    return pawns;
}

void list_square_tables(Board& board) {
    board.pst_sums = 0;
    for (int c = White; c <= Black; ++c) {
        for (int i = 0; i < board.piece_count[c]; ++i) {
            const int sq = board.piece_list[c][i];
            pst_add(board, board.square[sq], sq);
        }
        for (int i = 0; i < board.pawn_count[c]; ++i) {
            const int sq = board.pawn_list[c][i];
            pst_add(board, board.square[sq], sq);
        }
    }
}

// Builds the lists, sets, counts, keys and history of a board whose squares, side to
// move, rights, en-passant square and clock are set; rejects a position no game reaches.
// Returns the passes that found the set-up odd (see FenResult::odd_passes).
int init_list(Board& board) {
    // 1. Empty lists and counts.
    int odd_passes = 0;
    for (int& i : board.list_index) i = -1;
    board.man_count = 0;
    for (int& n : board.kind_count) n = 0;

    // 2. Each side's sets, pieces and pawns; each side's pass looks at the white bishops.
    for (int c = White; c <= Black; ++c) {
        board.material[c] = 0;
        list_sets(board, c);
        const int count = list_pieces(board, c);
        const int kings = board.kind_count[piece_to_index[KingBit | colour_bit(c)]];
        if (kings == 0) illegal_position("no %s king", colour_adjective(c));
        if (kings > 1) illegal_position("%d %s kings", kings, colour_adjective(c));
        if (board.kind_count[piece_to_index[WhiteBishop]] > 9) ++odd_passes;
        const int pawns = list_pawns(board, c);
        if (count + pawns > 16) illegal_position("more than 16 %s men", colour_adjective(c));
    }

    // 3. Square-table sums.
    list_square_tables(board);

    // 4. The repetition history, as long as the clock (a clock set directly on the record
    // is bounded as a FEN clock is).
    if (board.halfmove_clock > HalfmoveClockLimit) board.halfmove_clock = HalfmoveClockLimit;
    if (board.halfmove_clock < 0) board.halfmove_clock = 0;
    board.history_size = board.halfmove_clock;
    for (int i = 0; i < board.halfmove_clock; ++i) board.history[i] = 0;

    // 5. Keys.
    board.key = compute_key(board);
    board.pawn_key = compute_pawn_key(board);
    board.material_key = compute_material_key(board);

    // 6. Legality. No game reaches a check by three men or more, and the move generators
    // know two checkers at most: with a third one unseen, a king step along its line would
    // pass for legal. Such a set-up is as impossible as a king left en prise.
    if (!board_is_legal(board)) illegal_position("the side not to move (%s) is in check", colour_name(board.turn ^ 1));
    const int checkers = checker_count(board);
    if (checkers > MaxCheckers) {
        illegal_position("the side to move (%s) is in check by %d men, a game gives %d at most", colour_name(board.turn),
                         checkers, MaxCheckers);
    }
    return odd_passes;
}

}  // namespace

FenResult board_parse_fen(Board& board, const char* fen, bool chess960) {
    FenResult result{true, 0, {}};
    try {
        result.odd_passes = parse_fen(board, fen, chess960);
    } catch (const SetUpRejected& rejected) {
        result.accepted = false;
        std::memcpy(result.reason, rejected.reason, sizeof result.reason);
    }
    return result;
}

int board_from_fen(Board& board, const char* fen, bool chess960) {
    const FenResult result = board_parse_fen(board, fen, chess960);
    if (!result.accepted) my_fatal("%s\n", result.reason);
    return result.odd_passes;
}

int board_init_list(Board& board) {
    try {
        return init_list(board);
    } catch (const SetUpRejected& rejected) {
        my_fatal("%s\n", rejected.reason);
    }
}

bool board_in_check(const Board& board) {
    return is_attacked(board, board.piece_list[board.turn][0], board.turn ^ 1);
}

bool board_is_legal(const Board& board) {
    return !is_attacked(board, board.piece_list[board.turn ^ 1][0], board.turn);
}

}  // namespace veskar
