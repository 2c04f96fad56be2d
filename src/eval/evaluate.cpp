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

constexpr int TempoOpening = 20;
constexpr int TempoEndgame = 10;
constexpr int SecondLazyMargin = 124;
constexpr int LazyPieceCount = 3;

inline int blend(int opening, int endgame, int phase) { return ((PhaseEndgame - phase) * opening + phase * endgame) / PhaseEndgame; }

inline bool first_lazy_exit(int s, int alpha, int beta) {
    return s - eval_weights.lazy_margin >= beta || s + eval_weights.lazy_margin <= alpha;
}

inline bool second_lazy_exit(int s, int alpha, int beta) {
    return beta < s - SecondLazyMargin || alpha > s + SecondLazyMargin;
}

inline bool lazy_allowed(const Board& board) {
    return eval_weights.lazy_enabled && board.piece_count[White] > LazyPieceCount &&
           board.piece_count[Black] > LazyPieceCount;
}

// The exit an earlier evaluation of this position shows for this window: true with the
// score, or false when the exit needs a score not yet found.
inline bool known_exit(const EvalEntry& entry, const Board& board, int alpha, int beta, int& score) {
    if ((entry.known & EvalKnownDrawn) != 0) {
        score = 0;
        return true;
    }
    if (lazy_allowed(board)) {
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
    if ((entry.known & EvalKnownFull) == 0) return false;
    score = entry.full;
    return true;
}

template <bool Detail>
int evaluate_impl(Board& board, int alpha, int beta, EvalCaches& caches, EvalBreakdown* detail,
                  const KingZoneReach& reach) {
    EvalEntry* entry = nullptr;
    if constexpr (!Detail) {
        entry = &caches.scores.entries[static_cast<std::uint32_t>(board.key) & static_cast<std::uint32_t>(caches.scores.mask)];
        if (entry->lock == board.key && entry->known != 0) {
            int score;
            if (known_exit(*entry, board, alpha, beta, score)) return score;
        } else {
            entry->lock = board.key;
            entry->known = 0;
        }
    }
    // Each exit reached is written to the entry.
    auto remember = [&](std::int16_t EvalEntry::*field, int bit, int score) {
        if constexpr (!Detail) {
            if (score < INT16_MIN || score > INT16_MAX) return;   // not kept: found again when needed
            if (field != nullptr) entry->*field = static_cast<std::int16_t>(score);
            entry->known = static_cast<std::uint16_t>(entry->known | bit);
        }
    };

    MaterialEntry material;
    PawnEntry pawns;
    material_get(board, caches.material, material);
    // The shelter values king safety reads further on: loaded meanwhile.
    for (int c = White; c <= Black; ++c) {
        if ((material.cflags[c] & ColourFlagKingDanger) != 0) __builtin_prefetch(&shelter_slot(board, c, caches.shelters));
    }
    pawn_get(pawns, board, caches.pawns);
    const int phase = material.phase;
    const int turn = board.turn;

    int op = material.opening + board.pst_opening + pawns.opening;
    int eg = material.endgame + board.pst_endgame + pawns.endgame;

    int scale[2] = {material.scale[White], material.scale[Black]};
    endgame_scales(board, material, pawns, scale);
    scale[White] = std::min<int>(material.scale[White], scale[White]);
    scale[Black] = std::min<int>(material.scale[Black], scale[Black]);

    if constexpr (Detail) {
        *detail = EvalBreakdown{};
        detail->material = {material.opening, material.endgame};
        detail->piece_square = {board.pst_opening, board.pst_endgame};
        detail->pawns = {pawns.opening, pawns.endgame};
        detail->phase = phase;
        detail->material_scale[White] = material.scale[White];
        detail->material_scale[Black] = material.scale[Black];
        detail->scale[White] = scale[White];
        detail->scale[Black] = scale[Black];
    }
    auto finish = [&](int score, EvalExit exit) {
        if constexpr (Detail) {
            detail->opening = op;
            detail->endgame = eg;
            detail->score = score;
            detail->exit = exit;
        }
        return score;
    };

    if (scale[White] == 0 && scale[Black] == 0) {
        remember(nullptr, EvalKnownDrawn, 0);
        return finish(0, ExitDrawn);
    }

    const int tempo_sign = turn == White ? 1 : -1;
    op += tempo_sign * TempoOpening;
    eg += tempo_sign * TempoEndgame;

    const TermPair patterns = pattern_term(board);
    op += patterns.opening;
    eg += patterns.endgame;
    if constexpr (Detail) {
        detail->tempo = {tempo_sign * TempoOpening, tempo_sign * TempoEndgame};
        detail->patterns = patterns;
    }

    const bool lazy = lazy_allowed(board);
    if (lazy) {
        const int s = tempo_sign * blend(op, eg, phase);
        remember(&EvalEntry::first, EvalKnownFirst, s);
        if (first_lazy_exit(s, alpha, beta)) return finish(s, ExitLazyFirst);
    }

    const KingSafetyTerm king_white = king_safety(board, material, White, reach, caches.shelters);
    const KingSafetyTerm king_black = king_safety(board, material, Black, reach, caches.shelters);
    const int king_term = -(king_white.shelter + king_white.attack) + (king_black.shelter + king_black.attack);
    op += apply_weight(king_term, eval_weights.weight_king_safety);

    TermPair passers[2] = {{0, 0}, {0, 0}};
    if ((pawns.passed_files[White] | pawns.passed_files[Black]) != 0) passed_pawns(board, pawns, passers);
    op += apply_weight(passers[White].opening - passers[Black].opening, eval_weights.weight_passed_pawns);
    eg += apply_weight(passers[White].endgame - passers[Black].endgame, eval_weights.weight_passed_pawns);
    if constexpr (Detail) {
        detail->king[White] = king_white;
        detail->king[Black] = king_black;
        detail->passers[White] = passers[White];
        detail->passers[Black] = passers[Black];
    }

    if (lazy) {
        const int s = tempo_sign * blend(op, eg, phase);
        remember(&EvalEntry::second, EvalKnownSecond, s);
        if (second_lazy_exit(s, alpha, beta)) return finish(s, ExitLazySecond);
    }

    TermPair activity[2];
    piece_activity(board, pawns, material, activity);
    op += apply_weight(activity[White].opening - activity[Black].opening, eval_weights.weight_piece_activity);
    eg += apply_weight(activity[White].endgame - activity[Black].endgame, eval_weights.weight_piece_activity);
    if constexpr (Detail) {
        detail->activity[White] = activity[White];
        detail->activity[Black] = activity[Black];
    }

    int s = blend(op, eg, phase);

    // Opposite-coloured bishops alone: even a clear extra pawn is hard to convert.
    if ((material.flags & MatFlagBishops) != 0 &&
        square_colour(board.piece_list[White][1]) != square_colour(board.piece_list[Black][1])) {
        if (scale[White] == ScaleFull) scale[White] = ScaleFull / 2;
        if (scale[Black] == ScaleFull) scale[Black] = ScaleFull / 2;
    }
    if constexpr (Detail) {
        detail->blended = s;
        detail->scale[White] = scale[White];
        detail->scale[Black] = scale[Black];
    }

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
