#include "search/tt.h"

#include <algorithm>
#include <cstddef>

#include "board/make_move.h"
#include "platform/platform.h"
#include "settings/options.h"

namespace veskar {

TransTable trans_table;
// score_to_tt and score_from_tt both read this, so a change between a store and its probe would
// undo a different shift from the one applied.
bool tt_tablebase_scores = false;

namespace {

constexpr std::uint64_t EmptyDepth = 128;
constexpr int BoundBits = BoundUpper | BoundLower;   // the low bits of the flags-and-date byte
// Making a table empty takes another thread for every so many bytes, up to the
// processors: the default table is one thread's work, a large one is shared out. Beyond
// a few threads the memory is the limit (and the page faults of a first fill contend
// with each other), so more would only burn processor time.
constexpr std::int64_t FillBytesPerThread = std::int64_t{16} << 20;
constexpr int FillMaxThreads = 8;
// Each thread's share starts on a page of its own.
constexpr std::int64_t FillPartAlignment = 4096 / sizeof(TransEntry);

inline std::uint64_t load_word(std::uint64_t& word) {
    return std::atomic_ref<std::uint64_t>(word).load(std::memory_order_relaxed);
}
inline void store_word(std::uint64_t& word, std::uint64_t value) {
    std::atomic_ref<std::uint64_t>(word).store(value, std::memory_order_relaxed);
}

inline Move data_move(std::uint64_t d) { return static_cast<Move>(d & 0xFFFF); }
inline int data_depth(std::uint64_t d) { return static_cast<int>((d >> 16) & 0xFF); }
inline int data_flags_date(std::uint64_t d) { return static_cast<int>((d >> 24) & 0xFF); }
inline int data_date(std::uint64_t d) { return static_cast<int>((d >> 28) & 0x0F); }
// The 16-bit signed cast restores the sign: -5 is stored as 65531 and reads back as -5.
inline int data_score(std::uint64_t d) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((d >> 32) & 0xFFFF));
}

inline std::uint64_t make_data(int move, int depth, int flags_date, int score) {
    return static_cast<std::uint64_t>(move & 0xFFFF)
         | static_cast<std::uint64_t>(depth & 0xFF) << 16
         | static_cast<std::uint64_t>(flags_date & 0xFF) << 24
         | static_cast<std::uint64_t>(static_cast<std::uint16_t>(score)) << 32;
}

// Writes an entry's data word, `old` being what the writer read there. The first write of
// a search to an entry (whose date is an older one) counts it as used; it is a
// compare-exchange, so that of threads writing the entry at once one alone counts it (a
// failed exchange means another thread wrote it first, with the current date: the write
// then goes in as a plain one, as any later write of the search does).
inline void write_data(std::uint64_t& word, std::uint64_t old, std::uint64_t value, int date) {
    if (data_date(old) != date) {
        std::uint64_t expected = old;
        if (std::atomic_ref<std::uint64_t>(word).compare_exchange_strong(expected, value, std::memory_order_relaxed)) {
            trans_table.used.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    store_word(word, value);
}

// A cluster may start at any slot, not only multiples of four, so neighbours overlap: index 5
// covers slots 5 to 8.
inline TransEntry* cluster_of(HashKey key) {
    return trans_table.entries + (static_cast<std::uint32_t>(key) & trans_table.mask);
}

void set_ages() {
    // Adding 16 keeps the remainder from going negative: date 2 and d 15 give age 3.
    for (int d = 0; d < 16; d++) trans_table.age[d] = (trans_table.date - d + 16) % 16;
}

std::uint64_t empty_data() { return make_data(NoMove, static_cast<int>(EmptyDepth), 0, 0); }

std::int64_t fill_part_start(int part, int parts) {
    if (part == parts) return trans_table.capacity;
    const std::int64_t start = trans_table.capacity * part / parts;
    return start - start % FillPartAlignment;
}

void fill_part_empty(int part, int parts) {
    const TransEntry empty{0, empty_data()};
    std::fill(trans_table.entries + fill_part_start(part, parts),
              trans_table.entries + fill_part_start(part + 1, parts), empty);
}

// Every entry empty. Only between searches: the writes are plain, and the threads
// that make them have finished when this returns.
void fill_empty() {
    const std::int64_t bytes = trans_table.capacity * static_cast<std::int64_t>(sizeof(TransEntry));
    const int most = std::min(processor_count(), FillMaxThreads);
    const std::int64_t parts = std::clamp<std::int64_t>(bytes / FillBytesPerThread, 1, most);
    run_in_parts(fill_part_empty, static_cast<int>(parts));
}

void reset_header() {
    trans_table.date = 0;
    set_ages();
    trans_table.used.store(0, std::memory_order_relaxed);
}

}  // namespace

void tt_init() {
    trans_table.entries = nullptr;
    trans_table.capacity = 0;
    trans_table.mask = 0;
    trans_table.date = 0;
    set_ages();
    tt_clear();
}

std::uint64_t tt_slot_count(int megabytes) {
    if (!tt_size_accepted(megabytes)) megabytes = TtFallbackMegabytes;
    if (megabytes > TtMaxMegabytes) megabytes = TtMaxMegabytes;
    const std::uint64_t size = static_cast<std::uint64_t>(megabytes) << 20;
    std::uint64_t b = 1;
    while (b != 0 && b <= size) b <<= 1;
    return b / 32;
}

void tt_alloc() {
    const std::uint64_t slots = tt_slot_count(option_get_int(OptionId::Hash));
    trans_table.mask = slots - 1;
    trans_table.capacity = static_cast<std::int64_t>(slots + TtClusterSize - 1);
    trans_table.entries = static_cast<TransEntry*>(
        my_malloc_table(static_cast<std::size_t>(trans_table.capacity) * sizeof(TransEntry)));
    // The first writes also bring the memory into being (page faults): shared out like a
    // clearing, they cost a large table a fraction of the time.
    fill_empty();
    reset_header();
}

void tt_free() {
    if (trans_table.entries != nullptr) my_free(trans_table.entries);
    trans_table.entries = nullptr;
    trans_table.capacity = 0;
    trans_table.mask = 0;
}

void tt_clear() {
    reset_header();
    fill_empty();
}

// Date and ages are plain fields that tt_store reads, so no thread may be storing while this runs.
void tt_new_search() {
    trans_table.date = (trans_table.date + 1) % 16;
    set_ages();
    trans_table.used.store(0, std::memory_order_relaxed);
}

bool tt_probe(HashKey key, TtHit& hit) {
    if (trans_table.capacity == 0) return false;
    TransEntry* entry = cluster_of(key);
    for (int i = 0; i < TtClusterSize; i++, entry++) {
        if (load_word(entry->key) != key) continue;
        const std::uint64_t d = load_word(entry->data);
        hit.move = data_move(d);
        hit.depth = data_depth(d);
        hit.flags = data_flags_date(d) & BoundBits;
        hit.score = data_score(d);
        return true;
    }
    return false;
}

void tt_store(HashKey key, int move, int depth, int flags, int score) {
    if (trans_table.capacity == 0) return;
    const int date = trans_table.date;
    TransEntry* cluster = cluster_of(key);
    for (int i = 0; i < TtClusterSize; i++) {
        TransEntry& entry = cluster[i];
        if (load_word(entry.key) != key) continue;
        const std::uint64_t d = load_word(entry.data);
        const Move old_move = data_move(d);
        if (data_depth(d) > depth) {
            // A deeper result stays; only an empty move slot and the date are refreshed.
            const int kept_move = old_move == NoMove ? move : old_move;
            const int flags_date = (data_flags_date(d) & 0x0F) | date << 4;
            write_data(entry.data, d, make_data(kept_move, data_depth(d), flags_date, data_score(d)), date);
            return;
        }
        const int new_move = move == NoMove ? old_move : move;
        write_data(entry.data, d, make_data(new_move, depth, flags + date * 16, score), date);
        return;
    }

    // Old entries go first, among equally old ones the shallowest.
    int best = 0;
    int best_worth = 0;
    for (int i = 0; i < TtClusterSize; i++) {
        const std::uint64_t d = load_word(cluster[i].data);
        const int worth = (trans_table.age[data_date(d)] * 256 - data_depth(d)) * 4
                        - (data_flags_date(d) & BoundBits);
        if (i == 0 || worth > best_worth) {
            best = i;
            best_worth = worth;
        }
    }
    TransEntry& victim = cluster[best];
    const std::uint64_t old = load_word(victim.data);
    store_word(victim.key, key);
    write_data(victim.data, old, make_data(move, depth, flags + date * 16, score), date);
}

// The line must end in NoMove or NullMoveCode, which stops the recursion. TtLineDepth is below
// every stored depth byte, so an existing entry keeps its result and takes the line's move only if
// it had none.
void tt_store_line(const Move* line, Board& board) {
    const int m = line[0];
    if (m == NoMove || m == NullMoveCode) return;
    UndoRecord undo;
    make_move(board, m, undo);
    tt_store_line(line + 1, board);
    // The move is taken back before storing because board.key must be that of the position it was
    // played from.
    unmake_move(board, m, undo);
    tt_store(board.key, m, TtLineDepth, BoundNone, TtLineScore);
}

double tt_used_count() {
    return static_cast<double>(trans_table.used.load(std::memory_order_relaxed));
}

double tt_capacity() { return static_cast<double>(trans_table.capacity); }

double tt_hashfull() {
    constexpr double PerMille = 1000.0;
    const double capacity = tt_capacity();
    return capacity > 0.0 ? std::min(tt_used_count() / capacity * PerMille, PerMille) : 0.0;
}

}  // namespace veskar
