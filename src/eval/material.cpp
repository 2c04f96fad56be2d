// Material entries and their lookup in a caller's material table.
#include "eval/material.h"

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <mutex>

#include "eval/evaluate.h"
#include "eval/weights.h"
#include "platform/platform.h"
#include "settings/options.h"

namespace veskar {

// Derives from the piece counts alone everything the evaluation needs to know about material: the
// score, the game phase, a winning scale per side, and flags and a code that select special rules.
// material_get looks in the caller's table and on a miss has material_compute fill the entry,
// which then replaces whatever the slot held. The piece values are one shared set of defaults,
// overwritten from the options before the first entry is computed. Entries keep weighted scores,
// so a table has to be cleared when the material weights change.
PieceValues piece_values = {83, 100, 325, 305, 325, 320, 490, 510, 975, 1000, 45, 65};

// The phase weight of the full opening set of both sides (four minor pieces, two rooks
// and a queen each): at it or above the phase is the opening's, at 0 the endgame's.
constexpr int OpeningWeight = 24;

namespace {

// The piece values are read once per process, at the first table miss of any thread;
// several threads may miss at the same moment.
std::once_flag piece_values_once;
// Lets later misses skip call_once with one atomic read, and tells piece_values_loaded whether the
// options were taken over.
std::atomic<bool> piece_values_done{false};

// Men of one colour, kings not counted.
struct SideCounts {
    int pawns, knights, bishops, rooks, queens;
    int pieces() const { return knights + bishops + rooks + queens; }
    int men() const { return pieces() + pawns; }
    int minors() const { return knights + bishops; }
    int weight() const { return knights + bishops + 2 * rooks + 4 * queens; }   // the phase weight
};

// kind_count holds White and Black side by side for each kind, so adding the colour picks the
// side. The values are placed by position and must follow the member order of SideCounts.
SideCounts side_counts(const Board& board, int colour) {
    return {board.kind_count[0 + colour], board.kind_count[2 + colour], board.kind_count[4 + colour],
            board.kind_count[6 + colour], board.kind_count[8 + colour]};
}

// What a side has, for the recogniser table: a king alone, one man, or one piece and a pawn.
enum SideShape { KingAlone, LoneBishop, LoneKnight, LonePawn, LoneQueen, LoneRook,
                 BishopPawn, KnightPawn, RookPawn, OtherShape };

// Sorts by the total of men first, so the tests below need to look at one kind only. With one man,
// whatever is left after four tests is a rook.
SideShape side_shape(const SideCounts& s) {
    switch (s.men()) {
        case 0: return KingAlone;
        case 1:
            if (s.bishops == 1) return LoneBishop;
            if (s.knights == 1) return LoneKnight;
            if (s.pawns == 1) return LonePawn;
            if (s.queens == 1) return LoneQueen;
            return LoneRook;
        case 2:
            // Two pieces or two pawns are not a listed shape, and neither is a queen with a pawn.
            if (s.pawns != 1) return OtherShape;
            if (s.bishops == 1) return BishopPawn;
            if (s.knights == 1) return KnightPawn;
            if (s.rooks == 1) return RookPawn;
            return OtherShape;
        default: return OtherShape;
    }
}

std::uint8_t recogniser_code_of(SideShape w, SideShape b) {
    if (w == OtherShape || b == OtherShape) return RecogNone;   // no row has it: most sets of men
    struct Row { SideShape white, black; RecogniserCode code; };
    static constexpr Row rows[] = {
        {KingAlone, KingAlone, RecogKK},     {LoneBishop, KingAlone, RecogKBK},
        {KingAlone, LoneBishop, RecogKKB},   {LoneKnight, KingAlone, RecogKNK},
        {KingAlone, LoneKnight, RecogKKN},   {LonePawn, KingAlone, RecogKPK},
        {KingAlone, LonePawn, RecogKKP},     {LoneQueen, LoneQueen, RecogKQKQ},
        {LoneQueen, LonePawn, RecogKQKP},    {LonePawn, LoneQueen, RecogKPKQ},
        {LoneRook, LoneRook, RecogKRKR},     {LoneRook, LonePawn, RecogKRKP},
        {LonePawn, LoneRook, RecogKPKR},     {LoneBishop, LoneBishop, RecogKBKB},
        {LoneBishop, LonePawn, RecogKBKP},   {LonePawn, LoneBishop, RecogKPKB},
        {BishopPawn, KingAlone, RecogKBPK},  {KingAlone, BishopPawn, RecogKKBP},
        {LoneKnight, LoneKnight, RecogKNKN}, {LoneKnight, LonePawn, RecogKNKP},
        {LonePawn, LoneKnight, RecogKPKN},   {KnightPawn, KingAlone, RecogKNPK},
        {KingAlone, KnightPawn, RecogKKNP},  {RookPawn, LoneRook, RecogKRPKR},
        {LoneRook, RookPawn, RecogKRKRP},    {BishopPawn, LoneBishop, RecogKBPKB},
        {LoneBishop, BishopPawn, RecogKBKBP},
    };
    for (const Row& row : rows) {
        if (row.white == w && row.black == b) return row.code;
    }
    return RecogNone;
}

// s is the side that receives the flags and o its opponent, so the caller runs it once each way
// round.
std::uint8_t colour_flags(const SideCounts& s, const SideCounts& o) {
    std::uint8_t flags = 0;
    // Pawns with bishops or with no piece at all qualify. The blockade flag further needs at most
    // one bishop and an opponent who has a piece.
    if (s.pawns >= 1 && s.knights == 0 && s.rooks == 0 && s.queens == 0) {
        flags |= ColourFlagPawnsBishops;
        if (s.bishops <= 1 && o.pieces() >= 1) flags |= ColourFlagBlockade;
    }
    if (s.knights == 1 && s.pawns == 1 && s.bishops == 0 && s.rooks == 0 && s.queens == 0 && o.pieces() >= 1)
        flags |= ColourFlagKnightPawn;
    // The danger is to the king of s, but it is the opponent's pieces that are counted; a second
    // queen also serves as the other piece.
    if (o.queens >= 1 && o.pieces() >= 2) flags |= ColourFlagKingDanger;
    return flags;
}

// Gives how much of a lead this side may keep, from 0 for none to 16 for all of it. The opponent's
// scale comes from a separate call, so one side can be at 0 while the other is at 16.
std::uint8_t scale_of(const SideCounts& s, const SideCounts& o) {
    const int m = s.weight();
    const int m_opp = o.weight();
    const bool two_knights = m == 2 && s.knights == 2;
    if (s.pawns == 0) {
        // A lone bishop or knight without pawns cannot force mate.
        if (m == 1) return 0;
        // Two knights keep a trace only against a king with pawns and no piece, where the opponent
        // may still have a pawn move; otherwise they score as a draw.
        if (two_knights) return (m_opp == 0 && o.pawns > 0) ? 1 : 0;
        if (m == 2 && s.bishops == 2 && o.knights == 1 && o.pieces() == 1) return 8;
        // Without pawns a lead of two weight points is needed: rook against bare king is 2 - 0 and
        // keeps 16, rook against bishop is 2 - 1 and keeps 2. A queen and a rook together keep 16
        // whatever they face.
        return (m - m_opp > 1 || s.rooks + 2 * s.queens > 2) ? 16 : 2;
    }
    if (s.pawns == 1) {
        // With no minor piece or rook to give up for the last pawn, the opponent leaves the scale
        // full, even if it has a queen.
        if (o.minors() == 0 && o.rooks == 0) return 16;
        // A single minor piece with its pawn, or two knights with theirs, keeps a quarter once the
        // opponent has a minor piece or a rook.
        if (m == 1 || two_knights) return 4;
        if (s.rooks + 2 * s.queens > 2) return 16;
        // The opponent has a rook here, as the first test sent away the other cases. Rook and pawn
        // against rook is 2 to 2 and stays at 16.
        if (o.minors() == 0) return m < m_opp ? 8 : 16;
        // Against a minor piece equal weight is not enough: rook and pawn against two bishops is 2
        // to 2 and gets 8.
        return m <= m_opp ? 8 : 16;
    }
    return 16;
}

int piece_sum_opening(const SideCounts& s) {
    const PieceValues& v = piece_values;
    return s.knights * v.knight_opening + s.bishops * v.bishop_opening + s.rooks * v.rook_opening +
           s.queens * v.queen_opening;
}

// Every term is White minus Black. The corrections are added to the plain sums first and the
// material weight is applied once at the end, so it scales them too.
void material_score(const SideCounts& w, const SideCounts& b, MaterialEntry& entry) {
    const PieceValues& v = piece_values;
    int opening = (w.pawns - b.pawns) * v.pawn_opening + (w.knights - b.knights) * v.knight_opening +
                  (w.bishops - b.bishops) * v.bishop_opening + (w.rooks - b.rooks) * v.rook_opening +
                  (w.queens - b.queens) * v.queen_opening;
    int endgame = (w.pawns - b.pawns) * v.pawn_endgame + (w.knights - b.knights) * v.knight_endgame +
                  (w.bishops - b.bishops) * v.bishop_endgame + (w.rooks - b.rooks) * v.rook_endgame +
                  (w.queens - b.queens) * v.queen_endgame;

    // The side with more piece material and fewer pawns has traded pawns for a piece:
    // its pieces are worth a little more than the plain sum says.
    const int white_pieces = piece_sum_opening(w);
    const int black_pieces = piece_sum_opening(b);
    const int bonus = eval_weights.exchange_bonus;
    // Both conditions must hold. With the default values a knight for three pawns is 325 - 249 =
    // 76 in the opening, and the bonus is added to that; a knight ahead with equal pawns gets
    // none.
    if (white_pieces > black_pieces && w.pawns < b.pawns) {
        opening += bonus;
        endgame += bonus;
    } else if (black_pieces > white_pieces && b.pawns < w.pawns) {
        opening -= bonus;
        endgame -= bonus;
    }

    // When both sides have a pair, the two corrections cancel.
    if (w.bishops >= 2) {
        opening += v.bishop_pair_opening;
        endgame += v.bishop_pair_endgame;
    }
    if (b.bishops >= 2) {
        opening -= v.bishop_pair_opening;
        endgame -= v.bishop_pair_endgame;
    }

    if (w.pieces() == 0 && b.pieces() == 0) {
        const int more = w.pawns - b.pawns;
        const int kp = eval_weights.king_pawn_endgame_bonus;
        // The bonus stops at two pawns: a lead of four earns the same 2 * kp as a lead of two. The
        // opening score is left alone.
        if (more >= 2) endgame += 2 * kp;
        else if (more == 1) endgame += kp;
        else if (more == -1) endgame -= kp;
        else if (more <= -2) endgame -= 2 * kp;
    }

    // In a rook ending the extra pawn is worth less than elsewhere.
    if (w.pieces() == 1 && w.rooks == 1 && b.pieces() == 1 && b.rooks == 1) {
        // Taken off once, however large the pawn lead, and always against the side with more
        // pawns.
        if (w.pawns > b.pawns) endgame -= eval_weights.rook_pawn_endgame_penalty;
        else if (b.pawns > w.pawns) endgame += eval_weights.rook_pawn_endgame_penalty;
    }

    entry.opening = apply_weight(opening, eval_weights.weight_material);
    entry.endgame = apply_weight(endgame, eval_weights.weight_material);
}

}  // namespace

void material_compute(const Board& board, MaterialEntry& entry) {
    const SideCounts w = side_counts(board, White);
    const SideCounts b = side_counts(board, Black);

    entry.lock = static_cast<std::uint32_t>(board.material_key >> 32);
    entry.recogniser_code = recogniser_code_of(side_shape(w), side_shape(b));

    entry.flags = 0;
    const std::uint8_t code = entry.recogniser_code;
    const bool bare = w.pawns + b.pawns + w.rooks + b.rooks + w.queens + b.queens == 0 &&
                      w.minors() + b.minors() <= 1;
    if (bare || code == RecogKPK || code == RecogKKP || code == RecogKBKB || code == RecogKBPK ||
        code == RecogKKBP)
        entry.flags |= MatFlagRecog;
    if (w.bishops == 1 && b.bishops == 1 && w.knights + w.rooks + w.queens == 0 &&
        b.knights + b.rooks + b.queens == 0 && std::abs(w.pawns - b.pawns) <= 2)
        entry.flags |= MatFlagBishops;

    entry.cflags[White] = colour_flags(w, b);
    entry.cflags[Black] = colour_flags(b, w);

    entry.scale[White] = scale_of(w, b);
    entry.scale[Black] = scale_of(b, w);
    if (code == RecogKQKQ || code == RecogKRKR) {
        entry.scale[White] = 0;
        entry.scale[Black] = 0;
    }

    const int weight = w.weight() + b.weight();
    entry.phase = static_cast<std::int16_t>((PhaseEndgame * std::max(0, OpeningWeight - weight) + OpeningWeight / 2) /
                                            OpeningWeight);

    material_score(w, b, entry);
}

void material_get(const Board& board, MaterialTable& table, MaterialEntry& entry) {
    MaterialEntry& slot = table.entries[static_cast<std::uint32_t>(board.material_key) & static_cast<std::uint32_t>(table.mask)];
    if (slot.lock == static_cast<std::uint32_t>(board.material_key >> 32)) {
        entry = slot;
        return;
    }
    // The piece values are read here, once per process, unlike the other weights, which
    // their readers take again after every setoption: a value of PO .. BPE set after the
    // first material evaluation is stored and listed but never used.
    if (!piece_values_done.load(std::memory_order_acquire)) {
        std::call_once(piece_values_once, piece_values_read);
    }
    material_compute(board, entry);
    // The new entry replaces the old one without a lock, which works because a table belongs to
    // one caller.
    slot = entry;
}


// These take effect for entries computed afterwards; entries already in a table keep the scores
// made with the former settings.
void material_read_options() {
    eval_weights.weight_material = weight_from_percent(option_get_spin(OptionId::Material));
    eval_weights.exchange_bonus = option_get_spin(OptionId::ExchangeBonus);
    eval_weights.king_pawn_endgame_bonus = option_get_spin(OptionId::KingPawnEndgameBonus);
    eval_weights.rook_pawn_endgame_penalty = option_get_spin(OptionId::RookPawnEndgamePenalty);
}

// Once per process (see piece_values_once): these options have no on-change hook, so a
// value set after the first material evaluation is stored and listed but never read.
void piece_values_read() {
    PieceValues& v = piece_values;
    v.pawn_opening = option_get_spin(OptionId::PawnOpening);
    v.pawn_endgame = option_get_spin(OptionId::PawnEndgame);
    v.knight_opening = option_get_spin(OptionId::KnightOpening);
    v.knight_endgame = option_get_spin(OptionId::KnightEndgame);
    v.bishop_opening = option_get_spin(OptionId::BishopOpening);
    v.bishop_endgame = option_get_spin(OptionId::BishopEndgame);
    v.rook_opening = option_get_spin(OptionId::RookOpening);
    v.rook_endgame = option_get_spin(OptionId::RookEndgame);
    v.queen_opening = option_get_spin(OptionId::QueenOpening);
    v.queen_endgame = option_get_spin(OptionId::QueenEndgame);
    v.bishop_pair_opening = option_get_spin(OptionId::BishopPairOpening);
    v.bishop_pair_endgame = option_get_spin(OptionId::BishopPairEndgame);
    // Stored last and with release order, so a thread that sees true through the acquire load also
    // sees all twelve values.
    piece_values_done.store(true, std::memory_order_release);
}

bool piece_values_loaded() { return piece_values_done.load(std::memory_order_acquire); }

}  // namespace veskar
