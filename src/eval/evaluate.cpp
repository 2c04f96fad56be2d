// The evaluation driver: the order of the terms, the tempo, the two lazy exits, the
// phase blend, the draw scaling and the clamp; and the evaluation option readers.
#include "eval/evaluate.h"

#include <algorithm>
#include <cstdint>

#include "eval/activity.h"
#include "eval/breakdown.h"
#include "eval/endgame.h"
#include "eval/eval_squares.h"
#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/passers.h"
#include "eval/pawns.h"
#include "eval/score.h"
#include "eval/weights.h"
#include "settings/options.h"

namespace veskar {

namespace {

// Scores a position for the side to move by adding terms in a fixed order and stopping early when
// the search window already settles the result. The opening and endgame sums are kept from White's
// side, and the mover's sign is applied only when a score is tested or returned. The score of each
// exit goes into the caller's table, where known_exit repeats the same tests in the same order, so
// a change to an exit in evaluate_impl must be made in both places. The tables must be allocated
// and the options read before the first evaluation.
constexpr int TempoOpening = 20;
constexpr int TempoEndgame = 10;
constexpr int SecondLazyMargin = 124;
constexpr int LazyPieceCount = 3;

inline int blend(int opening, int endgame, int phase) { return ((PhaseEndgame - phase) * opening + phase * endgame) / PhaseEndgame; }

// The bounds are inclusive: with a margin of 200 and beta 50, a score of 250 exits and 249 goes
// on. All three values are from the side to move.
inline bool first_lazy_exit(int s, int alpha, int beta) {
    return s - eval_weights.lazy_margin >= beta || s + eval_weights.lazy_margin <= alpha;
}

// The bounds are strict, unlike those of the first exit: with beta 50, a score of 174 goes on and
// 175 exits.
inline bool second_lazy_exit(int s, int alpha, int beta) {
    return beta < s - SecondLazyMargin || alpha > s + SecondLazyMargin;
}

// The count includes the king, so both sides need at least three other listed men before a lazy
// exit may be taken.
inline bool lazy_allowed(const Board& board) {
    return eval_weights.lazy_enabled && board.piece_count[White] > LazyPieceCount &&
           board.piece_count[Black] > LazyPieceCount;
}

// The exit an earlier evaluation of this position shows for this window: true with the
// score, or false when the exit needs a score not yet found.
inline bool known_exit(const EvalEntry& entry, const Board& board, int alpha, int beta, int& score) {
    // A draw comes first because evaluate_impl returns it before it looks at the window.
    if ((entry.known & EvalKnownDrawn) != 0) {
        score = 0;
        return true;
    }
    if (lazy_allowed(board)) {
        // Without the first score the stored full score cannot be used, since a whole evaluation
        // might have left at the first exit with a different value.
        if ((entry.known & EvalKnownFirst) == 0) return false;
        if (first_lazy_exit(entry.first, alpha, beta)) {
            score = entry.first;
            return true;
        }
        if ((entry.known & EvalKnownSecond) == 0) return false;
        if (second_lazy_exit(entry.second, alpha, beta)) {
            score = entry.second;
            return true;
        }
    }
    // An earlier call with another window may have stopped at a lazy exit, which leaves no full
    // score; the caller then evaluates from the start.
    if ((entry.known & EvalKnownFull) == 0) return false;
    score = entry.full;
    return true;
}

// This position's entry in the score cache, emptied when it held another position.
inline EvalEntry& score_entry(EvalTable& scores, const Board& board) {
    EvalEntry& entry = scores.entries[static_cast<std::uint32_t>(board.key) & static_cast<std::uint32_t>(scores.mask)];
    if (entry.lock != board.key) {
        entry.lock = board.key;
        entry.known = 0;
    }
    return entry;
}

// The material and pawn entries; meanwhile the shelter values king safety reads further
// on are loaded.
inline void load_entries(const Board& board, EvalCaches& caches, MaterialEntry& material, PawnEntry& pawns) {
    material_get(board, caches.material, material);
    for (int c = White; c <= Black; ++c) {
        if ((material.cflags[c] & ColourFlagKingDanger) != 0) __builtin_prefetch(&shelter_slot(board, c, caches.shelters));
    }
    pawn_get(pawns, board, caches.pawns);
}

// The scale of each colour's winning chances: the material's, lowered by the endgame rules.
inline void winning_scales(const Board& board, const MaterialEntry& material, const PawnEntry& pawns, int scale[2]) {
    scale[White] = material.scale[White];
    scale[Black] = material.scale[Black];
    endgame_scales(board, material, pawns, scale);
    scale[White] = std::min<int>(material.scale[White], scale[White]);
    scale[Black] = std::min<int>(material.scale[Black], scale[Black]);
}

// Opposite-coloured bishops alone: even a clear extra pawn is hard to convert.
inline void opposite_bishops_scales(const Board& board, const MaterialEntry& material, int scale[2]) {
    if ((material.flags & MatFlagBishops) != 0 &&
        square_colour(board.piece_list[White][1]) != square_colour(board.piece_list[Black][1])) {
        if (scale[White] == ScaleFull) scale[White] = ScaleFull / 2;
        if (scale[Black] == ScaleFull) scale[Black] = ScaleFull / 2;
    }
}

// A per-colour term, White minus Black and weighted, added to the running totals.
inline void add_weighted(int& op, int& eg, const TermPair term[2], int weight) {
    op += apply_weight(term[White].opening - term[Black].opening, weight);
    eg += apply_weight(term[White].endgame - term[Black].endgame, weight);
}

// The breakdown's records, one per stage of the evaluation.
void note_entries(EvalBreakdown& detail, const Board& board, const MaterialEntry& material, const PawnEntry& pawns,
                  const int scale[2]) {
    detail = EvalBreakdown{};
    detail.material = {material.opening, material.endgame};
    detail.piece_square = {pst_opening(board), pst_endgame(board)};
    detail.pawns = {pawns.opening, pawns.endgame};
    detail.phase = material.phase;
    detail.material_scale[White] = material.scale[White];
    detail.material_scale[Black] = material.scale[Black];
    detail.scale[White] = scale[White];
    detail.scale[Black] = scale[Black];
}

void note_tempo(EvalBreakdown& detail, int tempo_sign, const TermPair& patterns) {
    detail.tempo = {tempo_sign * TempoOpening, tempo_sign * TempoEndgame};
    detail.patterns = patterns;
}

void note_king_passers(EvalBreakdown& detail, const KingSafetyTerm king[2], const TermPair passers[2]) {
    for (int c = White; c <= Black; ++c) {
        detail.king[c] = king[c];
        detail.passers[c] = passers[c];
    }
}

void note_blend(EvalBreakdown& detail, const TermPair activity[2], int blended, const int scale[2]) {
    detail.activity[White] = activity[White];
    detail.activity[Black] = activity[Black];
    detail.blended = blended;
    detail.scale[White] = scale[White];
    detail.scale[Black] = scale[Black];
}

void note_exit(EvalBreakdown& detail, int op, int eg, int score, EvalExit exit) {
    detail.opening = op;
    detail.endgame = eg;
    detail.score = score;
    detail.exit = exit;
}

// The evaluation, for the side to move. The Detail instance (evaluate_detailed) fills the
// breakdown and neither reads nor writes the score cache; the search's instance has no
// breakdown. The steps, each ending at an exit:
template <bool Detail>
int evaluate_impl(Board& board, int alpha, int beta, EvalCaches& caches, EvalBreakdown* detail,
                  const KingZoneReach& reach) {
    // 1. An earlier evaluation of this position may already give this window's exit.
    EvalEntry* entry = nullptr;
    if constexpr (!Detail) {
        entry = &score_entry(caches.scores, board);
        int score;
        if (entry->known != 0 && known_exit(*entry, board, alpha, beta, score)) return score;
    }
    // Each exit reached is written to the entry.
    auto remember = [&](std::int16_t EvalEntry::*field, int bit, int score) {
        if constexpr (!Detail) {
            if (score < INT16_MIN || score > INT16_MAX) return;   // not kept: found again when needed
            if (field != nullptr) entry->*field = static_cast<std::int16_t>(score);
            entry->known = static_cast<std::uint16_t>(entry->known | bit);
        }
    };

    // 2. Material, piece-square sums, pawn structure; no winning chances: a draw.
    MaterialEntry material;
    PawnEntry pawns;
    load_entries(board, caches, material, pawns);
    const int phase = material.phase;
    int op = material.opening + pst_opening(board) + pawns.opening;
    int eg = material.endgame + pst_endgame(board) + pawns.endgame;
    int scale[2];
    winning_scales(board, material, pawns, scale);
    if constexpr (Detail) note_entries(*detail, board, material, pawns, scale);
    auto finish = [&](int score, EvalExit exit) {
        if constexpr (Detail) note_exit(*detail, op, eg, score, exit);
        return score;
    };
    if (scale[White] == 0 && scale[Black] == 0) {
        remember(nullptr, EvalKnownDrawn, 0);
        return finish(0, ExitDrawn);
    }

    // 3. The tempo and the patterns; the first lazy exit.
    const int tempo_sign = board.turn == White ? 1 : -1;
    op += tempo_sign * TempoOpening;
    eg += tempo_sign * TempoEndgame;
    const TermPair patterns = pattern_term(board);
    op += patterns.opening;
    eg += patterns.endgame;
    if constexpr (Detail) note_tempo(*detail, tempo_sign, patterns);
    const bool lazy = lazy_allowed(board);
    if (lazy) {
        const int s = tempo_sign * blend(op, eg, phase);
        remember(&EvalEntry::first, EvalKnownFirst, s);
        if (first_lazy_exit(s, alpha, beta)) return finish(s, ExitLazyFirst);
    }

    // 4. King safety and passed pawns; the second lazy exit.
    const KingSafetyTerm king[2] = {king_safety(board, material, White, reach, caches.shelters),
                                    king_safety(board, material, Black, reach, caches.shelters)};
    const int king_term = -(king[White].shelter + king[White].attack) + (king[Black].shelter + king[Black].attack);
    op += apply_weight(king_term, eval_weights.weight_king_safety);
    TermPair passers[2] = {{0, 0}, {0, 0}};
    if ((pawns.passed_files[White] | pawns.passed_files[Black]) != 0) passed_pawns(board, pawns, passers);
    add_weighted(op, eg, passers, eval_weights.weight_passed_pawns);
    if constexpr (Detail) note_king_passers(*detail, king, passers);
    if (lazy) {
        const int s = tempo_sign * blend(op, eg, phase);
        remember(&EvalEntry::second, EvalKnownSecond, s);
        if (second_lazy_exit(s, alpha, beta)) return finish(s, ExitLazySecond);
    }

    // 5. Piece activity, the phase blend, the scales and the clamp: the full score.
    TermPair activity[2];
    piece_activity(board, pawns, material, activity);
    add_weighted(op, eg, activity, eval_weights.weight_piece_activity);
    int s = blend(op, eg, phase);
    opposite_bishops_scales(board, material, scale);
    if constexpr (Detail) note_blend(*detail, activity, s, scale);
    if (s > 0) s = s * scale[White] / ScaleFull;
    else if (s < 0) s = s * scale[Black] / ScaleFull;
    s = std::clamp(s, -ScoreMateLimit, ScoreMateLimit);
    remember(&EvalEntry::full, EvalKnownFull, tempo_sign * s);
    return finish(tempo_sign * s, ExitFull);
}

}  // namespace

int evaluate(Board& board, int alpha, int beta, EvalCaches& caches) {
    return evaluate_impl<false>(board, alpha, beta, caches, nullptr, king_zone_reach);
}

int evaluate_detailed(Board& board, int alpha, int beta, EvalCaches& caches, EvalBreakdown& breakdown,
                      const KingZoneReach& reach) {
    return evaluate_impl<true>(board, alpha, beta, caches, &breakdown, reach);
}

void eval_caches_alloc(EvalCaches& caches) {
    cache_table_alloc(caches.material, MaterialTableSize);
    cache_table_alloc(caches.pawns, PawnTableSize);
    cache_table_alloc(caches.scores, EvalTableSize);
    cache_table_alloc(caches.shelters, ShelterTableSize);
}

void eval_caches_clear(EvalCaches& caches) {
    cache_table_clear(caches.material);
    cache_table_clear(caches.pawns);
    cache_table_clear(caches.scores);
    cache_table_clear(caches.shelters);
}

void eval_caches_free(EvalCaches& caches) {
    cache_table_free(caches.material);
    cache_table_free(caches.pawns);
    cache_table_free(caches.scores);
    cache_table_free(caches.shelters);
}

// Sets the shared weights and leaves the tables alone. The material weight and bonuses are read by
// material_read_options.
void eval_read_options() {
    eval_weights.weight_piece_activity = weight_from_percent(option_get_spin(OptionId::PieceActivity));
    eval_weights.weight_king_safety = weight_from_percent(option_get_spin(OptionId::KingSafety));
    eval_weights.weight_passed_pawns = weight_from_percent(option_get_spin(OptionId::PassedPawns));
    eval_weights.lazy_enabled = option_get_bool(OptionId::LazyEval);
    eval_weights.lazy_margin = option_get_spin(OptionId::LazyEvalMargin);
    eval_weights.lazy_mobility_margin = option_get_spin(OptionId::LazyEvalMobilityMargin);
}

void eval_init() {
    attacker_weight_init();
    eval_read_options();
}

}  // namespace veskar
