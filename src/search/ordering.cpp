#include "search/ordering.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "board/square.h"
#include "movegen/movegen.h"
#include "search/history.h"
#include "search/pruning.h"
#include "search/state.h"

namespace veskar {

namespace {

// The stage sequences of stage_table, each ended by StageEnd and laid end to end in
// this order; their start indices follow from their lengths.
constexpr int EvasionStages[] = {StageEvasions, StageEnd};   // search_node in check
constexpr int FullWidthStages[] = {StageHashMove, StageGoodCaptures, StageKillers, StageQuiets,
                                   StageBadCaptures, StageEnd};

constexpr int EvasionSequence = 0;
constexpr int StartFullWidth = EvasionSequence + static_cast<int>(std::size(EvasionStages));
constexpr int StagesUsed = StartFullWidth + static_cast<int>(std::size(FullWidthStages));
static_assert(StagesUsed <= StageTableSize);
// In check the picker starts past the evasion stage: picker_init lists the evasions itself.
constexpr int StartEvasions = EvasionSequence + 1;

template <std::size_t N>
constexpr void place_stages(std::array<int, StageTableSize>& table, int start, const int (&sequence)[N]) {
    for (std::size_t i = 0; i < N; ++i) table[static_cast<std::size_t>(start) + i] = sequence[i];
}

constexpr std::array<int, StageTableSize> build_stage_table() {
    std::array<int, StageTableSize> table{};   // the entries past the sequences stay 0
    place_stages(table, EvasionSequence, EvasionStages);
    place_stages(table, StartFullWidth, FullWidthStages);
    return table;
}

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

// Built at compile time: it never changes.
constexpr std::array<int, StageTableSize> stage_table = build_stage_table();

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
        picker.stage_index = StartEvasions;
    } else {
        picker.list.size = 0;
        picker.stage = 0;
        picker.stage_index = StartFullWidth;
    }
}

namespace {

// The next playable move of the picker's current stage, or NoMove when the stage is done.
[[gnu::always_inline]] inline Move next_in_stage(MovePicker& picker, SearchThread& thread) {
    Board& board = *picker.board;
    if (picker.stage == StageBadCaptures) {
        while (picker.position < picker.bad_count) {
            const Move m = picker.bad[picker.position++];
            picker.history_counter = &AlwaysCuts;
            if (quiet_keeps_king_safe(m, board, picker.pinned)) return m;
        }
        return NoMove;
    }
    while (picker.position < picker.list.size) {
        const Move m = picker.list.move[picker.position++];
        picker.history_counter = &AlwaysCuts;
        switch (picker.stage) {
        case StageEvasions:
            return m;
        case StageHashMove:
            if (move_is_plausible(m, board) && move_keeps_king_safe(m, board)) return m;
            break;
        case StageGoodCaptures:
            if (m == picker.hash_move) break;
            if (capture_is_bad(m, board)) {
                picker.bad[picker.bad_count++] = m;
                break;
            }
            if (move_keeps_king_safe(m, board)) return m;
            break;
        case StageKillers:
            if (m == picker.hash_move || !quiet_is_plausible(m, board)) break;
            if (quiet_keeps_king_safe(m, board, picker.pinned)) return m;
            break;
        case StageQuiets:
            if (m == picker.hash_move || m == picker.killer1 || m == picker.killer2) break;
            if (!quiet_keeps_king_safe(m, board, picker.pinned)) break;
            picker.history_counter = &thread.prune_history[history_index(m, board)];
            return m;
        default:
            break;
        }
    }
    return NoMove;
}

// Moves on to the next stage of the table and fills its list; false at the end.
[[gnu::always_inline]] inline bool start_next_stage(MovePicker& picker, SearchThread& thread) {
    Board& board = *picker.board;
    const int code = stage_table[picker.stage_index++];
    picker.stage = code;
    picker.position = 0;
    switch (code) {
    case StageHashMove:
        picker.list.size = 0;
        if (picker.hash_move != NoMove) movelist_append(picker.list, picker.hash_move);
        return true;
    case StageGoodCaptures:
        captures_in_order(picker.list, board);
        return true;
    case StageBadCaptures:
        return true;
    case StageKillers:
        picker.pinned = pinned_men(board, board.turn);
        picker.list.size = 0;
        if (picker.killer1 != NoMove) movelist_append(picker.list, picker.killer1);
        if (picker.killer2 != NoMove) movelist_append(picker.list, picker.killer2);
        return true;
    case StageQuiets:
        gen_quiets(picker.list, board);
        if (picker.list.size > 1) order_quiets(picker.list, board, thread.order_history);
        return true;
    default:
        picker.stage = StageEnd;
        picker.list.size = 0;
        picker.stage_index--;
        return false;
    }
}

}  // namespace

Move picker_next(MovePicker& picker, SearchThread& thread) {
    for (;;) {
        const Move m = next_in_stage(picker, thread);
        if (m != NoMove) return m;
        if (!start_next_stage(picker, thread)) return NoMove;
    }
}

void quiesce_picker_init(QuiescePicker& picker, Board& board, const CheckerList& checkers,
                         bool gen_checks) {
    picker.board = &board;
    picker.checkers = &checkers;
    picker.position = 0;
    picker.stage = 0;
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
        case 0:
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
