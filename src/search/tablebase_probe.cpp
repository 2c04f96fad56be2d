// Endgame tablebases: the answers to the search, from the tables the loader handed the
// library (see tablebase.h).
#include <tbprobe.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/square.h"
#include "eval/score.h"
#include "platform/platform.h"
#include "search/control.h"
#include "search/state.h"
#include "search/tablebase_fathom.h"
#include "settings/options.h"

namespace veskar {

namespace tablebase_detail {

int tables_largest = 0;
std::vector<std::string> dtz_unread;

PieceSets piece_sets(const Board& board) {
    PieceSets sets;
    sets.white = board.occupied[White];
    sets.black = board.occupied[Black];
    sets.pawns = board.pawns[White] | board.pawns[Black];
    for (int colour = White; colour <= Black; ++colour) {
        for (int i = 0; i < board.piece_count[colour]; ++i) {
            const int sq = board.piece_list[colour][i];
            const std::uint64_t bit = square_bit[sq];
            switch (piece_to_type[board.square[sq]]) {
                case KingType: sets.kings |= bit; break;
                case QueenType: sets.queens |= bit; break;
                case RookType: sets.rooks |= bit; break;
                case BishopType: sets.bishops |= bit; break;
                case KnightType: sets.knights |= bit; break;
                default: break;
            }
        }
    }
    sets.ep = board.ep_square != 0 ? static_cast<unsigned>(square_to_64[board.ep_square]) : 0;
    sets.white_to_move = board.turn == White;
    return sets;
}

}  // namespace tablebase_detail

namespace {

using namespace tablebase_detail;

// The library's move in the engine's code: the same from and to squares, the same
// promotion piece.
bool matches_library_move(Move m, TbMove tb) {
    if (move_from_to(m) != move_from_to(tb)) return false;
    int promotes = TB_PROMOTES_NONE;
    if (move_kind(m) == KindPromotion) {
        switch (move_promotion_code(m)) {
            case PromoteQueen: promotes = TB_PROMOTES_QUEEN; break;
            case PromoteRook: promotes = TB_PROMOTES_ROOK; break;
            case PromoteBishop: promotes = TB_PROMOTES_BISHOP; break;
            default: promotes = TB_PROMOTES_KNIGHT; break;
        }
    }
    return static_cast<int>(TB_MOVE_PROMOTES(tb)) == promotes;
}

constexpr int NoRank = std::numeric_limits<int>::min();
constexpr int RootCheckQuietSeconds = 30;

// The library's ranks of root moves: a win kept within the fifty-move rule ranks 1000, one
// the rule may spoil lower, down to the draws at 0 (losses mirror it).
constexpr int RankWinWithinRule = 900;
constexpr int RankAnyWin = 1;

// Each listed move's distance to zeroing after it (a capture or a pawn move zeroes at
// once); -1 where the DTZ tables do not answer. False when they do not answer at all.
bool root_distances(const MoveList& root_list, const PieceSets& s, unsigned rule50, int* distance) {
    static unsigned results[TB_MAX_MOVES];   // main thread only
    if (tb_probe_root(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns, rule50, 0, s.ep,
                      s.white_to_move, results) == TB_RESULT_FAILED)
        return false;
    for (int i = 0; i < root_list.size; ++i) {
        distance[i] = -1;
        for (unsigned j = 0; j < TB_MAX_MOVES && results[j] != TB_RESULT_FAILED; ++j) {
            const TbMove tb = static_cast<TbMove>(TB_GET_FROM(results[j]) << 6 | TB_GET_TO(results[j]) |
                                                  TB_GET_PROMOTES(results[j]) << 12);
            if (matches_library_move(root_list.move[i], tb)) {
                distance[i] = static_cast<int>(TB_GET_DTZ(results[j]));
                break;
            }
        }
    }
    return true;
}

// A lost root: among the moves of the best rank, those that put the zeroing move (and so
// the loss) furthest away get the best rank alone. The DTZ tables give each move's
// distance; without them the ranks stay as they are.
void longest_defence(const MoveList& root_list, int* rank, int& best, const PieceSets& s, unsigned rule50) {
    int distance[MoveListCapacity];
    if (!root_distances(root_list, s, rule50, distance)) return;
    int longest = -1;
    for (int i = 0; i < root_list.size; ++i) {
        if (rank[i] == best) longest = std::max(longest, distance[i]);
    }
    if (longest < 0) return;
    for (int i = 0; i < root_list.size; ++i) {
        if (rank[i] == best && distance[i] == longest) rank[i] = best + 1;
    }
    best += 1;
}

// A won root near the fifty-move limit: the plies of the counter left over once a winning
// move's distance to zeroing is spent. The library ranks every win whose distance plus the
// counter is below 100 alike, so a free choice among them may spend that slack down to
// nothing, and the tables' distances may be one ply short (some are stored rounded to
// whole moves). The margin keeps five moves in hand: a win is chosen freely only among
// moves that leave at least this many plies, and where none does, only the moves of the
// least distance stay.
constexpr int Rule50Plies = 100;
constexpr int Rule50Margin = 10;

// A won root under the fifty-move rule: among the moves of the best rank, those whose
// distance would bring the counter within the margin of the limit are dropped, unless no
// move keeps that far from it; then the moves of the least distance alone keep the best
// rank. Away from the limit every winning move stays.
void nearest_zeroing(const MoveList& root_list, int* rank, int& best, const PieceSets& s, unsigned rule50) {
    int distance[MoveListCapacity];
    if (!root_distances(root_list, s, rule50, distance)) return;
    int least = std::numeric_limits<int>::max();
    for (int i = 0; i < root_list.size; ++i) {
        if (rank[i] == best && distance[i] >= 0) least = std::min(least, distance[i]);
    }
    if (least == std::numeric_limits<int>::max()) return;
    const int within = std::max(least, Rule50Plies - Rule50Margin - static_cast<int>(rule50));
    for (int i = 0; i < root_list.size; ++i) {
        if (rank[i] == best && distance[i] >= 0 && distance[i] <= within) rank[i] = best + 1;
    }
    best += 1;
}

// The library's ranks of the root moves: from the DTZ tables, else from the WDL tables.
// False when neither answers.
bool probe_root_ranks(const PieceSets& s, unsigned rule50, bool rule50_counts, TbRootMoves& ranked) {
    if (tb_probe_root_dtz(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns, rule50, 0, s.ep,
                          s.white_to_move, false, rule50_counts, &ranked))
        return true;
    return tb_probe_root_wdl(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns, rule50, 0,
                             s.ep, s.white_to_move, rule50_counts, &ranked) != 0;
}

// The rank of each move of the list (NoRank for one the library did not rank); returns
// the best of them.
int root_move_ranks(const MoveList& root_list, const TbRootMoves& ranked, int* rank) {
    int best = NoRank;
    for (int i = 0; i < root_list.size; ++i) {
        rank[i] = NoRank;
        for (unsigned j = 0; j < ranked.size; ++j) {
            if (matches_library_move(root_list.move[i], ranked.moves[j].move)) {
                rank[i] = ranked.moves[j].tbRank;
                break;
            }
        }
        best = std::max(best, rank[i]);
    }
    return best;
}

// Only the moves of the best rank stay in the list, in their order.
void keep_best_ranked(MoveList& root_list, const int* rank, int best) {
    int kept = 0;
    for (int i = 0; i < root_list.size; ++i) {
        if (rank[i] != best) continue;
        root_list.move[kept] = root_list.move[i];
        root_list.value[kept] = root_list.value[i];
        ++kept;
    }
    root_list.size = kept;
}

// The material of a position, as the library names its table.
std::string sets_material(const PieceSets& s) {
    const std::uint64_t kinds[] = {s.queens, s.rooks, s.bishops, s.knights, s.pawns};
    static constexpr char letters[] = "QRBNP";
    std::string text;
    for (const std::uint64_t side : {s.white, s.black}) {
        text += text.empty() ? "K" : "vK";
        for (int k = 0; k < 5; ++k) text.append(static_cast<std::size_t>(std::popcount(kinds[k] & side)), letters[k]);
    }
    int men = 0;
    return library_name(text, men);
}

void probe_root_apart(void* context) { probe_dtz(*static_cast<const PieceSets*>(context)); }

// A root whose DTZ table the load could not judge is ranked first in a child process: a
// table that ends it or makes the library write is dropped, and the user told.
void judge_unread_dtz(const PieceSets& s) {
    if (dtz_unread.empty()) return;
    const std::string material = sets_material(s);
    if (std::find(dtz_unread.begin(), dtz_unread.end(), material) == dtz_unread.end()) return;
    const unsigned wdl = tb_probe_wdl(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns,
                                      0, 0, s.ep, s.white_to_move);
    if (wdl == TB_RESULT_FAILED || wdl == TB_DRAW) return;   // the DTZ table is not read here
    PieceSets sets = s;
    const IsolatedRun run = run_isolated(probe_root_apart, &sets, RootCheckQuietSeconds);
    if (!run.ran) return;
    if (run.completed && run.said.empty()) {
        dtz_unread.erase(std::remove(dtz_unread.begin(), dtz_unread.end(), material), dtz_unread.end());
        return;
    }
    const std::string notice = drop_damaged_dtz(material);
    if (!notice.empty()) search_reports.notice(notice.c_str());
}

// The root's outcome, and the list kept to the moves of the best rank when the tables
// hold the root.
TablebaseOutcome rank_root(MoveList& root_list, const Board& board, bool rule50_counts, SearchThread& thread) {
    if (board.man_count > tables_largest || board.castle_flags != 0) return TablebaseOutcome::NotInTables;
    const PieceSets s = piece_sets(board);
    judge_unread_dtz(s);
    if (tables_largest == 0) return TablebaseOutcome::NotInTables;
    static TbRootMoves ranked;   // large: kept out of the stack; main thread only
    const unsigned rule50 = static_cast<unsigned>(board.halfmove_clock);
    if (!probe_root_ranks(s, rule50, rule50_counts, ranked)) return TablebaseOutcome::NotInTables;
    thread.state.stats.tb_hits++;

    // The best rank among the list's moves decides what is kept.
    int rank[MoveListCapacity];
    int best = root_move_ranks(root_list, ranked, rank);
    if (best == NoRank) return TablebaseOutcome::NotInTables;
    // The border between a win and a draw: a win the fifty-move rule would spoil ranks
    // below it when the rule counts.
    const int win_rank = rule50_counts ? RankWinWithinRule : RankAnyWin;
    const TablebaseOutcome outcome = best >= win_rank    ? TablebaseOutcome::Win
                                     : best <= -win_rank ? TablebaseOutcome::Loss
                                                         : TablebaseOutcome::Draw;
    if (outcome == TablebaseOutcome::Loss) longest_defence(root_list, rank, best, s, rule50);
    if (outcome == TablebaseOutcome::Win && rule50_counts) nearest_zeroing(root_list, rank, best, s, rule50);
    keep_best_ranked(root_list, rank, best);
    return outcome;
}

}  // namespace

int tablebase_largest() { return tables_largest; }

TablebaseSearch tablebase_search_start(MoveList& root_list, const Board& board, SearchThread& thread) {
    TablebaseSearch search;
    if (tables_largest == 0) return search;
    search.active = true;
    search.probe_limit = std::min(option_get_spin(OptionId::SyzygyProbeLimit), tables_largest);
    search.probe_depth = option_get_spin(OptionId::SyzygyProbeDepth);
    search.rule50 = option_get_bool(OptionId::Syzygy50MoveRule);
    search.root = rank_root(root_list, board, search.rule50, thread);
    return search;
}

int tablebase_root_score(const TablebaseSearch& search, int score) {
    if (search.root == TablebaseOutcome::NotInTables || score_is_mate(score) || score_is_tablebase(score)) return score;
    if (search.root == TablebaseOutcome::Win) return ScoreTablebaseWin - 1;
    if (search.root == TablebaseOutcome::Loss) return -(ScoreTablebaseWin - 1);
    return ScoreDraw;
}

bool tablebase_probe(const TablebaseSearch& search, const Board& board, int depth, int height, SearchThread& thread,
                     int& score, int& bound) {
    // The tables hold positions whose fifty-move counter is zero: reached by a capture or a
    // pawn move, not by a null move (whose zeroed clock serves the repetition test alone).
    // Probing a null move's reply would give a whole null-move search a tablebase bound
    // (every position with the winning side's men "wins" once the other side may pass),
    // and those bounds would cut away the lines in which the search finds its mates.
    if (board.man_count > search.probe_limit || board.halfmove_clock != 0 || board.castle_flags != 0 ||
        depth < search.probe_depth || height == thread.state.null_reply_height)
        return false;
    const PieceSets s = piece_sets(board);
    const unsigned result = tb_probe_wdl(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns,
                                         0, 0, s.ep, s.white_to_move);
    if (result == TB_RESULT_FAILED) return false;
    thread.state.stats.tb_hits++;
    const unsigned wdl = result;   // tb_probe_wdl returns the bare value
    if (wdl == TB_WIN || (wdl == TB_CURSED_WIN && !search.rule50)) {
        score = ScoreTablebaseWin - height;
        bound = BoundLower;
    } else if (wdl == TB_LOSS || (wdl == TB_BLESSED_LOSS && !search.rule50)) {
        score = -ScoreTablebaseWin + height;
        bound = BoundUpper;
    } else {
        score = ScoreDraw;
        bound = BoundExact;
    }
    return true;
}

}  // namespace veskar
