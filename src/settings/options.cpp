// The option table and its operations. Values are kept as heap-owned text. A value from
// outside is checked for its form (an integer for a spin, a choice for a combo, a truth
// value for a check), and a spin's for its range: beyond it, the nearest end is stored.
#include "settings/options.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace veskar {

namespace {

// The rows of settings/option_list.h, so that an identifier is the index of its entry.
// The hooks come from the driver at start-up (option_on_change).
Option option_table[] = {
#define VESKAR_OPTION(id, name, listed, default_text, type_text, minimum, maximum, choices, hook) \
    {OptionId::id, name, listed, default_text, type_text, minimum, maximum, choices, nullptr, nullptr, choices},
#include "settings/option_list.h"
#undef VESKAR_OPTION
    {OptionId::Count, nullptr, Hidden, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
};
static_assert(sizeof option_table / sizeof option_table[0] == static_cast<int>(OptionId::Count) + 1,
              "one entry per OptionId");

Option& entry_of(OptionId id) { return option_table[static_cast<int>(id)]; }

}  // namespace

bool string_equal_nocase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

Option* option_find(const char* name) {
    for (Option* option = option_table; option->name != nullptr; ++option) {
        if (string_equal_nocase(option->name, name)) return option;
    }
    return nullptr;
}

const Option& option_entry(OptionId id) { return entry_of(id); }

const char* option_get(OptionId id) { return option_entry(id).value_text; }

int option_get_int(OptionId id) {
    // The decimal reader, with a value beyond int saturated instead of left undefined:
    // a GUI may send any digits as an option value.
    const long long value = std::strtoll(option_get(id), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int option_get_spin(OptionId id) {
    const int value = option_get_int(id);
    const Option& option = option_entry(id);
    if (!option_is_spin(option)) return value;
    return value < option.minimum ? option.minimum : value > option.maximum ? option.maximum : value;
}

bool option_get_bool(OptionId id) {
    const char* value = option_get(id);
    return string_equal_nocase(value, "true") || string_equal_nocase(value, "yes") ||
           string_equal_nocase(value, "1");
}

bool option_set(const char* name, const char* value) {
    Option* option = option_find(name);
    if (option == nullptr) return false;
    // Copy before releasing, so that setting an option to its own current text is safe.
    char* copy = my_strdup(value);
    my_free(option->value_text);
    option->value_text = copy;
    return true;
}

bool option_text_is_integer(const char* text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (blank(*text)) ++text;
    if (*text == '+' || *text == '-') ++text;
    if (!digit(*text)) return false;
    while (digit(*text)) ++text;
    while (blank(*text)) ++text;
    return *text == '\0';
}

bool option_text_is_choice(const Option& option, const char* text) {
    // "var Always var Fail High var Never": each choice runs from its "var " to the
    // blank before the next one, and may hold blanks of its own.
    const std::string list = option.choices;
    const std::string var = "var ";
    for (std::size_t start = list.find(var); start != std::string::npos;) {
        start += var.size();
        const std::size_t next = list.find(" " + var, start);
        const std::string choice = list.substr(start, next == std::string::npos ? std::string::npos : next - start);
        if (string_equal_nocase(choice.c_str(), text)) return true;
        start = next == std::string::npos ? next : next + 1;
    }
    return false;
}

OptionStatus option_set_checked(const char* name, const char* value) {
    const Option* option = option_find(name);
    if (option == nullptr) return OptionStatus::UnknownName;
    const char* type = option->type_text;
    if (option_is_spin(*option) && !option_text_is_integer(value)) return OptionStatus::NotAnInteger;
    if (std::strcmp(type, "combo") == 0 && !option_text_is_choice(*option, value)) return OptionStatus::NotAChoice;
    if (std::strcmp(type, "check") == 0) {
        static const char* const Truths[] = {"true", "false", "yes", "no", "1", "0"};
        bool known = false;
        for (const char* truth : Truths) known = known || string_equal_nocase(value, truth);
        if (!known) return OptionStatus::NotABoolean;
    }
    if (option_is_spin(*option)) {
        // Any number of digits: strtoll saturates, and a saturated value is beyond every range.
        const long long number = std::strtoll(value, nullptr, 10);
        if (number < option->minimum || number > option->maximum) {
            option_set(name, std::to_string(number < option->minimum ? option->minimum : option->maximum).c_str());
            return OptionStatus::OutOfRange;
        }
    }
    option_set(name, value);
    return OptionStatus::Stored;
}

bool option_is_spin(const Option& option) { return std::strcmp(option.type_text, "spin") == 0; }

bool option_is_button(const Option& option) { return std::strcmp(option.type_text, "button") == 0; }

void option_on_change(OptionId id, OptionHook hook) { entry_of(id).hook = hook; }

OptionHook option_hook(OptionId id) { return option_entry(id).hook; }

void option_run_hook(OptionId id) {
    if (const OptionHook hook = option_hook(id)) hook();
}

void options_init() {
    // A spin's range as its "uci" line shows it, written once.
    static std::string spin_ranges[static_cast<int>(OptionId::Count)];
    for (Option* option = option_table; option->name != nullptr; ++option) {
        option_set(option->name, option->default_text);
        if (option_is_spin(*option)) {
            std::string& range = spin_ranges[static_cast<int>(option->id)];
            range = "min " + std::to_string(option->minimum) + " max " + std::to_string(option->maximum);
            option->extra_text = range.c_str();
        }
    }
}

const Option* options_all() { return option_table; }

}  // namespace veskar
