// The caches of the evaluation (the material, pawn, score and shelter entries): tables of a fixed
// power-of-two size, indexed by the low bits of a key and checked by a lock word kept in
// each entry. An all-zero entry is empty. Each search thread owns a set of its own.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/platform.h"

namespace veskar {

template <typename Entry>
struct CacheTable {
    Entry* entries;
    int size;
    int mask;
};

template <typename Entry>
void cache_table_clear(CacheTable<Entry>& table) {
    if (table.entries != nullptr) std::memset(table.entries, 0, sizeof(Entry) * static_cast<std::size_t>(table.size));
}

template <typename Entry>
void cache_table_free(CacheTable<Entry>& table) {
    if (table.entries != nullptr) my_free(table.entries);
    table = CacheTable<Entry>{nullptr, 0, 0};
}

// A cleared table of `size` entries (a power of two), in place of the old one.
template <typename Entry>
void cache_table_alloc(CacheTable<Entry>& table, int size) {
    cache_table_free(table);
    table.entries = static_cast<Entry*>(my_malloc(sizeof(Entry) * static_cast<std::size_t>(size)));
    table.size = size;
    table.mask = size - 1;
    cache_table_clear(table);
}

}  // namespace veskar
