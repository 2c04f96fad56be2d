// The option table: lookup in any case, text storage without range checks, the check
// of a value's form for values from outside, the integer and boolean readings, and the
// fatal exit on a name the program does not know.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/startup.h"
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
        EXPECT_STREQ(option_get(c.name), c.text);
        EXPECT_EQ(option_get_int(c.name), c.number);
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

TEST_F(OptionTable, FindReachesDeclaredAndUndeclaredEntriesOnly) {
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
    EXPECT_STREQ(option_get("NullMove Pruning"), "Fail High");

    // No range or type check: out-of-range and nonsense texts are stored as given.
    EXPECT_TRUE(option_set("MultiPV", "250"));
    EXPECT_EQ(option_get_int("MultiPV"), 250);
    EXPECT_TRUE(option_set("Hash", "  lots  "));
    EXPECT_STREQ(option_get("Hash"), "  lots  ");

    // Setting an option to its own current text must not read freed memory.
    EXPECT_TRUE(option_set("Hash", option_get("Hash")));
    EXPECT_STREQ(option_get("Hash"), "  lots  ");

    EXPECT_FALSE(option_set("No Such Option", "1"));
    EXPECT_TRUE(option_set("Vesk History Threshold", "77"));
    EXPECT_EQ(option_get_int("Vesk History Threshold"), 77);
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
// the old value stays and the status says why. The range is not checked.
TEST_F(OptionTable, CheckedSetKeepsTheOldValueOfAValueOfTheWrongForm) {
    struct Case { const char* name; const char* value; OptionStatus status; const char* after; };
    const Case cases[] = {
        {"PE", "abc", OptionStatus::NotAnInteger, "100"},
        {"PE", "150x", OptionStatus::NotAnInteger, "100"},
        {"PE", "", OptionStatus::NotAnInteger, "100"},
        {"PE", "1.5", OptionStatus::NotAnInteger, "100"},
        {"PO", "x", OptionStatus::NotAnInteger, " 83"},
        {"Hash", "lots", OptionStatus::NotAnInteger, "32"},
        {"vesk exchange bonus", "many", OptionStatus::NotAnInteger, "20"},   // undeclared, checked alike
        {"PE", "150", OptionStatus::Stored, "150"},
        {"PE", "-5", OptionStatus::Stored, "-5"},                   // out of range: the reader clamps
        {"PE", " 42", OptionStatus::Stored, " 42"},
        {"PE", "99999999999999", OptionStatus::Stored, "99999999999999"},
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
        {"No Such Option", "1", OptionStatus::UnknownName, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = \"" + c.value + "\"");
        EXPECT_EQ(option_set_checked(c.name, c.value), c.status);
        if (c.after != nullptr) {
            EXPECT_STREQ(option_get(c.name), c.after);
        }
    }
    EXPECT_EQ(option_get_spin("PE"), 200);   // the last stored value, clamped by its reader
}

TEST_F(OptionTable, IntegerReadingFollowsTheDecimalReader) {
    struct Case { const char* text; int number; };
    const Case cases[] = {
        {" 83", 83}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"-5", -5}, {"+7", 7}, {"  \t9", 9}, {"3.9", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        option_set("Delta Margin", c.text);
        EXPECT_EQ(option_get_int("Delta Margin"), c.number);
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
        EXPECT_EQ(option_get_bool("Ponder"), c.value);
    }
}

TEST_F(OptionTable, InitRestoresEveryDefault) {
    option_set("MultiPV", "7");
    option_set("PO", "120");
    options_init();
    EXPECT_STREQ(option_get("MultiPV"), "1");
    EXPECT_STREQ(option_get("PO"), " 83");
}

TEST(OptionTableDeathTest, UnknownNameIsAFatalProgrammingError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start_up_init();
    EXPECT_EXIT(option_get("Hashh"), ::testing::ExitedWithCode(1),
                "^option_get\\(\\): unknown option \"Hashh\"\n$");
}

}  // namespace
}  // namespace veskar
