// The FEN reader: the fields of a FEN line read into a board (the move number is not
// read), the castling field by the standard or the Chess960 rules, the en-passant square
// kept only when a capture there is possible; the lists and the legality checks are board.cpp's.
#include "board/board.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/set_up.h"
#include "platform/platform.h"

namespace veskar {

using namespace board_detail;

namespace {

[[noreturn]] void bad_fen(int pos) {
    SetUpRejected rejected;
    std::snprintf(rejected.reason, sizeof rejected.reason, "board_from_fen(): bad FEN (pos=%d)", pos);
    throw rejected;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a pawn of the side to move could really take on ep; only then does the
// square enter the board (and the key).
bool en_passant_possible(const Board& board, int ep) {
    const int us = board.turn;
    const int behind = ep - pawn_push_step[us];
    if (board.square[ep] != Empty) return false;
    if (board.square[behind] != pawn_of_colour[us ^ 1]) return false;
    return board.square[behind - 1] == pawn_of_colour[us] || board.square[behind + 1] == pawn_of_colour[us];
}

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

int parse_fen(Board& board, const char* fen, bool chess960) {
    board_clear(board);
    int pos = read_placement(board, fen, 0);          // 1. pieces
    pos = read_turn(board, fen, read_separator(fen, pos));   // 2. side to move
    pos = read_castling(board, fen, read_separator(fen, pos), chess960);   // 3. castling
    pos = read_en_passant(board, fen, read_separator(fen, pos));   // 4. en passant
    read_halfmove_clock(board, fen, pos);              // 5. halfmove clock
    return init_list(board);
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

}  // namespace veskar
