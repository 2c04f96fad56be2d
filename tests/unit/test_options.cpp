// The option table: lookup in any case, text storage without range checks, the check
// of a value's form and a spin's range for values from outside, the integer and boolean
// readings, the
// on-change hooks and the driver's use of them, and the names the table does not know.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/option_hooks.h"
#include "driver/startup.h"
#include "driver/uci.h"
#include "eval/weights.h"
#include "settings/options.h"

namespace veskar {
namespace {

class OptionTable : public ::testing::Test {
protected:
    void SetUp() override { start_up_init(); }
    // Every test leaves the table as start-up made it.
    void TearDown() override { options_init(); }
};

TEST_F(OptionTable, DefaultsAreTheTableTextsIncludingLeadingBlanks) {
    struct Case { const char* name; const char* text; int number; };
    const Case cases[] = {
        {"Hash", "32", 32},     {"Threads", "16", 16},  {"MultiPV", "1", 1},
        {"PO", " 83", 83},      {"BPO", " 45", 45},     {"BPE", " 65", 65},
        {"QE", "1000", 1000},   {"Vesk Exchange Bonus", "20", 20},
        {"Vesk History Threshold", "40", 40},
        {"BookFile", "performance.bin", 0}, {"NullMove Pruning", "Always", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Option* option = option_find(c.name);
        ASSERT_NE(option, nullptr);
        EXPECT_STREQ(option_get(option->id), c.text);
        EXPECT_EQ(option_get_int(option->id), c.number);
    }
}

TEST_F(OptionTable, NamesCompareWithoutCaseButWholeLength) {
    struct Case { const char* a; const char* b; bool equal; };
    const Case cases[] = {
        {"Hash", "hash", true},       {"MultiPV", "MULTIpv", true}, {"", "", true},
        {"Hash", "Has", false},       {"Has", "Hash", false},       {"Hash", "Hash ", false},
        {"Hash", "", false},          {"NO", "ON", false},          {"Search Time", "search time", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(string_equal_nocase(c.a, c.b), c.equal);
    }
}

TEST_F(OptionTable, FindReachesListedAndHiddenEntriesOnly) {
    const Option* hash = option_find("hASH");
    ASSERT_NE(hash, nullptr);
    EXPECT_STREQ(hash->name, "Hash");
    EXPECT_TRUE(hash->declared);

    const Option* hidden = option_find("vesk exchange bonus");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->declared);
    EXPECT_FALSE(option_find("Vesk History Threshold")->declared);

    EXPECT_EQ(option_find("Hash "), nullptr);
    EXPECT_EQ(option_find("Nonexistent"), nullptr);
    EXPECT_EQ(option_find(""), nullptr);
}

TEST_F(OptionTable, EveryIdentifierIsTheIndexOfItsEntry) {
    int count = 0;
    for (const Option* option = options_all(); option->name != nullptr; ++option, ++count) {
        SCOPED_TRACE(option->name);
        EXPECT_EQ(static_cast<int>(option->id), count);
        EXPECT_EQ(&option_entry(option->id), option);
        EXPECT_EQ(option_find(option->name), option);
    }
    EXPECT_EQ(count, static_cast<int>(OptionId::Count));
}

TEST_F(OptionTable, ReadsByIdentifierSeeWhatWasSetByName) {
    struct Case { OptionId id; const char* name; const char* value; int number; };
    const Case cases[] = {
        {OptionId::Hash, "hash", "64", 64},
        {OptionId::MultiPv, "MULTIPV", "3", 3},
        {OptionId::PawnOpening, "PO", "90", 90},
        {OptionId::BishopPairEndgame, "bpe", "70", 70},
        {OptionId::ExchangeBonus, "Vesk Exchange Bonus", "25", 25},
        {OptionId::ExtendedHistoryThreshold, "Vesk History Threshold", "55", 55},
        {OptionId::LazyEvalMobilityMargin, "Vesk Lazy Eval Mobility Margin", "130", 130},
        {OptionId::MoveOverhead, "move overhead", "100", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(option_set(c.name, c.value));
        EXPECT_STREQ(option_get(c.id), c.value);
        EXPECT_EQ(option_get_int(c.id), c.number);
        EXPECT_EQ(option_get_spin(c.id), c.number);
    }
    ASSERT_TRUE(option_set("ownbook", "TRUE"));
    EXPECT_TRUE(option_get_bool(OptionId::OwnBook));
}

TEST_F(OptionTable, SetStoresAnOwnCopyUncheckedAndRejectsUnknownNames) {
    char text[] = "Fail High";
    EXPECT_TRUE(option_set("nullmove pruning", text));
    text[0] = 'X';   // the table holds its own copy
    EXPECT_STREQ(option_get(OptionId::NullMovePruning), "Fail High");

    // No range or type check: out-of-range and nonsense texts are stored as given.
    EXPECT_TRUE(option_set("MultiPV", "250"));
    EXPECT_EQ(option_get_int(OptionId::MultiPv), 250);
    EXPECT_TRUE(option_set("Hash", "  lots  "));
    EXPECT_STREQ(option_get(OptionId::Hash), "  lots  ");

    // Setting an option to its own current text must not read freed memory.
    EXPECT_TRUE(option_set("Hash", option_get(OptionId::Hash)));
    EXPECT_STREQ(option_get(OptionId::Hash), "  lots  ");

    EXPECT_FALSE(option_set("No Such Option", "1"));
    EXPECT_TRUE(option_set("Vesk History Threshold", "77"));
    EXPECT_EQ(option_get_int(OptionId::ExtendedHistoryThreshold), 77);
}

TEST_F(OptionTable, IntegerFormIsBlanksSignDigitsBlanks) {
    struct Case { const char* text; bool integer; };
    const Case cases[] = {
        {"150", true},  {"-5", true},   {"+7", true},    {" 42", true},  {"42 ", true},   {"\t 9 \t", true},
        {"0", true},    {"99999999999999", true},        {"-2147483649", true},
        {"abc", false}, {"150x", false}, {"", false},    {"   ", false}, {"1.5", false},  {"-", false},
        {"+", false},   {"- 5", false}, {"1 2", false},  {"0x10", false}, {"--1", false}, {"x150", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(option_text_is_integer(c.text), c.integer);
    }
}

TEST_F(OptionTable, ChoicesAreTheVarWordsOfTheComboInAnyCase) {
    const Option& null_move = option_entry(OptionId::NullMovePruning);   // "var Always var Fail High var Never"
    struct Case { const char* text; bool choice; };
    const Case cases[] = {
        {"Always", true}, {"fail high", true}, {"NEVER", true},  {"Fail", false},  {"High", false},
        {"Fail High ", false}, {"", false},    {"var", false},   {"Always var Never", false}, {"Endgame", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(option_text_is_choice(null_move, c.text), c.choice);
    }
    EXPECT_TRUE(option_text_is_choice(option_entry(OptionId::VerificationSearch), "Endgame"));
}

// A value from outside is stored only when its form suits the option's type; otherwise
// the old value stays and the status says why. A spin integer beyond the range is stored
// as its nearest end, whatever its size; a value at either end is taken as sent.
TEST_F(OptionTable, CheckedSetKeepsTheOldValueOfAValueOfTheWrongForm) {
    struct Case { const char* name; const char* value; OptionStatus status; const char* after; };
    const Case cases[] = {
        {"PE", "abc", OptionStatus::NotAnInteger, "100"},
        {"PE", "150x", OptionStatus::NotAnInteger, "100"},
        {"PE", "", OptionStatus::NotAnInteger, "100"},
        {"PE", "1.5", OptionStatus::NotAnInteger, "100"},
        {"PO", "x", OptionStatus::NotAnInteger, " 83"},
        {"Hash", "lots", OptionStatus::NotAnInteger, "32"},
        {"vesk exchange bonus", "many", OptionStatus::NotAnInteger, "20"},   // hidden, checked alike
        {"PE", "150", OptionStatus::Stored, "150"},
        {"PE", "-5", OptionStatus::OutOfRange, "0"},
        {"PE", " 42", OptionStatus::Stored, " 42"},
        {"PE", "+200", OptionStatus::Stored, "+200"},
        {"PE", "201", OptionStatus::OutOfRange, "200"},
        {"PE", "-0", OptionStatus::Stored, "-0"},
        {"UCI_Elo", "600", OptionStatus::OutOfRange, "800"},
        {"UCI_Elo", "799", OptionStatus::OutOfRange, "800"},
        {"UCI_Elo", "800", OptionStatus::Stored, "800"},
        {"UCI_Elo", "2201", OptionStatus::OutOfRange, "2200"},
        {"Hash", "2", OptionStatus::OutOfRange, "4"},
        {"Threads", "0", OptionStatus::OutOfRange, "1"},
        {"Threads", "-99999999999999999999999", OptionStatus::OutOfRange, "1"},   // beyond long long
        {"vesk exchange bonus", "101", OptionStatus::OutOfRange, "100"},          // hidden, bounded alike
        {"PE", "99999999999999", OptionStatus::OutOfRange, "200"},
        {"NullMove Pruning", "Sometimes", OptionStatus::NotAChoice, "Always"},
        {"NullMove Pruning", "", OptionStatus::NotAChoice, "Always"},
        {"NullMove Pruning", "fail high", OptionStatus::Stored, "fail high"},
        {"Ponder", "maybe", OptionStatus::NotABoolean, "false"},
        {"Ponder", "on", OptionStatus::NotABoolean, "false"},
        {"Ponder", "", OptionStatus::NotABoolean, "false"},
        {"Ponder", "YES", OptionStatus::Stored, "YES"},
        {"Ponder", "0", OptionStatus::Stored, "0"},
        {"Ponder", "True", OptionStatus::Stored, "True"},
        {"BookFile", "any text at all", OptionStatus::Stored, "any text at all"},
        {"BookFile", "", OptionStatus::Stored, ""},
        {"BookFile", "a\tb.bin", OptionStatus::Stored, "a\tb.bin"},
        {"SyzygyPath", "99999", OptionStatus::Stored, "99999"},   // a string has no range
        {"No Such Option", "1", OptionStatus::UnknownName, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = \"" + c.value + "\"");
        EXPECT_EQ(option_set_checked(c.name, c.value), c.status);
        if (c.after != nullptr) {
            const Option* option = option_find(c.name);
            ASSERT_NE(option, nullptr);
            EXPECT_STREQ(option->value_text, c.after);
        }
    }
    // What is stored is what the readers use.
    EXPECT_EQ(option_get_int(OptionId::PawnEndgame), 200);
    EXPECT_EQ(option_get_int(OptionId::UCIElo), 2200);
}

TEST_F(OptionTable, IntegerReadingFollowsTheDecimalReader) {
    struct Case { const char* text; int number; };
    const Case cases[] = {
        {" 83", 83}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"-5", -5}, {"+7", 7}, {"  \t9", 9}, {"3.9", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        option_set("Delta Margin", c.text);
        EXPECT_EQ(option_get_int(OptionId::DeltaMargin), c.number);
    }
}

TEST_F(OptionTable, BooleanReadingKnowsTrueYesAndOneInAnyCase) {
    struct Case { const char* text; bool value; };
    const Case cases[] = {
        {"true", true}, {"TRUE", true}, {"Yes", true}, {"1", true},
        {"false", false}, {"no", false}, {"0", false}, {"on", false},
        {"", false}, {" true", false}, {"true ", false}, {"11", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        option_set("Ponder", c.text);
        EXPECT_EQ(option_get_bool(OptionId::Ponder), c.value);
    }
}

TEST_F(OptionTable, InitRestoresEveryDefault) {
    option_set("MultiPV", "7");
    option_set("PO", "120");
    options_init();
    EXPECT_STREQ(option_get(OptionId::MultiPv), "1");
    EXPECT_STREQ(option_get(OptionId::PawnOpening), " 83");
}

// Start-up gives each option the hook its row names: those whose consumer must hear of a
// new value have one, shared where one consumer reads several; those read where they are
// used have none.
TEST_F(OptionTable, StartUpRegistersTheHookOfEachRow) {
    struct Case { OptionId id; bool hooked; };
    const Case cases[] = {
        {OptionId::Hash, true},        {OptionId::Threads, true},     {OptionId::OwnBook, true},
        {OptionId::SyzygyPath, true},  {OptionId::UCIChess960, true}, {OptionId::ClearHash, true},
        {OptionId::ExchangeBonus, true}, {OptionId::MultiPv, false},  {OptionId::SearchDepth, false},
        {OptionId::PawnOpening, false}, {OptionId::UCIElo, false},    {OptionId::UCIShowWDL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(option_entry(c.id).name);
        EXPECT_EQ(option_hook(c.id) != nullptr, c.hooked);
    }
    EXPECT_EQ(option_hook(OptionId::OwnBook), option_hook(OptionId::BookFile));   // one consumer, one hook
    EXPECT_EQ(option_hook(OptionId::Material), option_hook(OptionId::KingPawnEndgameBonus));
    EXPECT_NE(option_hook(OptionId::Hash), option_hook(OptionId::Threads));
}

// A spin's range is the pair of numbers its row gives, and nothing else has one.
TEST_F(OptionTable, SpinRangesAreNumbersAndOnlySpinsHaveThem) {
    struct Case { OptionId id; bool spin; int minimum, maximum; };
    const Case cases[] = {
        {OptionId::Hash, true, 4, 1024},          {OptionId::MultiPv, true, 1, 10},
        {OptionId::MoveOverhead, true, 0, 5000},  {OptionId::UCIElo, true, 800, 2200},
        {OptionId::Ponder, false, 0, 0},          {OptionId::NullMovePruning, false, 0, 0},
        {OptionId::ClearHash, false, 0, 0},       {OptionId::SyzygyPath, false, 0, 0},
    };
    for (const Case& c : cases) {
        const Option& option = option_entry(c.id);
        SCOPED_TRACE(option.name);
        EXPECT_EQ(option_is_spin(option), c.spin);
        EXPECT_EQ(option.minimum, c.minimum);
        EXPECT_EQ(option.maximum, c.maximum);
    }
    EXPECT_STREQ(option_entry(OptionId::NullMovePruning).choices, "var Always var Fail High var Never");
    EXPECT_STREQ(option_entry(OptionId::Hash).choices, "");
}

// Hooks that count their runs, one counter each, for the hook tests below.
int runs_first = 0;
int runs_second = 0;
void count_first() { ++runs_first; }
void count_second() { ++runs_second; }

// Puts counting hooks in place of the named options' own and restores those at the end.
class OptionHooks : public OptionTable {
protected:
    static constexpr OptionId First = OptionId::MultiPv;
    static constexpr OptionId Second = OptionId::Ponder;

    void SetUp() override {
        OptionTable::SetUp();
        for (int i = 0; i < static_cast<int>(OptionId::Count); ++i) saved[i] = option_hook(static_cast<OptionId>(i));
        runs_first = runs_second = 0;
    }
    void TearDown() override {
        for (int i = 0; i < static_cast<int>(OptionId::Count); ++i) option_on_change(static_cast<OptionId>(i), saved[i]);
        OptionTable::TearDown();
        option_readers_run();   // the evaluation weights of the defaults again
    }
    static void execute(const std::string& line) {
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        uci_execute(buffer.data());
    }

    OptionHook saved[static_cast<int>(OptionId::Count)] = {};
};

TEST_F(OptionHooks, AHookRunsForItsOptionOnlyAndCanBeShared) {
    option_on_change(First, count_first);
    option_on_change(Second, count_second);
    EXPECT_EQ(option_hook(First), &count_first);

    option_run_hook(First);
    EXPECT_EQ(runs_first, 1);
    EXPECT_EQ(runs_second, 0);
    option_run_hook(OptionId::SearchDepth);   // no hook of its own: nothing runs
    EXPECT_EQ(runs_first, 1);
    EXPECT_EQ(runs_second, 0);

    option_on_change(OptionId::SearchDepth, count_first);   // two options, one hook
    option_run_hook(OptionId::SearchDepth);
    option_run_hook(Second);
    EXPECT_EQ(runs_first, 2);
    EXPECT_EQ(runs_second, 1);

    option_on_change(First, nullptr);
    option_run_hook(First);
    EXPECT_EQ(runs_first, 2);

    // Setting a value directly runs no hook: only the driver tells the consumers.
    option_on_change(First, count_first);
    option_set("MultiPV", "4");
    EXPECT_EQ(runs_first, 2);
}

// A setoption line runs the hook of the option it names after every value it stores,
// the same value again included, and nothing for a refused value, an unknown name or a
// line without both keywords.
TEST_F(OptionHooks, SetoptionRunsTheNamedOptionsHookWhenTheValueIsStored) {
    option_on_change(First, count_first);
    option_on_change(Second, count_second);
    struct Case { const char* line; int first, second; };
    const Case cases[] = {
        {"setoption name MultiPV value 3", 1, 0},
        {"setoption name multipv value 3", 1, 0},      // the same value: told again
        {"setoption name Ponder value true", 0, 1},
        {"setoption name MultiPV value 50", 1, 0},     // beyond the range: its end is stored
        {"setoption name MultiPV value three", 0, 0},  // refused
        {"setoption name Ponder value maybe", 0, 0},   // refused
        {"setoption name MultiPVs value 3", 0, 0},     // unknown name
        {"setoption name MultiPV", 0, 0},              // no value
        {"setoption value 3 name MultiPV", 0, 0},      // the keywords the other way round
        {"setoption name Search Depth value 5", 0, 0}, // another option
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        runs_first = runs_second = 0;
        execute(c.line);
        EXPECT_EQ(runs_first, c.first);
        EXPECT_EQ(runs_second, c.second);
    }
}

// A setoption line's name is its words, whatever blanks or tabs separate them; its value
// is what follows the blanks or tabs after "value", tabs inside it included, and what the
// option then holds is what its readers use (a number beyond the range: its nearest end).
TEST_F(OptionHooks, SetoptionStoresTheValueAsSentAndTheNumberItUses) {
    option_on_change(OptionId::BookFile, nullptr);   // no book is opened here
    struct Case { const char* line; OptionId id; const char* stored; };
    const Case cases[] = {
        {"setoption name BookFile value a\tb.bin", OptionId::BookFile, "a\tb.bin"},
        {"setoption name BookFile value\t\t My\t Book.bin\t ", OptionId::BookFile, "My\t Book.bin"},
        {"setoption name Move\tOverhead value\t250", OptionId::MoveOverhead, "250"},
        {"setoption\tname\tmove  overhead\tvalue 9000", OptionId::MoveOverhead, "5000"},
        {"setoption name UCI_Elo value 600", OptionId::UCIElo, "800"},
        {"setoption name Move Overhead value 1\t2", OptionId::MoveOverhead, "5000"},   // refused: no integer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        execute(c.line);
        EXPECT_STREQ(option_get(c.id), c.stored);
    }
    EXPECT_EQ(option_get_int(OptionId::UCIElo), 800);
}

// The driver's hooks bring every evaluation weight set by setoption to the evaluation,
// both copies of a weight that two readers take.
TEST_F(OptionHooks, EveryEvaluationOptionReachesItsWeights) {
    struct Case { const char* name; const char* value; std::vector<int EvalWeights::*> fields; int expected; };
    const Case cases[] = {
        {"Material", "50", {&EvalWeights::weight_material}, weight_from_percent(50)},
        {"Piece Activity", "150", {&EvalWeights::weight_piece_activity}, weight_from_percent(150)},
        {"Piece Square Activity", "25", {&EvalWeights::weight_piece_square}, weight_from_percent(25)},
        {"King Safety", "300",
         {&EvalWeights::weight_king_safety, &EvalWeights::weight_king_safety_table}, weight_from_percent(300)},
        {"Pawn Structure", "75",
         {&EvalWeights::weight_pawn_structure, &EvalWeights::weight_pawn_structure_table}, weight_from_percent(75)},
        {"Passed Pawns", "200", {&EvalWeights::weight_passed_pawns}, weight_from_percent(200)},
        {"Vesk Lazy Eval Margin", "333", {&EvalWeights::lazy_margin}, 333},
        {"Vesk Lazy Eval Mobility Margin", "444", {&EvalWeights::lazy_mobility_margin}, 444},
        {"Vesk Exchange Bonus", "55", {&EvalWeights::exchange_bonus}, 55},
        {"Vesk King Pawn Endgame Bonus", "66", {&EvalWeights::king_pawn_endgame_bonus}, 66},
        {"Vesk Rook Pawn Endgame Penalty", "77", {&EvalWeights::rook_pawn_endgame_penalty}, 77},
    };
    option_readers_run();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int EvalWeights::*field : c.fields) ASSERT_NE(eval_weights.*field, c.expected);
        execute(std::string("setoption name ") + c.name + " value " + c.value);
        for (int EvalWeights::*field : c.fields) EXPECT_EQ(eval_weights.*field, c.expected);
    }
    ASSERT_TRUE(eval_weights.lazy_enabled);
    execute("setoption name Vesk Lazy Eval value false");
    EXPECT_FALSE(eval_weights.lazy_enabled);
}

// A name one letter off, or a prefix of a real one, is no option: setoption stores nothing.
TEST_F(OptionTable, ANearMissNameFindsNothingAndChangesNothing) {
    for (const char* name : {"Hashh", "Has", "Hash ", " Hash", "MultiPV2"}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        EXPECT_EQ(option_find(name), nullptr);
        EXPECT_EQ(option_set_checked(name, "64"), OptionStatus::UnknownName);
        EXPECT_FALSE(option_set(name, "64"));
    }
    EXPECT_STREQ(option_get(OptionId::Hash), "32");
    EXPECT_STREQ(option_get(OptionId::MultiPv), "1");
}

}  // namespace
}  // namespace veskar
