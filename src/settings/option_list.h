// The option table, one row per option, in the order of the answer to "uci" (and of
// OptionId): its identifier, its name, whether "uci" lists it (the hidden ones are
// settable all the same), its default, its type ("spin", "check", "combo", "string" or
// "button"), a spin's minimum and maximum, a combo's choices ("var A var B ..") and the
// hook that tells its consumer when "setoption" stores a value (nullptr for an option read
// where it is used, at every go or at the start of every search). The hooks are the
// driver's (src/driver/option_hooks.cpp): this list names them, and only the driver's
// reading of it takes them. The leading blank of " 83", " 45" and " 65" is part of the text.
//
// No include guard: each reader defines VESKAR_OPTION to take the columns it needs,
// includes this file and undefines it.
//
//            identifier, name, listed, default, type, minimum, maximum, choices, hook
VESKAR_OPTION(Hash, "Hash", Listed, "32", "spin", 4, 1024, "", on_hash)
VESKAR_OPTION(SearchTime, "Search Time", Listed, "0", "spin", 0, 3600, "", nullptr)
VESKAR_OPTION(SearchDepth, "Search Depth", Listed, "0", "spin", 0, 20, "", nullptr)
VESKAR_OPTION(Ponder, "Ponder", Listed, "false", "check", 0, 0, "", nullptr)
VESKAR_OPTION(OwnBook, "OwnBook", Listed, "false", "check", 0, 0, "", on_book)
VESKAR_OPTION(BookFile, "BookFile", Listed, "performance.bin", "string", 0, 0, "", on_book)
VESKAR_OPTION(MultiPv, "MultiPV", Listed, "1", "spin", 1, 10, "", nullptr)
VESKAR_OPTION(NullMovePruning, "NullMove Pruning", Listed, "Always", "combo", 0, 0, "var Always var Fail High var Never", nullptr)
VESKAR_OPTION(NullMoveReduction, "NullMove Reduction", Listed, "3", "spin", 1, 4, "", nullptr)
VESKAR_OPTION(VerificationSearch, "Verification Search", Listed, "Always", "combo", 0, 0, "var Always var Endgame var Never", nullptr)
VESKAR_OPTION(VerificationReduction, "Verification Reduction", Listed, "5", "spin", 1, 6, "", nullptr)
VESKAR_OPTION(HistoryPruning, "History Pruning", Listed, "true", "check", 0, 0, "", nullptr)
VESKAR_OPTION(HistoryThreshold, "History Threshold", Listed, "70", "spin", 0, 100, "", nullptr)
VESKAR_OPTION(FutilityPruning, "Futility Pruning", Listed, "true", "check", 0, 0, "", nullptr)
VESKAR_OPTION(FutilityMargin, "Futility Margin", Listed, "100", "spin", 0, 500, "", nullptr)
VESKAR_OPTION(ExtendedFutilityMargin, "Extended Futility Margin", Listed, "200", "spin", 0, 900, "", nullptr)
VESKAR_OPTION(DeltaPruning, "Delta Pruning", Listed, "true", "check", 0, 0, "", nullptr)
VESKAR_OPTION(DeltaMargin, "Delta Margin", Listed, "50", "spin", 0, 500, "", nullptr)
VESKAR_OPTION(QuiescenceCheckPlies, "Quiescence Check Plies", Listed, "1", "spin", 0, 2, "", nullptr)
VESKAR_OPTION(Material, "Material", Listed, "100", "spin", 0, 400, "", on_material_weight)
VESKAR_OPTION(PieceActivity, "Piece Activity", Listed, "100", "spin", 0, 400, "", on_evaluation_weight)
VESKAR_OPTION(PieceSquareActivity, "Piece Square Activity", Listed, "100", "spin", 0, 400, "", on_piece_square_weight)
VESKAR_OPTION(KingSafety, "King Safety", Listed, "100", "spin", 0, 400, "", on_king_safety_weight)
VESKAR_OPTION(PawnStructure, "Pawn Structure", Listed, "100", "spin", 0, 400, "", on_pawn_structure_weight)
VESKAR_OPTION(PassedPawns, "Passed Pawns", Listed, "100", "spin", 0, 400, "", on_evaluation_weight)
VESKAR_OPTION(LazyEval, "Vesk Lazy Eval", Listed, "true", "check", 0, 0, "", on_evaluation_weight)
VESKAR_OPTION(LazyEvalMargin, "Vesk Lazy Eval Margin", Listed, "200", "spin", 0, 900, "", on_evaluation_weight)
VESKAR_OPTION(LazyEvalMobilityMargin, "Vesk Lazy Eval Mobility Margin", Listed, "125", "spin", 0, 900, "", on_evaluation_weight)
VESKAR_OPTION(ExchangeBonus, "Vesk Exchange Bonus", Hidden, "20", "spin", 0, 100, "", on_material_weight)
VESKAR_OPTION(ExtendedHistoryPruning, "Vesk Extended History Pruning", Listed, "false", "check", 0, 0, "", nullptr)
VESKAR_OPTION(ExtendedHistoryThreshold, "Vesk History Threshold", Hidden, "40", "spin", 0, 100, "", nullptr)
VESKAR_OPTION(KingPawnEndgameBonus, "Vesk King Pawn Endgame Bonus", Listed, "30", "spin", 0, 100, "", on_material_weight)
VESKAR_OPTION(RookPawnEndgamePenalty, "Vesk Rook Pawn Endgame Penalty", Listed, "10", "spin", 0, 100, "", on_material_weight)
VESKAR_OPTION(Threads, "Threads", Listed, "16", "spin", 1, 16, "", on_threads)
// The piece values have no hook: the material evaluation reads them once per process, at
// its first use (piece_values_read), and a later value is stored and listed but never read.
VESKAR_OPTION(PawnOpening, "PO", Listed, " 83", "spin", 0, 200, "", nullptr)
VESKAR_OPTION(PawnEndgame, "PE", Listed, "100", "spin", 0, 200, "", nullptr)
VESKAR_OPTION(KnightOpening, "NO", Listed, "325", "spin", 0, 500, "", nullptr)
VESKAR_OPTION(KnightEndgame, "NE", Listed, "305", "spin", 0, 500, "", nullptr)
VESKAR_OPTION(BishopOpening, "BO", Listed, "325", "spin", 0, 500, "", nullptr)
VESKAR_OPTION(BishopEndgame, "BE", Listed, "320", "spin", 0, 500, "", nullptr)
VESKAR_OPTION(RookOpening, "RO", Listed, "490", "spin", 0, 700, "", nullptr)
VESKAR_OPTION(RookEndgame, "RE", Listed, "510", "spin", 0, 700, "", nullptr)
VESKAR_OPTION(QueenOpening, "QO", Listed, "975", "spin", 0, 1500, "", nullptr)
VESKAR_OPTION(QueenEndgame, "QE", Listed, "1000", "spin", 0, 1500, "", nullptr)
VESKAR_OPTION(BishopPairOpening, "BPO", Listed, " 45", "spin", 0, 200, "", nullptr)
VESKAR_OPTION(BishopPairEndgame, "BPE", Listed, " 65", "spin", 0, 200, "", nullptr)
// Milliseconds kept in hand for the way to the interface and back (a slow link, an
// online bot): the clock reserve is never smaller, a fixed move time ends this much
// earlier.
VESKAR_OPTION(MoveOverhead, "Move Overhead", Listed, "10", "spin", 0, 5000, "", nullptr)
// The endgame tables: the folders of the Syzygy files (':' between folders, ';' on
// Windows), the depth left from which the search probes, whether the fifty-move rule
// turns cursed wins and blessed losses into draws, and the most men probed in the
// search.
VESKAR_OPTION(SyzygyPath, "SyzygyPath", Listed, "<empty>", "string", 0, 0, "", on_syzygy_path)
VESKAR_OPTION(SyzygyProbeDepth, "SyzygyProbeDepth", Listed, "1", "spin", 1, 100, "", nullptr)
VESKAR_OPTION(Syzygy50MoveRule, "Syzygy50MoveRule", Listed, "true", "check", 0, 0, "", nullptr)
VESKAR_OPTION(SyzygyProbeLimit, "SyzygyProbeLimit", Listed, "7", "spin", 0, 7, "", nullptr)
// Chess960: positions are read and castling is written by its rules (the king takes
// its own rook); the position command reads it.
VESKAR_OPTION(UCIChess960, "UCI_Chess960", Listed, "false", "check", 0, 0, "", on_chess960)
// Playing strength for people: on, the engine plays at about the rating UCI_Elo (the
// range is the one calibrated; its top is full strength).
VESKAR_OPTION(UCILimitStrength, "UCI_LimitStrength", Listed, "false", "check", 0, 0, "", nullptr)
VESKAR_OPTION(UCIElo, "UCI_Elo", Listed, "1800", "spin", 800, 2200, "", nullptr)
// A button: empties the transposition table and the histories, as a new game does.
VESKAR_OPTION(ClearHash, "Clear Hash", Listed, "", "button", 0, 0, "", on_clear_hash)
// Every reported score followed by the win, draw and loss rates it stands for, per
// mille (driver/wdl.h); read at the start of every search.
VESKAR_OPTION(UCIShowWDL, "UCI_ShowWDL", Listed, "false", "check", 0, 0, "", nullptr)
// For tests and for a game to be played again move for move: the seed of the strength
// limit's choices and blind spots, drawn from the clock while it is 0. Hidden: no
// interface needs it.
VESKAR_OPTION(StrengthSeed, "Vesk Strength Seed", Hidden, "0", "spin", 0, 2147483647, "", on_strength_seed)
