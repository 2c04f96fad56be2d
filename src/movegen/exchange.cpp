// Static exchange evaluation: the material outcome of a move on its destination when
// both sides keep recapturing there with their cheapest man, each free to stop. The
// board is never changed; recaptures pop two attacker lists kept sorted by piece code
// (cheapest last), and sliders uncovered behind a capturer join their colour's list.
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
struct Attackers {
    int count;
    int square[32];
};

struct Exchange {
    explicit Exchange(const Board& b) : board(b) {
        list[White].count = 0;
        list[Black].count = 0;
    }
    const Board& board;
    Attackers list[2];
};

inline int colour_of(int piece) { return (piece & WhiteBit) != 0 ? White : Black; }

// Among equal codes the man inserted last stands last and is used first.
void insert_attacker(const Board& board, Attackers& attackers, int sq) {
    const int piece = board.square[sq];
    int pos = attackers.count;
    while (pos > 0 && board.square[attackers.square[pos - 1]] < piece) {
        attackers.square[pos] = attackers.square[pos - 1];
        --pos;
    }
    attackers.square[pos] = sq;
    ++attackers.count;
}

// The first man behind used (seen from target) joins its colour's list when it slides
// along that line.
void add_x_ray(Exchange& ex, int target, int used) {
    const int step = line_step(target - used);
    if (step == 0) return;
    const int behind = first_occupied(ex.board, used, -step);
    const int piece = ex.board.square[behind];
    if ((piece & step_kind_mask(step)) != 0) insert_attacker(ex.board, ex.list[colour_of(piece)], behind);
}

void add_attackers(Exchange& ex, int colour, int target) {
    const Board& board = ex.board;
    Attackers& attackers = ex.list[colour];
    for (const int* entry = board.piece_list[colour]; *entry != 0; ++entry) {
        const int from = *entry;
        if (man_reaches(board, from, target, board.square[from])) insert_attacker(board, attackers, from);
    }
    const int base = target - pawn_push_step[colour];
    const int own_pawn = pawn_of_colour[colour];
    if (board.square[base + 1] == own_pawn) insert_attacker(board, attackers, base + 1);
    if (board.square[base - 1] == own_pawn) insert_attacker(board, attackers, base - 1);
}

void remove_attacker(Attackers& attackers, int sq) {
    for (int n = 0; n < attackers.count; ++n) {
        if (attackers.square[n] != sq) continue;
        for (int k = n + 1; k < attackers.count; ++k) attackers.square[k - 1] = attackers.square[k];
        --attackers.count;
        return;
    }
}

// value: what the man now standing on target is worth to the side that may take it.
int exchange(Exchange& ex, int side, int target, int value) {
    Attackers& attackers = ex.list[side];
    if (attackers.count == 0) return 0;
    const int used = attackers.square[--attackers.count];
    add_x_ray(ex, target, used);
    if (value == KingValue) return KingValue;
    int taker_value = piece_value[ex.board.square[used]];
    if (taker_value == PawnValue && promotion_rank[target] != 0) {
        taker_value = QueenValue;
        value += QueenValue - PawnValue;
    }
    return std::max(0, value - exchange(ex, side ^ 1, target, taker_value));
}

}  // namespace

int exchange_value(int m, const Board& board) {
    const int from = move_from(m);
    const int to = move_to(m);
    const int piece = board.square[from];
    const int colour = colour_of(piece);
    const int kind = move_kind(m);

    const int arriving = kind == KindPromotion ? piece_value[move_promote(m)] : piece_value[piece];

    Exchange ex(board);
    add_x_ray(ex, to, from);

    int gain = piece_value[board.square[to]];
    if (kind == KindPromotion) gain += arriving - PawnValue;
    if (kind == KindEnPassant) {
        gain += PawnValue;
        add_x_ray(ex, to, to ^ 16);
    }

    const int opponent = colour ^ 1;
    add_attackers(ex, opponent, to);
    if (ex.list[opponent].count == 0) return gain;
    add_attackers(ex, colour, to);
    remove_attacker(ex.list[colour], from);
    return gain - exchange(ex, opponent, to, arriving);
}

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
    return exchange_value(m, board) < 0;
}

}  // namespace veskar
