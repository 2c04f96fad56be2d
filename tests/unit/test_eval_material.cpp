// Material entries: recogniser codes, flags, colour flags, scales, phase and balance,
// the material weight, and the per-thread cache.
#include "eval_fixture.h"

namespace veskar::test {
namespace {

using Material = EvalTest;

MaterialEntry entry_of(const std::string& fen) {
    auto board = board_of(fen);
    MaterialEntry e;
    material_get(*board, test::eval_caches().material, e);
    return e;
}

struct MaterialCase {
    const char* name;
    const char* fen;
    int code, flags, cflags_white, cflags_black, scale_white, scale_black, phase, opening, endgame;
};

const MaterialCase material_cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 8, 8, 16, 16, 0, 0, 0},
    {"KPK", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 6, 1, 1, 0, 16, 2, 256, 83, 130},
    {"KKP", "4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", 7, 1, 0, 1, 2, 16, 256, -83, -130},
    {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1, 1, 0, 0, 2, 2, 256, 0, 0},
    {"KNNK", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 0, 0, 0, 0, 0, 2, 235, 650, 610},
    // The pawn lets the knights mate: White 1; Black keeps 8 (pawn against minors).
    {"KNNKP", "4k3/4p3/8/8/8/8/8/1N2K1N1 w - - 0 1", 0, 0, 0, 3, 1, 8, 235, 587, 530},
    {"KQKQ", "q3k3/8/8/8/8/8/8/3QK3 w - - 0 1", 8, 0, 0, 0, 0, 0, 171, 0, 0},
    {"KRKR", "r3k3/8/8/8/8/8/8/4K2R w - - 0 1", 11, 0, 0, 0, 0, 0, 213, 0, 0},
    {"KRPKR", "r3k3/8/8/8/8/8/4P3/4K2R w - - 0 1", 24, 0, 0, 0, 16, 2, 213, 83, 90},
    // Knight against three pawns: the exchange correction adds 20 to both.
    {"KNKPPP", "4k3/5ppp/8/8/8/8/8/4K1N1 w - - 0 1", 0, 0, 0, 3, 0, 16, 245, 96, 25},
    {"KBKB", "4k3/8/3b4/8/8/8/8/2B1K3 w - - 0 1", 14, 3, 0, 0, 0, 0, 235, 0, 0},
    {"KBPK", "1k6/8/P7/8/8/8/8/2B1K3 w - - 0 1", 17, 1, 1, 0, 16, 2, 245, 408, 420},
    {"KNPK", "k7/P7/8/8/8/8/8/1N2K3 w - - 0 1", 22, 0, 0, 0, 16, 2, 245, 408, 405},
    // Bishop pair against two knights, queens on: king danger for both sides; no pawns
    // and equal weight: 2 each.
    {"bishop pair", "1n1qk1n1/8/8/8/8/8/8/2BQKB2 w - - 0 1", 0, 0, 8, 8, 2, 2, 128, 45, 95},
    // Pawn endings: two pawns up doubles the king-pawn bonus.
    {"KPPK", "4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1", 0, 0, 1, 0, 16, 2, 256, 166, 260},
    // Two bishops against a lone knight, no pawns: 8.
    {"KBBKN", "4k1n1/8/8/8/8/8/8/2B1KB2 w - - 0 1", 0, 0, 0, 0, 8, 0, 224, 370, 400},
    // A lone rook against a lone minor: M - M' = 1 is not enough, 2 for the rook side.
    {"KRKB", "4kb2/8/8/8/8/8/8/4K2R w - - 0 1", 0, 0, 0, 0, 2, 0, 224, 165, 190},
};

TEST_F(Material, EntriesOfTheExamples) {
    for (const MaterialCase& c : material_cases) {
        const MaterialEntry e = entry_of(c.fen);
        EXPECT_EQ(e.recogniser_code, c.code) << c.name;
        EXPECT_EQ(e.flags, c.flags) << c.name;
        EXPECT_EQ(e.cflags[White], c.cflags_white) << c.name;
        EXPECT_EQ(e.cflags[Black], c.cflags_black) << c.name;
        EXPECT_EQ(e.scale[White], c.scale_white) << c.name;
        EXPECT_EQ(e.scale[Black], c.scale_black) << c.name;
        EXPECT_EQ(e.phase, c.phase) << c.name;
        EXPECT_EQ(e.opening, c.opening) << c.name;
        EXPECT_EQ(e.endgame, c.endgame) << c.name;
    }
}

TEST_F(Material, RecogniserCodesOfSmallEndgames) {
    struct Case {
        const char* fen;
        int code;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 2},    {"2b1k3/8/8/8/8/8/8/4K3 w - - 0 1", 3},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 4},    {"1n2k3/8/8/8/8/8/8/4K3 w - - 0 1", 5},
        {"4k3/4p3/8/8/8/8/8/3QK3 w - - 0 1", 9},   {"3qk3/8/8/8/8/8/4P3/4K3 w - - 0 1", 10},
        {"4k3/4p3/8/8/8/8/8/R3K3 w - - 0 1", 12},  {"r3k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 13},
        {"4k3/4p3/8/8/8/8/8/2B1K3 w - - 0 1", 15}, {"2b1k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 16},
        {"2b1k3/4p3/8/8/8/8/8/4K3 w - - 0 1", 18}, {"1n2k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 19},
        {"4k3/4p3/8/8/8/8/8/1N2K3 w - - 0 1", 20}, {"1n2k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 21},
        {"1n2k3/4p3/8/8/8/8/8/4K3 w - - 0 1", 23},  {"r3k3/4p3/8/8/8/8/8/R3K3 w - - 0 1", 25},
        {"2b1k3/8/8/8/8/8/4P3/2B1K3 w - - 0 1", 26}, {"2b1k3/4p3/8/8/8/8/8/2B1K3 w - - 0 1", 27},
        // Sets the table does not name get 0: a lone queen, knight against bishop,
        // two pieces against none.
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 0},     {"2b1k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", 0},   {"4k3/8/8/8/8/8/4PP2/4K3 w - - 0 1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(entry_of(c.fen).recogniser_code, c.code) << c.fen;
}

TEST_F(Material, WeightZeroClearsOnlyTheBalance) {
    std::vector<MaterialEntry> reference;
    for (const MaterialCase& c : material_cases) reference.push_back(entry_of(c.fen));
    OptionScope scope({{"Material", "0"}});
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const MaterialEntry e = entry_of(material_cases[i].fen);
        const MaterialEntry& r = reference[i];
        EXPECT_EQ(e.opening, 0) << material_cases[i].name;
        EXPECT_EQ(e.endgame, 0) << material_cases[i].name;
        EXPECT_EQ(e.recogniser_code, r.recogniser_code);
        EXPECT_EQ(e.flags, r.flags);
        EXPECT_EQ(e.cflags[White], r.cflags[White]);
        EXPECT_EQ(e.cflags[Black], r.cflags[Black]);
        EXPECT_EQ(e.scale[White], r.scale[White]);
        EXPECT_EQ(e.scale[Black], r.scale[Black]);
        EXPECT_EQ(e.phase, r.phase);
    }
}

TEST_F(Material, WeightTruncatesTowardZero) {
    // Knight against three pawns at 50 percent (weight 128): 96 -> 48, 25 -> 12; the
    // mirrored position gives -48 and -12, not -49 and -13.
    OptionScope scope({{"Material", "50"}});
    const char* fen = "4k3/5ppp/8/8/8/8/8/4K1N1 w - - 0 1";
    const MaterialEntry e = entry_of(fen);
    EXPECT_EQ(e.opening, 48);
    EXPECT_EQ(e.endgame, 12);
    const MaterialEntry m = entry_of(mirror_fen(fen));
    EXPECT_EQ(m.opening, -48);
    EXPECT_EQ(m.endgame, -12);
}

TEST_F(Material, CorrectionOptionsAreRead) {
    OptionScope scope({{"Vesk Exchange Bonus", "50"}, {"Vesk King Pawn Endgame Bonus", "7"},
                       {"Vesk Rook Pawn Endgame Penalty", "33"}});
    EXPECT_EQ(entry_of("4k3/5ppp/8/8/8/8/8/4K1N1 w - - 0 1").opening, 76 + 50);
    EXPECT_EQ(entry_of("4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1").endgame, 200 + 14);
    EXPECT_EQ(entry_of("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1").endgame, 100 + 7);
    EXPECT_EQ(entry_of("r3k3/8/8/8/8/8/4P3/4K2R w - - 0 1").endgame, 100 - 33);
    EXPECT_EQ(entry_of("r3k3/4p3/8/8/8/8/8/4K2R w - - 0 1").endgame, -100 + 33);
}

TEST_F(Material, CachedEntryIsTheComputedOne) {
    // A hit returns the stored copy; a slot taken by another material set is replaced.
    auto a = board_of("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    MaterialEntry first, second, direct;
    material_get(*a, test::eval_caches().material, first);
    material_get(*a, test::eval_caches().material, second);
    material_compute(*a, direct);
    auto same = [](const MaterialEntry& x, const MaterialEntry& y) {
        return x.lock == y.lock && x.recogniser_code == y.recogniser_code && x.flags == y.flags &&
               x.cflags[0] == y.cflags[0] && x.cflags[1] == y.cflags[1] && x.scale[0] == y.scale[0] &&
               x.scale[1] == y.scale[1] && x.phase == y.phase && x.opening == y.opening && x.endgame == y.endgame;
    };
    EXPECT_TRUE(same(first, direct));
    EXPECT_TRUE(same(second, direct));
    EXPECT_EQ(first.lock, static_cast<std::uint32_t>(a->material_key >> 32));

    // Under a changed weight the cached entry stays until it is replaced.
    option_set("Material", "0");
    material_read_options();
    material_get(*a, test::eval_caches().material, second);
    EXPECT_EQ(second.opening, 83);
    cache_table_clear(test::eval_caches().material);
    material_get(*a, test::eval_caches().material, second);
    EXPECT_EQ(second.opening, 0);
    option_set("Material", "100");
    material_read_options();
}

}  // namespace
}  // namespace veskar::test
