// Static exchange evaluation: the material outcome of a move on its destination when
// both sides keep recapturing there with their cheapest man, each free to stop. The
// board is never changed. The men that reach the destination are found from the
// occupancy sets: only the first man along each of its lines, the men on its knight
// squares and the pawns beside it are tested. Recaptures pop two attacker lists kept sorted by piece code
// (cheapest last); the slider uncovered behind each capturer, the first man behind it
// on the occupancy sets, joins its colour's list.
//
// Among men of one code the list decides who takes first, and that decides which
// slider is uncovered when: the man that joined last goes first. Men that reach the
// square at the start join in the order of their side's piece list (its pawns: the one
// towards the h-file first), after the sliders the move itself uncovers (behind the
// mover, behind a pawn taken en passant).
#include <algorithm>

#include "movegen/movegen.h"

#include "movegen/gen_inline.h"

namespace veskar {

namespace {

using namespace movegen_detail;

constexpr int KingValue = 10000;
constexpr int PawnValue = 100;
constexpr int QueenValue = 1000;

// A colour has at most 16 men, and a man joins a list at most once; the spare room
// only guards against a list of a position no game can reach.
constexpr int ListCapacity = 32;

struct Attackers {
    int count;
    int square[ListCapacity];
    int piece[ListCapacity];
};

struct Exchange {
    explicit Exchange(const Board& b) : board(b), occupied(b.occupied[White] | b.occupied[Black]) {
        list[White].count = 0;
        list[Black].count = 0;
    }
    const Board& board;
    const Bitboard occupied;
    Attackers list[2];
};

inline int colour_of(int piece) { return (piece & WhiteBit) != 0 ? White : Black; }

inline void place(Attackers& attackers, int pos, int sq, int piece) {
    attackers.square[pos] = sq;
    attackers.piece[pos] = piece;
    ++attackers.count;
}

inline void shift_up(Attackers& attackers, int pos) {
    attackers.square[pos] = attackers.square[pos - 1];
    attackers.piece[pos] = attackers.piece[pos - 1];
}

// A man uncovered during the exchange: among equal codes it stands last and is used
// first.
void insert_latest(Attackers& attackers, int sq, int piece) {
    int pos = attackers.count;
    while (pos > 0 && attackers.piece[pos - 1] < piece) {
        shift_up(attackers, pos);
        --pos;
    }
    place(attackers, pos, sq, piece);
}

// A man uncovered by the move itself, listed after the men that reach the square:
// among equal codes it stands first and is used last.
void insert_earliest(Attackers& attackers, int sq, int piece) {
    int pos = attackers.count;
    while (pos > 0 && attackers.piece[pos - 1] <= piece) {
        shift_up(attackers, pos);
        --pos;
    }
    place(attackers, pos, sq, piece);
}

// A man that reaches the square at the start: among equal codes, in the order of the
// piece list.
void insert_by_list(const Board& board, Attackers& attackers, int sq, int piece) {
    const int index = board.list_index[sq];
    int pos = attackers.count;
    while (pos > 0 && (attackers.piece[pos - 1] < piece ||
                       (attackers.piece[pos - 1] == piece && board.list_index[attackers.square[pos - 1]] > index))) {
        shift_up(attackers, pos);
        --pos;
    }
    place(attackers, pos, sq, piece);
}

// The first man behind used (seen from target) on the board as it stands, when it
// slides along that line; 0 for none.
inline int man_behind(const Exchange& ex, int target, int used) {
    const int step = line_step(target - used);
    if (step == 0) return 0;
    const int dir = step_direction(-step);
    const Bitboard hits = ray_table[square_to_64[used]][dir] & ex.occupied;
    if (hits == 0) return 0;
    const int behind = square_from_64[dir >= 4 ? lowest_bit(hits) : highest_bit(hits)];
    return (ex.board.square[behind] & step_kind_mask(step)) != 0 ? behind : 0;
}

void add_x_ray(Exchange& ex, int target, int used) {
    const int behind = man_behind(ex, target, used);
    if (behind == 0) return;
    const int piece = ex.board.square[behind];
    insert_latest(ex.list[colour_of(piece)], behind, piece);
}

// The squares from which a man may reach target64 on this occupancy: the first man's
// square along each of the eight lines (or a square of no man), and the knight squares.
inline Bitboard in_sight(int target64, Bitboard occupied) {
    Bitboard seen = knight_reach[target64];
    for (int dir = 0; dir < LineDirections / 2; ++dir) seen |= Bitboard{1} << first_or_stop(target64, dir, occupied);
    for (int dir = LineDirections / 2; dir < LineDirections; ++dir) {
        const Bitboard hits = ray_table[target64][dir] & occupied;
        seen |= hits & (0 - hits);
    }
    return seen & ~(Bitboard{1} << target64);
}

// The men of colour that reach target on the board as it stands: among men (its
// pawns aside) in sight of target, those with the step, then the pawns beside it; the
// mover on from stays out.
void add_attackers(Exchange& ex, int colour, int target, int from, Bitboard men) {
    const Board& board = ex.board;
    Attackers& attackers = ex.list[colour];
    for (; men != 0; men &= men - 1) {
        const int i = lowest_bit(men);
        const int sq = square_from_64[i];
        const int piece = board.square[sq];
        if ((reach_mask(target - sq) & piece) != 0) {
            insert_by_list(board, attackers, sq, piece);
        }
    }
    const int base = target - pawn_push_step[colour];
    const int own_pawn = pawn_of_colour[colour];
    if (board.square[base + 1] == own_pawn && base + 1 != from) insert_latest(attackers, base + 1, own_pawn);
    if (board.square[base - 1] == own_pawn && base - 1 != from) insert_latest(attackers, base - 1, own_pawn);
}

// side takes first; value: what the man now standing on target is worth to it.
int exchange(Exchange& ex, int side, int target, int value) {
    int offered[2 * ListCapacity + 1];
    int depth = 0;
    int result = 0;
    for (;;) {
        Attackers& attackers = ex.list[side];
        if (attackers.count == 0) break;
        --attackers.count;
        if (value == KingValue) {
            result = KingValue;
            break;
        }
        const int used = attackers.square[attackers.count];
        int taker_value = piece_value[attackers.piece[attackers.count]];
        add_x_ray(ex, target, used);
        if (taker_value == PawnValue && promotion_rank[target] != 0) {
            taker_value = QueenValue;
            value += QueenValue - PawnValue;
        }
        offered[depth++] = value;
        value = taker_value;
        side ^= 1;
    }
    // Each side takes only when what it wins beats what it then loses.
    while (depth > 0) result = std::max(0, offered[--depth] - result);
    return result;
}

// What the first step of both counts finds, and what it starts from.
struct ExchangeStart {
    int from;
    int to;
    int colour;        // the mover's
    int opponent;
    int gain;          // what the move itself takes, a promotion's gain included
    int arriving;      // the worth of the man that lands on to
    Bitboard men;      // the men in sight of to, the pawns and the mover aside
    int behind_mover;  // the slider the move uncovers behind the mover, or 0
    int behind_taken;  // the one behind a pawn taken en passant, or 0
};

// The sliders of side's colour that the move uncovers join its list: listed after the
// men that reach the square, they are used last among equal codes.
inline void join_uncovered(Exchange& ex, const ExchangeStart& start, int side) {
    const int side_bit = colour_bit(side);
    const int* square = ex.board.square;
    if ((square[start.behind_taken] & side_bit) != 0) {
        insert_earliest(ex.list[side], start.behind_taken, square[start.behind_taken]);
    }
    if ((square[start.behind_mover] & side_bit) != 0) {
        insert_earliest(ex.list[side], start.behind_mover, square[start.behind_mover]);
    }
}

// 1. The first step of both counts: the move's gain, the opponent's takers (with the
// sliders of its colour behind the mover and, en passant, behind the pawn taken).
// Returns whether the opponent has any; without one the move cannot lose.
inline bool opponent_takers(Exchange& ex, int m, ExchangeStart& start) {
    const Board& board = ex.board;
    start.from = move_from(m);
    start.to = move_to(m);
    const int piece = board.square[start.from];
    const int kind = move_kind(m);
    start.colour = colour_of(piece);
    start.opponent = start.colour ^ 1;
    start.arriving = kind == KindPromotion ? piece_value[move_promote(m)] : piece_value[piece];
    start.gain = piece_value[board.square[start.to]];
    if (kind == KindPromotion) start.gain += start.arriving - PawnValue;
    if (kind == KindEnPassant) start.gain += PawnValue;

    start.men = in_sight(square_to_64[start.to], ex.occupied) & ex.occupied &
                ~(board.pawns[White] | board.pawns[Black] | square_bit[start.from]);
    add_attackers(ex, start.opponent, start.to, start.from, start.men & board.occupied[start.opponent]);
    start.behind_mover = man_behind(ex, start.to, start.from);
    start.behind_taken = kind == KindEnPassant ? man_behind(ex, start.to, start.to ^ 16) : 0;
    const int opponent_bit = colour_bit(start.opponent);
    if (ex.list[start.opponent].count == 0 && (board.square[start.behind_mover] & opponent_bit) == 0 &&
        (board.square[start.behind_taken] & opponent_bit) == 0) {
        return false;
    }
    join_uncovered(ex, start, start.opponent);
    return true;
}

// The mover's men that reach the square, then the sliders of its colour the move
// uncovers.
inline void join_mover_side(Exchange& ex, const ExchangeStart& start) {
    add_attackers(ex, start.colour, start.to, start.from, start.men & ex.board.occupied[start.colour]);
    join_uncovered(ex, start, start.colour);
}

}  // namespace

int exchange_value(int m, const Board& board) {
    Exchange ex(board);
    ExchangeStart start;
    if (!opponent_takers(ex, m, start)) return start.gain;
    join_mover_side(ex, start);
    return start.gain - exchange(ex, start.opponent, start.to, start.arriving);
}

namespace {

// The exchange asked only whether it ends below zero for the mover: whether the
// opponent's count, R, exceeds gain. Level by level (the opponent takes at even levels)
// the question turns into one of the next level's count: R > bound holds exactly when
// the next count is below offered - bound, and R < bound exactly when it is above
// offered - bound (a count is max(0, offered - the next count), with bound >= 0 and
// bound > 0 respectively). A count is never below zero and never above the value of the
// man standing on the square, a pawn's promotion aside, so many questions are answered
// before the lists run out; the mover's list is gathered only when its turn comes. The
// lists change in the same order as in the full count (each colour's men join, then the
// sliders the move uncovers, then each taker's x-ray before the next man is taken), so
// every answer is the full count's.
bool exchange_exceeds(Exchange& ex, const ExchangeStart& start) {
    // 2. Level by level until the question is answered: the bounds first, then the
    // mover's men when its side first takes back, the last taker's x-ray, the next taker.
    const int to = start.to;
    const int promotion_extra = promotion_rank[to] != 0 ? QueenValue - PawnValue : 0;
    int side = start.opponent;
    int value = start.arriving;
    int bound = start.gain;
    bool asks_above = true;   // the question: the count above bound (or below it)
    int last_taker = 0;       // whose x-ray has yet to join
    bool mover_side_joined = false;
    for (;;) {
        const int count_ceiling = value + promotion_extra;
        if (asks_above) {
            if (bound < 0) return true;
            if (count_ceiling <= bound) return false;
        } else {
            if (bound <= 0) return false;
            if (count_ceiling < bound) return true;
        }
        if (side == start.colour && !mover_side_joined) {
            mover_side_joined = true;
            join_mover_side(ex, start);
        }
        if (last_taker != 0) add_x_ray(ex, to, last_taker);
        Attackers& attackers = ex.list[side];
        if (attackers.count == 0) return asks_above ? 0 > bound : 0 < bound;
        --attackers.count;
        if (value == KingValue) return asks_above ? KingValue > bound : KingValue < bound;
        last_taker = attackers.square[attackers.count];
        int taker_value = piece_value[attackers.piece[attackers.count]];
        if (taker_value == PawnValue && promotion_extra != 0) {
            taker_value = QueenValue;
            value += promotion_extra;
        }
        bound = value - bound;
        asks_above = !asks_above;
        value = taker_value;
        side ^= 1;
    }
}

}  // namespace

// The guarding pawn takes first (pawns are every side's cheapest men) and loses at most
// itself: the exchange is worth at most gain - arriving + PawnValue to the mover. A pawn
// that would promote by taking is left to the full count.
bool exchange_loses(int m, const Board& board) {
    const int from = move_from(m);
    const int to = move_to(m);
    const int piece = board.square[from];
    if (move_kind(m) == KindNormal && promotion_rank[to] == 0 &&
        piece_value[board.square[to]] < piece_value[piece] - PawnValue) {
        const int colour = colour_of(piece);
        const int guard = to + pawn_push_step[colour];
        const int enemy_pawn = pawn_of_colour[colour ^ 1];
        if (board.square[guard + 1] == enemy_pawn || board.square[guard - 1] == enemy_pawn) return true;
    }
    Exchange ex(board);
    ExchangeStart start;
    if (!opponent_takers(ex, m, start)) return false;
    return exchange_exceeds(ex, start);
}

}  // namespace veskar
