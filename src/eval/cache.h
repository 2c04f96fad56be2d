// The per-thread caches of the evaluation (the material and the pawn entries): one
// table of a fixed power-of-two size per running thread, indexed by the low bits of a
// key and checked by a lock word kept in each entry. An all-zero entry is empty.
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

// Frees the table of every slot; a freed slot has no entries and size 0.
template <typename Entry>
void cache_tables_free(CacheTable<Entry> (&tables)[MaxThreads]) {
    for (CacheTable<Entry>& table : tables) {
        if (table.entries != nullptr) my_free(table.entries);
        table = CacheTable<Entry>{nullptr, 0, 0};
    }
}

// Frees every slot, then gives each running thread a cleared table of `size` entries:
// a change of the thread count leaves no table behind.
template <typename Entry>
void cache_tables_alloc(CacheTable<Entry> (&tables)[MaxThreads], int size) {
    cache_tables_free(tables);
    for (int t = 0; t < thread_count; ++t) {
        CacheTable<Entry>& table = tables[t];
        table.entries = static_cast<Entry*>(my_malloc(sizeof(Entry) * static_cast<std::size_t>(size)));
        table.size = size;
        table.mask = size - 1;
        cache_table_clear(table);
    }
}

}  // namespace veskar
