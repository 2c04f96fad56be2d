// Start-up: the option defaults and their on-change hooks first, then every table that
// depends on no option. The tables must exist before the first command is read; none of
// them reads an option or allocates memory.
#include "driver/startup.h"

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/square.h"
#include "book/book.h"
#include "driver/go.h"
#include "driver/option_hooks.h"
#include "driver/report.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "search/tt.h"
#include "settings/options.h"

namespace veskar {

void start_up_init() {
    static bool done = false;   // once per process: every tool and test fixture calls it
    if (done) return;
    done = true;

    // The option defaults come first; the builders after them keep the start-up order.
    options_init();
    option_hooks_register();
    piece_tables_init();
    rank_bit_tables_init();
    attack_tables_init();
    bitboard_tables_init();
    king_zone_init();
    castle_keys_init();
    tt_init();
    book_init();
    search_set_reports(SearchReports{report_lines_clear, send_depth_start, send_current_move, send_pv_lines,
                                     report_depth_finished, send_periodic, uci_poll, send_info_string});
}

}  // namespace veskar
