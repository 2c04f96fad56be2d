// The transposition table: sizing from "Hash", the found-key and replacement rules of a
// store, the date refresh and the hashfull count, the empty table that allocation and
// clearing leave (one fill thread or several), and the score conversions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "driver/startup.h"
#include "eval/score.h"
#include "search/tt.h"
#include "settings/options.h"

namespace veskar {
namespace {

// All tests here share one 4 MB table, allocated once for the suite; each test clears it first, so
// no entry or date passes from one test to the next.
class TransTableTest : public ::testing::Test {
protected:
    // The option goes in before the allocation because the table is sized from it, and the free
    // first lets go of any table that start-up or an earlier suite left behind.
    static void SetUpTestSuite() {
        start_up_init();
        option_set("Hash", "4");
        tt_free();
        tt_alloc();
    }
    // Frees the shared table and sets the options up anew, so that suites running later do not
    // inherit a "Hash" of 4.
    static void TearDownTestSuite() {
        tt_free();
        options_init();
    }
    // The order matters: clearing puts the date back to 0, and the new search then moves on from
    // there, so each test starts with an empty table and a used count of zero.
    void SetUp() override {
        tt_clear();
        tt_new_search();
    }

    // Keys of one cluster: same low half, different high halves.
    static HashKey cluster_key(std::uint32_t low, std::uint32_t high) {
        // The cast comes before the shift: shifting a 32-bit value by 32 would be undefined.
        return static_cast<HashKey>(high) << 32 | low;
    }
};

// The slot count is a power of two at 16 bytes a slot, rounded down: 100 MB gives 1 << 22 slots,
// which is 64 MB. Below 4 it falls back to 1 << 20, so 3 gives more slots than 4 does; above 1024
// it stays at 1 << 26.
TEST(TransTableSize, SlotsFollowTheHashOptionWithinItsLimits) {
    struct Case { int megabytes; std::uint64_t slots; };
    const Case cases[] = {
        {32, 1u << 21},  {100, 1u << 22}, {1024, 1u << 26}, {4, 1u << 18},
        {3, 1u << 20},   {0, 1u << 20},   {-7, 1u << 20},   {5000, 1u << 26},
        {1025, 1u << 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.megabytes);
        EXPECT_EQ(tt_slot_count(c.megabytes), c.slots);
    }
}

TEST(TransTableSize, AllocationHasThreeSpareEntries) {
    start_up_init();
    option_set("Hash", "32");
    tt_free();
    tt_alloc();
    // The mask covers only the power of two, while the capacity also counts the spare entries:
    // 2097151 against 2097155.
    EXPECT_EQ(trans_table.mask, (1u << 21) - 1);
    EXPECT_EQ(tt_capacity(), static_cast<double>((1u << 21) + 3));
    // A value below 4 gives the table's own 16 MB.
    option_set("Hash", "2");
    tt_free();
    tt_alloc();
    EXPECT_EQ(trans_table.mask, (1u << 20) - 1);
    tt_free();
    EXPECT_EQ(tt_capacity(), 0.0);
    options_init();
}

TEST_F(TransTableTest, ProbeFindsOnlyTheWholeKey) {
    const HashKey key = cluster_key(0x1234, 0xABCD);
    TtHit hit;
    EXPECT_FALSE(tt_probe(key, hit));
    tt_store(key, 0x0123, 7, BoundExact, -250);
    ASSERT_TRUE(tt_probe(key, hit));
    EXPECT_EQ(hit.move, 0x0123);
    EXPECT_EQ(hit.depth, 7);
    EXPECT_EQ(hit.flags, BoundExact);
    EXPECT_EQ(hit.score, -250);
    EXPECT_FALSE(tt_probe(cluster_key(0x1234, 0xABCE), hit));
}

TEST_F(TransTableTest, ShallowerStoreKeepsScoreAndBoundButRefreshesDate) {
    const HashKey key = cluster_key(0x40, 1);
    tt_store(key, 0x0100, 9, BoundLower, 120);
    tt_new_search();
    EXPECT_EQ(tt_used_count(), 0.0);
    tt_store(key, 0x0200, 4, BoundUpper, -60);
    TtHit hit;
    ASSERT_TRUE(tt_probe(key, hit));
    EXPECT_EQ(hit.depth, 9);
    EXPECT_EQ(hit.flags, BoundLower);
    EXPECT_EQ(hit.score, 120);
    EXPECT_EQ(hit.move, 0x0100);
    // The refresh gave the entry the new date: counted once as used, and a later store
    // in the same search is not counted again.
    EXPECT_EQ(tt_used_count(), 1.0);
    tt_store(key, 0x0200, 3, BoundUpper, -60);
    EXPECT_EQ(tt_used_count(), 1.0);
}

// The fill is the count over the capacity in per mille, and never more than 1000:
// threads refreshing one entry at once may each count it, so the count can pass the
// capacity.
TEST_F(TransTableTest, HashfullIsPerMilleAndNeverAboveAThousand) {
    const std::int64_t capacity = trans_table.capacity;
    struct Case {
        std::int64_t used;
        double per_mille;
    };
    const Case cases[] = {{0, 0.0}, {capacity / 2, 500.0}, {capacity, 1000.0}, {capacity + 7, 1000.0},
                          {2 * capacity, 1000.0}};
    for (const Case& c : cases) {
        trans_table.used.store(c.used, std::memory_order_relaxed);
        EXPECT_NEAR(tt_hashfull(), c.per_mille, 0.01) << c.used << " of " << capacity;
    }
    tt_new_search();
    EXPECT_EQ(tt_hashfull(), 0.0);
}

// Threads that write the same entries at the same time count each entry once: the count
// equals the entries that carry the search's date, so the fill is the table's true fill.
TEST_F(TransTableTest, EntriesWrittenByThreadsAtOnceAreCountedOnce) {
    constexpr int Threads = 4;
    constexpr std::uint32_t Keys = 40000;
    std::atomic<int> ready{0};
    auto writer = [&ready](int thread) {
        ready.fetch_add(1);
        while (ready.load() < Threads) {
        }
        for (std::uint32_t i = 0; i < Keys; ++i)
            tt_store(cluster_key(i * 2654435761u, i), 0x0100 + thread, 1 + (i + static_cast<std::uint32_t>(thread)) % 8,
                     BoundExact, 0);
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) workers.emplace_back(writer, t);
    for (std::thread& worker : workers) worker.join();
    std::int64_t dated = 0;
    for (std::int64_t i = 0; i < trans_table.capacity; ++i)
        if (static_cast<int>((trans_table.entries[i].data >> 28) & 0x0F) == trans_table.date) ++dated;
    EXPECT_GT(dated, 0);
    EXPECT_EQ(tt_used_count(), static_cast<double>(dated));
}

TEST_F(TransTableTest, DeeperOrEqualStoreReplacesButKeepsMoveForNoMove) {
    const HashKey key = cluster_key(0x80, 2);
    tt_store(key, 0x0345, 5, BoundUpper, 10);
    tt_store(key, 0, 5, BoundExact, 77);
    TtHit hit;
    ASSERT_TRUE(tt_probe(key, hit));
    EXPECT_EQ(hit.move, 0x0345);
    EXPECT_EQ(hit.flags, BoundExact);
    EXPECT_EQ(hit.score, 77);
    tt_store(key, 0x0456, 8, BoundLower, 90);
    ASSERT_TRUE(tt_probe(key, hit));
    EXPECT_EQ(hit.move, 0x0456);
    EXPECT_EQ(hit.depth, 8);
}

TEST_F(TransTableTest, ShallowerStoreFillsAnEmptyMove) {
    const HashKey key = cluster_key(0xC0, 3);
    tt_store(key, 0, 10, BoundUpper, -5);
    tt_store(key, 0x0567, 2, BoundLower, 300);
    TtHit hit;
    ASSERT_TRUE(tt_probe(key, hit));
    EXPECT_EQ(hit.move, 0x0567);
    EXPECT_EQ(hit.depth, 10);
    EXPECT_EQ(hit.score, -5);
}

TEST_F(TransTableTest, ReplacementTakesTheFirstShallowestCurrentEntry) {
    const std::uint32_t low = 0x200;
    const int depths[4] = {5, 3, 3, 7};
    for (int i = 0; i < 4; i++) tt_store(cluster_key(low, 10 + i), 0x0100 + i, depths[i], BoundLower, i);
    tt_store(cluster_key(low, 99), 0x0777, 6, BoundLower, 0);
    TtHit hit;
    EXPECT_FALSE(tt_probe(cluster_key(low, 11), hit));   // the first entry of depth 3
    for (int i : {0, 2, 3}) EXPECT_TRUE(tt_probe(cluster_key(low, 10 + i), hit)) << i;
    EXPECT_TRUE(tt_probe(cluster_key(low, 99), hit));
}

TEST_F(TransTableTest, ReplacementPrefersOldEntriesThenSmallerFlags) {
    const std::uint32_t low = 0x300;
    tt_store(cluster_key(low, 1), 0x0101, 20, BoundExact, 0);   // old but deep
    tt_new_search();
    tt_store(cluster_key(low, 2), 0x0102, 1, BoundExact, 0);
    tt_store(cluster_key(low, 3), 0x0103, 1, BoundUpper, 0);
    tt_store(cluster_key(low, 4), 0x0104, 1, BoundLower, 0);
    // The cluster is full: the entry of the previous search goes first.
    tt_store(cluster_key(low, 5), 0x0105, 1, BoundExact, 0);
    TtHit hit;
    EXPECT_FALSE(tt_probe(cluster_key(low, 1), hit));
    // Among equally old and deep entries the smaller bound flags value goes (BoundUpper
    // before BoundLower before BoundExact).
    tt_store(cluster_key(low, 6), 0x0106, 1, BoundExact, 0);
    EXPECT_FALSE(tt_probe(cluster_key(low, 3), hit));
    EXPECT_TRUE(tt_probe(cluster_key(low, 2), hit));
    EXPECT_TRUE(tt_probe(cluster_key(low, 4), hit));
}

TEST_F(TransTableTest, LineDepthReadsBackDeeperThanAnySearch) {
    const HashKey key = cluster_key(0x400, 5);
    tt_store(key, 0, TtLineDepth, BoundNone, TtLineScore);
    tt_store(key, 0x0999, 63, BoundExact, 500);
    TtHit hit;
    ASSERT_TRUE(tt_probe(key, hit));
    EXPECT_EQ(hit.depth, 129);
    EXPECT_EQ(hit.flags, BoundNone);
    EXPECT_EQ(hit.score, TtLineScore);
    EXPECT_EQ(hit.move, 0x0999);
}

TEST_F(TransTableTest, ClearEmptiesAndHashfullCountsNewDates) {
    for (std::uint32_t i = 0; i < 40; i++) tt_store(cluster_key(i * 4, 7), 0x0100, 3, BoundUpper, 0);
    EXPECT_EQ(tt_used_count(), 40.0);
    EXPECT_DOUBLE_EQ(tt_used_count() / tt_capacity() * 1000.0,
                     40.0 / static_cast<double>(trans_table.capacity) * 1000.0);
    tt_new_search();
    EXPECT_EQ(tt_used_count(), 0.0);
    tt_clear();
    TtHit hit;
    EXPECT_FALSE(tt_probe(cluster_key(0, 7), hit));
    EXPECT_EQ(trans_table.date, 0);
}

// Every entry of the table is empty: the key 0 and the data an empty entry reads as (the
// first cluster's first entry, found by a probe of the key 0: no move, the empty depth,
// no bound, date 0, score 0).
void expect_every_entry_empty() {
    TtHit hit;
    ASSERT_TRUE(tt_probe(0, hit));
    EXPECT_EQ(hit.move, NoMove);
    EXPECT_EQ(hit.depth, 128);
    EXPECT_EQ(hit.flags, BoundNone);
    EXPECT_EQ(hit.score, 0);
    const std::uint64_t empty = trans_table.entries[0].data;
    std::int64_t wrong = 0;
    for (std::int64_t i = 0; i < trans_table.capacity; i++) {
        if (trans_table.entries[i].key != 0 || trans_table.entries[i].data != empty) wrong++;
    }
    EXPECT_EQ(wrong, 0);
}

// A table of several fill threads' worth (16 MB each), made and emptied between searches.
TEST(TransTableFillThreads, AllocationAndClearingLeaveEveryEntryEmpty) {
    for (const char* megabytes : {"4", "16", "64"}) {
        SCOPED_TRACE(megabytes);
        start_up_init();
        option_set("Hash", megabytes);
        tt_free();
        tt_alloc();
        expect_every_entry_empty();
        // Entries written by searches and stray bytes alike go.
        for (std::uint32_t i = 0; i < 1000; i++) {
            tt_store(static_cast<HashKey>(i + 1) << 32 | i * 40503u, 0x0123, 9, BoundExact, 77);
        }
        const std::int64_t tail = trans_table.capacity / 2;
        std::memset(static_cast<void*>(trans_table.entries + tail), 0x5a,
                    static_cast<std::size_t>(trans_table.capacity - tail) * sizeof(TransEntry));
        tt_clear();
        expect_every_entry_empty();
        EXPECT_EQ(tt_used_count(), 0.0);
    }
    tt_free();
    options_init();
}

// Beyond 29744 a score moves away from zero by the height: 29990 at height 5 is stored as 29995.
// Beyond 3000 and up to that limit it moves by 40 per ply: 5000 at height 3 becomes 5120. Both
// limits themselves, 3000 and 29744, are stored unchanged.
TEST(ScoreConversion, TableFormShiftsMatesByPliesAndLargeScoresByForty) {
    struct Case { int v; int height; int stored; };
    const Case cases[] = {
        {-29990, 5, -29995}, {29990, 5, 29995},   {-29744, 9, -29744}, {29744, 9, 29744},
        {-5000, 3, -5120},   {5000, 3, 5120},     {-3000, 7, -3000},   {3000, 7, 3000},
        {-3001, 1, -3041},   {3001, 1, 3041},     {0, 200, 0},         {-150, 4, -150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(score_to_tt(c.v, c.height), c.stored);
        EXPECT_EQ(score_from_tt(c.stored, c.height), c.v);
    }
}

TEST(ScoreConversion, RoundTripHoldsWhereTheStoredFormKeepsItsRange) {
    for (int h = 0; h <= 255; h += 5) {
        for (int v = -30000; v <= 30000; v += 7) {
            const int stored = score_to_tt(v, h);
            // A large non-mate score pushed past the mate limit cannot be told apart.
            const bool crosses = (v > 3000 && v < 29744 && stored >= 29744)
                              || (v < -3000 && v > -29744 && stored <= -29744);
            if (crosses) continue;
            ASSERT_EQ(score_from_tt(stored, h), v) << v << " at height " << h;
        }
    }
}

}  // namespace
}  // namespace veskar
