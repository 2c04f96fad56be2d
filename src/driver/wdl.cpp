// The win/draw/loss model. With m = material / 58 and a score s in centipawns,
//     win(s)  = 1 / (1 + exp(-(s - a) / b)),   a = A0 + A1 m,   b = B0 + B1 m,
//     loss(s) = win(-s),   draw = 1 - win - loss:
// the score a side needs to win half its games (a) and how fast the rate rises about it
// (b) grow with the material left, since more pieces leave more chances to both sides.
#include "driver/wdl.h"

#include <algorithm>
#include <cmath>

#include "board/square.h"
#include "eval/score.h"

namespace veskar {

namespace {

// The fitted constants, the one place they are kept. They come from scripts/wdl-counts.txt:
// FITTED_FROM
// Refit with `scripts/wdl_fit.py fit`, which reads that file and prints them.
constexpr double CentreBase = 100.0;     // A0
constexpr double CentreSlope = 100.0;    // A1
constexpr double SpreadBase = 60.0;      // B0
constexpr double SpreadSlope = 20.0;     // B1
constexpr double MaterialNorm = 58.0;
constexpr int MaterialCap = 78;

// Win per mille of a score, rounded.
int win_permille(int score, int material) {
    const double m = static_cast<double>(material) / MaterialNorm;
    const double centre = CentreBase + CentreSlope * m;
    const double spread = SpreadBase + SpreadSlope * m;
    const double win = 1.0 / (1.0 + std::exp(-(static_cast<double>(score) - centre) / spread));
    return static_cast<int>(std::lround(win * 1000.0));
}

}  // namespace

int wdl_material(const Board& board) {
    const auto count = [&board](int white, int black) {
        return board.kind_count[piece_to_index[white]] + board.kind_count[piece_to_index[black]];
    };
    const int material = count(WhitePawn, BlackPawn) + 3 * (count(WhiteKnight, BlackKnight) + count(WhiteBishop, BlackBishop)) +
                         5 * count(WhiteRook, BlackRook) + 9 * count(WhiteQueen, BlackQueen);
    return std::min(material, MaterialCap);
}

Wdl wdl_model(int score, int material) {
    material = std::clamp(material, 0, MaterialCap);
    int win = win_permille(score, material);
    int loss = win_permille(-score, material);
    // Both rounded up past 1000 together: the larger gives way, so that -score still
    // mirrors score.
    const int over = win + loss - 1000;
    if (over > 0) (win > loss ? win : loss) -= over;
    return Wdl{win, 1000 - win - loss, loss};
}

Wdl wdl_of_score(int score, int material, bool tablebase_draw) {
    if (score_is_mate(score) || score_is_tablebase(score)) return score > 0 ? Wdl{1000, 0, 0} : Wdl{0, 0, 1000};
    if (tablebase_draw && score == ScoreDraw) return Wdl{0, 1000, 0};
    return wdl_model(score, material);
}

}  // namespace veskar
