#include "search/ordering.h"

#include "board/square.h"
#include "movegen/movegen.h"
#include "search/history.h"
#include "search/pruning.h"
#include "search/state.h"

namespace veskar {

namespace {

constexpr int HashMoveValue = 32766;
constexpr int GoodCaptureBase = 4000;
constexpr int BadCaptureBase = -28000;
constexpr int QuietBase = -24000;
constexpr int EnPassantValue = 4005;
// The killers of a ready list: above every other quiet move, below every good capture.
constexpr int FirstKillerValue = 4;
constexpr int SecondKillerValue = 2;

// The counter of every move that is not a quiet one: a cutoff ratio of one.
constexpr PruneCounter AlwaysCuts{1, 1};

inline bool is_queen_promotion(int m) { return move_promotion_code(m) == PromoteQueen; }

// A capture that the full-width search defers to the bad-capture stage and the
// quiescence search never plays.
inline bool capture_is_bad(int m, Board& board) {
    // The exchange is worked out only where it can matter: taking a piece worth at least the
    // capturing one cannot lose material, and underpromotions count as bad without a look. A queen
    // promotion that also captures is accepted as it stands, while one onto an empty square has to
    // survive the exchange.
    const int kind = m & KindMask;
    const int to = move_to(m);
    if (kind == KindPromotion) {
        if (!is_queen_promotion(m)) return true;
        if (board.square[to] != Empty) return false;
        return exchange_loses(m, board);
    }
    if (kind == KindEnPassant) return false;
    if (piece_value[board.square[to]] >= piece_value[board.square[move_from(m)]]) return false;
    return exchange_loses(m, board);
}

// move_keeps_king_safe of a move from the killer stage on (no en passant reaches
// them), by the pinned men the killer stage found.
inline bool quiet_keeps_king_safe(int m, Board& board, Bitboard pinned) {
    if ((board.square[move_from(m)] & KingBit) != 0) return move_keeps_king_safe(m, board);
    return unpinned_or_along_pin(m, board, pinned);
}

// The quiet stage's order: by ordering history, highest first, moves of equal history
// in the order generated (a stable sort). A move without history (most of them) sorts
// after every move with some, so those stay out of the sort and follow it in generated
// order. The sorted moves carry their history in the upper half of one word, the move
// code in the lower, so each step of the insertion sort moves one word. The list's
// values are not written: nothing reads them after the stage's sort.
void order_quiets(MoveList& list, const Board& board, const std::uint16_t* history) {
    std::uint32_t keyed[MoveListCapacity + 1];
    Move unknown[MoveListCapacity];
    int n = 0;
    int z = 0;
    for (int i = 0; i < list.size; i++) {
        const Move m = list.move[i];
        const std::uint32_t h = history[history_index(m, board)];
        // Both stores, one kept: whether a move has history follows no pattern the
        // processor could predict.
        keyed[n] = h << 16 | m;
        unknown[z] = m;
        n += h != 0 ? 1 : 0;
        z += h != 0 ? 0 : 1;
    }
    // Insertion from the back into the sorted tail; the 0 after it stops every walk.
    keyed[n] = 0;
    for (int i = n - 2; i >= 0; --i) {
        const std::uint32_t k = keyed[i];
        const std::uint32_t above = (k | 0xFFFF) + 1;   // the first key of a higher history
        int j = i;
        while (keyed[j + 1] >= above) {
            keyed[j] = keyed[j + 1];
            ++j;
        }
        keyed[j] = k;
    }
    for (int i = 0; i < n; i++) list.move[i] = static_cast<Move>(keyed[i]);
    for (int i = 0; i < z; i++) list.move[n + i] = unknown[i];
}

// The captures and promotions in playing order. Where a processor of 32-bit words would
// pay twice for the set operations of gen_captures_ordered, the mailbox generator's list
// is sorted by value instead: the same order.
void captures_in_order(MoveList& list, const Board& board) {
    if constexpr (WideWords) {
        gen_captures_ordered(list, board);
    } else {
        gen_captures(list, board);
        if (list.size > 1) {
            for (int i = 0; i < list.size; i++) {
                list.value[i] = static_cast<std::int16_t>(capture_order_value(list.move[i], board));
            }
            movelist_sort(list);
        }
    }
}

}  // namespace

// The victim weighs six per type step and the attacker one, so the victim decides first and the
// cheaper attacker breaks ties: victim type 4 taken by type 0 gives 4 * 6 - 0 + 5 = 29. A capture
// that also promotes is valued as a plain capture, because the victim is tested first.
int capture_order_value(int m, const Board& board) {
    const int kind = m & KindMask;
    if (kind == KindEnPassant) return 5;
    const int victim = board.square[move_to(m)];
    if (victim != Empty) {
        return piece_to_type[victim] * 6 - piece_to_type[board.square[move_from(m)]] + 5;
    }
    if (kind == KindPromotion) return piece_to_type[move_promote(m)] - 5;
    return 0;
}

void order_moves(MoveList& list, Board& board, int height, int hash_move, SearchThread& thread) {
    if (list.size < 2) return;
    const Move killer1 = thread.killers.killer[height][0];
    const Move killer2 = thread.killers.killer[height][1];
    const std::uint16_t* history = thread.order_history;
    for (int i = 0; i < list.size; i++) {
        const int m = list.move[i];
        const int kind = m & KindMask;
        const int to = move_to(m);
        const int victim = board.square[to];
        int value;
        if (m == hash_move) {
            value = HashMoveValue;
        } else if (!move_is_promotion_or_en_passant(m) && victim == Empty) {
            if (m == killer1) value = FirstKillerValue;
            else if (m == killer2) value = SecondKillerValue;
            else value = history[history_index(m, board)] + QuietBase;
        } else if (kind == KindEnPassant) {
            value = EnPassantValue;
        } else {
            value = capture_order_value(m, board) + (capture_is_bad(m, board) ? BadCaptureBase : GoodCaptureBase);
        }
        list.value[i] = static_cast<std::int16_t>(value);
    }
}

void picker_init(MovePicker& picker, Board& board, const CheckerList& checkers, int depth,
                 int height, int hash_move, SearchThread& thread) {
    picker.board = &board;
    picker.checkers = &checkers;
    picker.depth = depth;
    picker.height = height;
    picker.hash_move = static_cast<Move>(hash_move);
    picker.killer1 = thread.killers.killer[height][0];
    picker.killer2 = thread.killers.killer[height][1];
    picker.position = 0;
    picker.history_counter = &AlwaysCuts;
    picker.bad_count = 0;
    if (checkers.count != 0) {
        gen_evasions(picker.list, board, checkers, EvasionsLegal, EvasionsAll);
        order_moves(picker.list, board, height, hash_move, thread);
        movelist_sort(picker.list);
        picker.stage = StageEvasions;
    } else {
        picker.list.size = 0;
        picker.stage = StageStart;   // the hash move first
    }
}

// Each stage runs its own loop over its moves, and the next stage's list is made where
// one ends: in check the evasions alone; else the hash move, the good captures (the bad
// ones put aside), the killers, the quiet moves by history, the bad captures.
Move picker_next(MovePicker& picker, SearchThread& thread) {
    Board& board = *picker.board;
    switch (picker.stage) {
    case StageEvasions:
        if (picker.position < picker.list.size) return picker.list.move[picker.position++];
        break;
    case StageStart: {
        picker.stage = StageHashMove;
        const Move m = picker.hash_move;
        if (m != NoMove && move_is_plausible(m, board) && move_keeps_king_safe(m, board)) return m;
    }
        [[fallthrough]];
    case StageHashMove:
        captures_in_order(picker.list, board);
        picker.stage = StageGoodCaptures;
        [[fallthrough]];
    case StageGoodCaptures:
        while (picker.position < picker.list.size) {
            const Move m = picker.list.move[picker.position++];
            if (m == picker.hash_move) continue;
            if (capture_is_bad(m, board)) {
                picker.bad[picker.bad_count++] = m;
                continue;
            }
            if (move_keeps_king_safe(m, board)) return m;
        }
        picker.pinned = pinned_men(board, board.turn);
        picker.stage = StageKillers;
        picker.position = 0;
        [[fallthrough]];
    case StageKillers:
        while (picker.position < 2) {
            const Move m = picker.position++ == 0 ? picker.killer1 : picker.killer2;
            if (m == NoMove || m == picker.hash_move || !quiet_is_plausible(m, board)) continue;
            if (quiet_keeps_king_safe(m, board, picker.pinned)) return m;
        }
        gen_quiets(picker.list, board);
        if (picker.list.size > 1) order_quiets(picker.list, board, thread.order_history);
        picker.stage = StageQuiets;
        picker.position = 0;
        [[fallthrough]];
    case StageQuiets:
        while (picker.position < picker.list.size) {
            const Move m = picker.list.move[picker.position++];
            if (m == picker.hash_move || m == picker.killer1 || m == picker.killer2) continue;
            if (!quiet_keeps_king_safe(m, board, picker.pinned)) continue;
            picker.history_counter = &thread.prune_history[history_index(m, board)];
            return m;
        }
        picker.history_counter = &AlwaysCuts;
        picker.stage = StageBadCaptures;
        picker.position = 0;
        [[fallthrough]];
    case StageBadCaptures:
        while (picker.position < picker.bad_count) {
            const Move m = picker.bad[picker.position++];
            if (quiet_keeps_king_safe(m, board, picker.pinned)) return m;
        }
        break;
    default:
        return NoMove;
    }
    picker.stage = StageEnd;
    picker.list.size = 0;
    return NoMove;
}

void quiesce_picker_init(QuiescePicker& picker, Board& board, const CheckerList& checkers,
                         bool gen_checks) {
    picker.board = &board;
    picker.checkers = &checkers;
    picker.position = 0;
    picker.stage = StageStart;
    picker.checks_follow = checkers.count == 0 && gen_checks;
    picker.delta_base = 0;
    picker.drop_bound = QuiesceDropNone;
    picker.list.size = 0;
}

// Each stage runs its own loop over its list, and the next stage is chosen where one
// ends: in check the evasions alone; else the captures, then the quiet checks if wanted.
Move quiesce_picker_next(QuiescePicker& picker) {
    Board& board = *picker.board;
    const Move* move = picker.list.move;
    for (;;) {
        switch (picker.stage) {
        case StageQuiesceCaptures:
            while (picker.position < picker.list.size) {
                const Move m = move[picker.position++];
                if (picker.drop_bound != QuiesceDropNone
                    && delta_value(m, board, picker.delta_base) <= picker.drop_bound
                    && !move_gives_check(m, board)) {
                    continue;
                }
                if (!capture_is_bad(m, board) && move_keeps_king_safe(m, board)) return m;
            }
            if (!picker.checks_follow) break;
            gen_checking_quiets(picker.list, board);
            picker.stage = StageQuiesceChecks;
            picker.position = 0;
            continue;
        case StageQuiesceChecks:
            while (picker.position < picker.list.size) {
                const Move m = move[picker.position++];
                if (!exchange_loses(m, board) && move_keeps_king_safe(m, board)) return m;
            }
            break;
        case StageQuiesceEvasions:
            while (picker.position < picker.list.size) {
                const Move m = move[picker.position++];
                if (move_keeps_king_safe(m, board)) return m;
            }
            break;
        case StageStart:
            picker.position = 0;
            if (picker.checkers->count == 0) {
                captures_in_order(picker.list, board);
                picker.stage = StageQuiesceCaptures;
                continue;
            }
            gen_evasions(picker.list, board, *picker.checkers, EvasionsPseudoLegal, EvasionsAll);
            if (picker.list.size > 1) {
                for (int i = 0; i < picker.list.size; i++) {
                    const int m = picker.list.move[i];
                    picker.list.value[i] = static_cast<std::int16_t>(
                        move_is_noisy(m, board) ? capture_order_value(m, board) : QuietBase);
                }
                movelist_sort(picker.list);
            }
            picker.stage = StageQuiesceEvasions;
            continue;
        default:
            return NoMove;
        }
        picker.stage = StageEnd;
        picker.list.size = 0;
        return NoMove;
    }
}

}  // namespace veskar
