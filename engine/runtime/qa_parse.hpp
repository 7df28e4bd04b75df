#pragma once
// The QA script language: one command a line, words split on blanks, "double quotes" keep
// spaces together, a word that starts with '#' begins a comment. Parsing checks every line
// (command names, argument counts, numbers, paths and queries) before anything runs, so a
// malformed script is refused whole with the line number. docs/qa-scripts.md lists the commands.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

/// One word of a line; `quoted` words are always strings ("100" is text, 100 a number).
struct QaWord {
    std::string text;
    bool quoted = false;
};

/// Which objects a PATH names: "/Root/Child", "Name/Child" (first object of that name),
/// "*" (first active object with the component), "**" (inactive ones too); then "#Type" and
/// "[field=value]".
struct QaPath {
    enum class Kind { Absolute, Named, AnyActive, Any };
    Kind kind = Kind::Absolute;
    std::string objectPath;  ///< without the leading '/' ("" for * and **)
    std::string type;        ///< component type, "" = the object itself
    bool hasFilter = false;
    std::string filterField;
    std::string filterValue;
    std::string text;  ///< as written
};

struct QaQuery {
    enum class Kind { Setting, Need, Field, Static, Transform, Events, Count, Active, Text, Anim, Scene, LogContains, Time, Result };
    Kind kind = Kind::Scene;
    std::string arg;                  ///< setting key, need name, static "Type.field", event kind, log text
    QaPath path;                      ///< field, transform, count, active, text, anim
    std::vector<std::string> member;  ///< field chain ("food", "x") or transform property and axis
    std::string text;                 ///< as written
};

/// A value written in a script: a number, true/false, none, a word or JSON ([..] / {..}).
struct QaValue {
    nlohmann::json value;
    std::string raw;
    bool quoted = false;
};

struct QaCommand {
    int line = 0;
    std::string text;  ///< the line as written, trimmed
    std::string name;  ///< "scene", "tap", "mouse", "expect", ...
    bool pixels = false;  ///< an "@px" variant
    std::vector<QaWord> words;  ///< the words after the command name
    // What parsing made of them, for the commands that need it.
    std::vector<double> numbers;
    QaPath path;
    QaQuery query;
    std::string op;
    QaValue expected;
    double tolerance = 0;
    std::vector<QaValue> args;  ///< call arguments
};

struct QaParseError {
    int line = 0;
    std::string text;
    std::string message;
};

/// Game names the script language knows: the needs ("food" ...), checked while parsing.
struct QaLanguage {
    std::vector<std::string> needs;
};

/// Splits one line into words. False with `error` on an unterminated quote.
bool splitQaLine(std::string_view line, std::vector<QaWord>& words, std::string& error);
/// Parses a PATH; false with `error` when it is not one.
bool parseQaPath(std::string_view text, QaPath& out, std::string& error);
/// Parses a query word (and, for log:contains, the word after it); returns how many words it took (0 = error).
int parseQaQuery(const std::vector<QaWord>& words, std::size_t at, const QaLanguage& lang, QaQuery& out,
                 std::string& error);
/// A script value from a word.
QaValue parseQaValue(const QaWord& word);
/// Parses a whole script; every malformed line goes to `errors` (and then nothing should run).
std::vector<QaCommand> parseQaScript(std::string_view text, const QaLanguage& lang, std::vector<QaParseError>& errors);

}  // namespace engine
