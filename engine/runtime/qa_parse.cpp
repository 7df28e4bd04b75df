/*
 * Turns a line-based test script into checked commands, without running any of them. Each line is
 * split into words, the first word picks the command, and LineParser checks the rest and fills in
 * the command's numbers, path, query or arguments. Paths, values and queries have their own
 * parsers, which the public functions also offer singly. A parser reports failure through its
 * return value and a message in `error`, and a bad line does not stop the lines after it.
 */
#include "engine/runtime/qa_parse.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {
namespace {

using Json = nlohmann::json;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Succeeds only if the whole text is one finite number: "1.5x", "inf" and an empty string all
// fail. `out` may already have been written when the result is false, so callers must test the
// result first.
bool parseNumber(std::string_view s, double& out) {
    // from_chars refuses a leading '+'; scripts may write it.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// A number too large for 64 bits fails here, as does "1.0" because of its leftover ".0".
// parseQaValue relies on that to fall through to a floating-point reading.
bool parseInteger(std::string_view s, long long& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

/// "#Type" then "[field=value]" after the object part of a path; `rest` is what follows.
bool parseComponentPart(std::string_view s, QaPath& out, std::string& error, std::string_view* rest) {
    // An object with no component part is a complete path, and `type` then stays empty.
    if (s.empty()) return true;
    if (s.front() != '#') {
        // With `rest` given, leftover text is the caller's to judge; without it, the same text is
        // an error.
        if (rest) {
            *rest = s;
            return true;
        }
        error = "expected #Type after the object in \"" + out.text + "\"";
        return false;
    }
    s.remove_prefix(1);
    // The type name ends at a filter or at a dot, so it can't contain either character itself.
    const auto end = s.find_first_of("[.");
    out.type = std::string(s.substr(0, end));
    if (out.type.empty()) {
        error = "empty component type in \"" + out.text + "\"";
        return false;
    }
    s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
    if (!s.empty() && s.front() == '[') {
        // The first ']' closes the filter, so a filter value can't contain one.
        const auto close = s.find(']');
        if (close == std::string_view::npos) {
            error = "unclosed [field=value] in \"" + out.text + "\"";
            return false;
        }
        const std::string_view inner = s.substr(1, close - 1);
        // The split is at the first '=', so [id=a=b] gives field "id" and value "a=b". An empty
        // value is accepted, an empty field name is not.
        const auto eq = inner.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            error = "expected [field=value] in \"" + out.text + "\"";
            return false;
        }
        out.hasFilter = true;
        out.filterField = std::string(inner.substr(0, eq));
        out.filterValue = std::string(inner.substr(eq + 1));
        s = s.substr(close + 1);
    }
    if (!s.empty()) {
        if (rest) {
            *rest = s;
            return true;
        }
        error = "unexpected \"" + std::string(s) + "\" at the end of \"" + out.text + "\"";
        return false;
    }
    return true;
}

/// A path, optionally followed by more text (".field" of a field query) handed back in `rest`.
bool parsePathPrefix(std::string_view text, QaPath& out, std::string& error, std::string_view* rest) {
    out = QaPath{};
    // The full text is stored first because the error messages below, and those in
    // parseComponentPart, quote it.
    out.text = std::string(text);
    if (rest) *rest = {};
    if (text.empty()) {
        error = "expected a path";
        return false;
    }
    std::string_view s = text;
    // The double star must be tested before the single one, which would also match it and leave a
    // stray '*' behind.
    if (s.substr(0, 2) == "**") {
        out.kind = QaPath::Kind::Any;
        s.remove_prefix(2);
    } else if (s.front() == '*') {
        out.kind = QaPath::Kind::AnyActive;
        s.remove_prefix(1);
    } else {
        out.kind = s.front() == '/' ? QaPath::Kind::Absolute : QaPath::Kind::Named;
        if (s.front() == '/') s.remove_prefix(1);
        // "/Root/Child#Sprite" becomes an Absolute path with objectPath "Root/Child", and
        // "#Sprite" goes on to the component part. The leading slash survives only as the kind.
        const auto hash = s.find('#');
        out.objectPath = std::string(s.substr(0, hash));
        s = hash == std::string_view::npos ? std::string_view{} : s.substr(hash);
        const std::string& p = out.objectPath;
        // Empty path segments are refused here, so later code can split objectPath on '/' and get
        // a name each time.
        if (p.empty() || p.front() == '/' || p.back() == '/' || p.find("//") != std::string::npos) {
            error = "\"" + out.text + "\" names no object (write /Root/Child, Name, * or **)";
            return false;
        }
    }
    return parseComponentPart(s, out, error, rest);
}

std::vector<std::string> splitDots(std::string_view s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The comparison includes the end of the text, so "a." yields "a" and an empty part. Callers
    // can then reject the empty name instead of missing the trailing dot.
    while (start <= s.size()) {
        const auto dot = s.find('.', start);
        out.emplace_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

bool needsTolerance(const std::string& op) { return op == "~"; }
bool isOperator(const std::string& op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=" || op == "~";
}

}  // namespace

// Splits on blanks, with quotes protecting them. On an unterminated quote it returns false, and
// `words` holds just the words finished before it.
bool splitQaLine(std::string_view line, std::vector<QaWord>& words, std::string& error) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size()) break;
        // This is tested only where a word starts, so the '#' inside /Shop#Button stays part of
        // the path.
        if (line[i] == '#') break;  // a comment runs to the end of the line
        QaWord w;
        // A word may mix plain and quoted parts: count:"/Main Camera".
        while (i < line.size() && !isBlank(line[i])) {
            if (line[i] == '"') {
                // One quoted part marks the whole word as quoted, and parseQaValue then keeps it
                // as text. A bare "" still yields a word, with empty text.
                w.quoted = true;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    const char c = line[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    // A backslash escapes only a quote or another backslash. Before any other
                    // character it is kept as written.
                    if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                        w.text += line[i++];
                        continue;
                    }
                    w.text += c;
                }
                if (!closed) {
                    error = "unterminated quote";
                    return false;
                }
            } else {
                w.text += line[i++];
            }
        }
        words.push_back(std::move(w));
    }
    return true;
}

bool parseQaPath(std::string_view text, QaPath& out, std::string& error) {
    return parsePathPrefix(text, out, error, nullptr);
}

// Picks the type from the spelling: 5 is an integer, 5.0 a floating-point number, and "5" in
// quotes is text. The order of the tests matters, since an integer would also pass as a number.
QaValue parseQaValue(const QaWord& word) {
    QaValue v;
    v.raw = word.text;
    v.quoted = word.quoted;
    if (word.quoted) {
        v.value = word.text;
        return v;
    }
    const std::string& t = word.text;
    long long i = 0;
    double d = 0;
    if (t == "true" || t == "false") {
        v.value = t == "true";
    } else if (t == "none") {
        v.value = nullptr;
    } else if (parseInteger(t, i)) {
        v.value = i;
    } else if (parseNumber(t, d)) {
        v.value = d;
    } else if (!t.empty() && (t.front() == '[' || t.front() == '{')) {
        // Parsing is told not to throw, so malformed text such as [1,2 comes back as a plain
        // string. Any quote in the word has already made it text above, so what arrives here is
        // quote-free, like [1,2].
        Json j = Json::parse(t, nullptr, false);
        v.value = j.is_discarded() ? Json(t) : j;
    } else {
        v.value = t;
    }
    return v;
}

// Returns how many words the query used, starting at `at`: 2 for log:contains, 1 for the other
// forms, and 0 on failure with `error` set. The caller needs the count to find the word that
// follows.
int parseQaQuery(const std::vector<QaWord>& words, std::size_t at, const QaLanguage& lang, QaQuery& out,
                 std::string& error) {
    out = QaQuery{};
    if (at >= words.size()) {
        error = "expected a query";
        return 0;
    }
    const std::string& w = words[at].text;
    out.text = w;
    // Only the first colon separates, so in events:sound:click the head is "events" and the rest
    // is "sound:click".
    const auto colon = w.find(':');
    const std::string head = w.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : w.substr(colon + 1);
    using K = QaQuery::Kind;
    auto needRest = [&](const char* what) {
        if (rest.empty()) error = "\"" + head + ":\" needs " + what;
        return !rest.empty();
    };
    if (colon == std::string::npos) {
        if (w == "scene") out.kind = K::Scene;
        else if (w == "time") out.kind = K::Time;
        else if (w == "result") out.kind = K::Result;
        else {
            error = "unknown query \"" + w + "\"";
            return 0;
        }
        return 1;
    }
    if (head == "setting") {
        out.kind = K::Setting;
        out.arg = rest;
        return needRest("a key") ? 1 : 0;
    }
    if (head == "need") {
        out.kind = K::Need;
        out.arg = rest;
        // Need names are checked against the language while parsing, so a misspelt one is reported
        // with its line and the list of valid names.
        if (std::find(lang.needs.begin(), lang.needs.end(), rest) == lang.needs.end()) {
            std::string names;
            for (const auto& n : lang.needs) names += (names.empty() ? "" : ", ") + n;
            error = "unknown need \"" + rest + "\" (needs: " + names + ")";
            return 0;
        }
        return 1;
    }
    if (head == "static") {
        out.kind = K::Static;
        // The last dot marks the field, so the type part may contain dots. `arg` keeps the whole
        // Type.field text, while `member` holds the field alone.
        const auto dot = rest.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) {
            error = "expected static:Type.field";
            return 0;
        }
        out.arg = rest;
        out.member = {rest.substr(dot + 1)};
        return 1;
    }
    if (head == "events") {
        out.kind = K::Events;
        out.arg = rest;
        return needRest("an event kind (events:sound:TAG, events:vibrate, ...)") ? 1 : 0;
    }
    if (head == "log") {
        if (rest != "contains") {
            error = "expected log:contains \"text\"";
            return 0;
        }
        // The text to look for is a separate word, so its presence must be checked before it is
        // read.
        if (at + 1 >= words.size()) {
            error = "log:contains needs the text to look for";
            return 0;
        }
        out.kind = K::LogContains;
        out.arg = words[at + 1].text;
        return 2;
    }
    if (head == "field") {
        out.kind = K::Field;
        std::string_view tail;
        // `tail` is a view into `rest`, which lives until this function returns.
        if (!parsePathPrefix(rest, out.path, error, &tail)) return 0;
        if (out.path.type.empty()) {
            error = "field:PATH#Type.field needs a #Type";
            return 0;
        }
        // At least two characters are needed: the dot and one character of a name.
        if (tail.size() < 2 || tail.front() != '.') {
            error = "expected .field after \"" + rest + "\"";
            return 0;
        }
        out.member = splitDots(tail.substr(1));
        for (const auto& m : out.member)
            if (m.empty()) {
                error = "empty field name in \"" + rest + "\"";
                return 0;
            }
        // The path's text is cut back to the path alone. For field:/Shop#Panel.size.x it becomes
        // "/Shop#Panel", and `member` is "size", "x".
        out.path.text = std::string(rest.substr(0, rest.size() - tail.size()));
        return 1;
    }
    if (head == "transform") {
        out.kind = K::Transform;
        std::string p = rest;
        std::string axis;
        // The text is taken apart from its end: the optional axis first, then the property, and
        // what remains is the path. "/Box.position.x" gives axis "x", property "position" and path
        // "/Box".
        for (const char* a : {".x", ".y", ".z"})
            if (p.size() > 2 && p.compare(p.size() - 2, 2, a) == 0) {
                axis = a + 1;
                p.resize(p.size() - 2);
                break;
            }
        std::string prop;
        for (const char* name : {"localPosition", "position", "localScale", "scale", "localRotation", "rotation"}) {
            // The dot is part of the suffix, so ".position" can't match the tail of
            // ".localPosition".
            const std::string suffix = std::string(".") + name;
            if (p.size() > suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) {
                prop = name;
                p.resize(p.size() - suffix.size());
                break;
            }
        }
        if (prop.empty()) {
            error = "expected transform:PATH.position (or localPosition, localScale, scale, rotation, "
                    "localRotation), optionally .x .y .z";
            return 0;
        }
        out.member = {prop};
        if (!axis.empty()) out.member.push_back(axis);
        // The strict path parser is used, so leftover text after the object or component fails the
        // query.
        return parseQaPath(p, out.path, error) ? 1 : 0;
    }
    static const std::pair<const char*, K> pathQueries[] = {
        {"count", K::Count}, {"active", K::Active}, {"text", K::Text}, {"anim", K::Anim}};
    for (const auto& [name, kind] : pathQueries)
        if (head == name) {
            out.kind = kind;
            return parseQaPath(rest, out.path, error) ? 1 : 0;
        }
    error = "unknown query \"" + w + "\"";
    return 0;
}

namespace {

// A day of game time: more is a typing mistake, and would overflow a frame count.
constexpr double kMaxWaitSeconds = 86400;
// Stays below the largest 32-bit int, 2147483647.
constexpr long long kMaxFrames = 100000000;

// Checks the arguments of one command and writes the results straight into it. The helpers return
// false with `error` set, so they can be chained with && and the first failure gives the message.
// `c.words` holds the arguments without the command name, so index 0 is the first argument.
struct LineParser {
    QaCommand& c;
    const QaLanguage& lang;
    std::string& error;

    std::size_t argc() const { return c.words.size(); }
    // Must come first in a chain, because the helpers after it index `c.words` without a bounds
    // check.
    bool count(std::size_t n, const char* usage) {
        if (argc() == n) return true;
        error = std::string("usage: ") + usage;
        return false;
    }
    bool number(std::size_t i, const char* what) {
        double d = 0;
        if (c.words[i].quoted || !parseNumber(c.words[i].text, d)) {
            error = std::string("expected a number for ") + what + ", got \"" + c.words[i].text + "\"";
            return false;
        }
        // Numbers are appended in the order they are checked, not stored by word index. "down 0 10
        // 20" gives 0, 10, 20, while "mouse down 10 20" gives 10, 20.
        c.numbers.push_back(d);
        return true;
    }
    /// A position: world units or pixels, well inside what a float holds.
    bool coord(std::size_t i, const char* what) {
        if (!number(i, what)) return false;
        // Reads back the value number() has just appended.
        if (std::fabs(c.numbers.back()) > 1e6) {
            error = std::string(what) + " is too far away: " + c.words[i].text;
            return false;
        }
        return true;
    }
    /// A whole number from min to max (limits keep frame counts and ids within what the engine takes).
    bool integer(std::size_t i, const char* what, long long min, long long max) {
        long long v = 0;
        if (c.words[i].quoted || !parseInteger(c.words[i].text, v)) {
            error = std::string("expected a whole number for ") + what + ", got \"" + c.words[i].text + "\"";
            return false;
        }
        // The range is tested on the 64-bit integer before it becomes a double. The limits passed
        // in this file are all small enough for a double to hold exactly.
        if (v < min || v > max) {
            error = std::string(what) + " must be from " + std::to_string(min) + " to " + std::to_string(max) +
                    ", got " + c.words[i].text;
            return false;
        }
        c.numbers.push_back(static_cast<double>(v));
        return true;
    }
    bool oneOf(std::size_t i, std::initializer_list<const char*> options, const char* usage) {
        for (const char* o : options)
            if (c.words[i].text == o) return true;
        error = std::string("usage: ") + usage;
        return false;
    }

    bool parse() {
        const std::string& n = c.name;
        if (n == "scene") return count(1, "scene NAME");
        if (n == "wait") return count(1, "wait SECONDS") && number(0, "the seconds") && nonNegative(0);
        if (n == "frames") return count(1, "frames N") && integer(0, "the frame count", 0, kMaxFrames);
        if (n == "tap") return count(2, "tap X Y") && coord(0, "x") && coord(1, "y");
        if (n == "down" || n == "move" || n == "up")
            return count(3, "down|move|up F X Y") && integer(0, "the finger", 0, 999) && coord(1, "x") && coord(2, "y");
        if (n == "cancel") return count(1, "cancel F") && integer(0, "the finger", 0, 999);
        if (n == "mouse") {
            // With any other number of arguments count() fails, so the call serves to set the
            // usage message.
            if (argc() != 3) return count(3, "mouse down|move|up X Y");
            std::string phase = c.words[0].text;
            // For the mouse the pixel suffix sits on the phase, as in "mouse down@px 10 20". It is
            // cut off and written back so that the check below sees a plain phase name.
            if (phase.size() > 3 && phase.compare(phase.size() - 3, 3, "@px") == 0) {
                c.pixels = true;
                phase.resize(phase.size() - 3);
                c.words[0].text = phase;
            }
            return oneOf(0, {"down", "move", "up"}, "mouse down|move|up X Y") && coord(1, "x") && coord(2, "y");
        }
        if (n == "click") return count(1, "click PATH") && parseQaPath(c.words[0].text, c.path, error);
        if (n == "key") return count(2, "key NAME down|up|press") && oneOf(1, {"down", "up", "press"}, "key NAME down|up|press");
        if (n == "platform") return count(1, "platform desktop|phone") && oneOf(0, {"desktop", "phone", "web"}, "platform desktop|phone");
        if (n == "screen") return count(2, "screen W H") && integer(0, "the width", 1, 16384) && integer(1, "the height", 1, 16384);
        if (n == "language") return count(1, "language CODE");
        if (n == "clock") return count(1, "clock SECONDS") && number(0, "the seconds");
        if (n == "monkey") return count(1, "monkey SECONDS") && number(0, "the seconds") && nonNegative(0);
        if (n == "relaunch" || n == "reset") return count(0, n == "reset" ? "reset" : "relaunch");
        if (n == "call") {
            // Extra arguments are allowed, so only too few are refused, and count() then fails and
            // supplies the message.
            if (argc() < 2) return count(2, "call PATH Operation [ARGS...]");
            if (!parseQaPath(c.words[0].text, c.path, error)) return false;
            // Arguments start after the path and the operation. In "call /Shop Buy 3 "3"" the
            // first becomes an integer and the second text.
            for (std::size_t i = 2; i < argc(); ++i) c.args.push_back(parseQaValue(c.words[i]));
            return true;
        }
        if (n == "set") {
            if (!count(3, "set KEY int|float|string VALUE") || !oneOf(1, {"int", "float", "string"}, "set KEY int|float|string VALUE"))
                return false;
            if (c.words[1].text == "int") return integer32(2);
            if (c.words[1].text == "float") return number(2, "the value");
            // A string value needs no check and adds nothing to `numbers`; it stays in
            // `c.words[2]`.
            return true;
        }
        if (n == "unset") return count(1, "unset KEY");
        if (n == "expect") return parseExpect();
        if (n == "dump") return count(1, "dump settings|needs|tree|log|events") && oneOf(0, {"settings", "needs", "tree", "log", "events"}, "dump settings|needs|tree|log|events");
        if (n == "clear") return count(1, "clear events") && oneOf(0, {"events"}, "clear events");
        if (n == "screenshot") return count(1, "screenshot FILE");
        error = "unknown command \"" + n + "\"";
        return false;
    }

    // `i` indexes `c.numbers`, not the words, so number() must have succeeded before this. Both
    // limits are inclusive: 0 and 86400 pass.
    bool nonNegative(std::size_t i) {
        if (c.numbers[i] < 0) {
            error = "a wait cannot go back in time";
            return false;
        }
        if (c.numbers[i] > kMaxWaitSeconds) {
            error = "a wait is at most " + std::to_string(static_cast<int>(kMaxWaitSeconds)) + " seconds";
            return false;
        }
        return true;
    }

    bool integer32(std::size_t i) {
        // This first pass exists for its clearer message: 3000000000 parses but does not fit. Text
        // that isn't a whole number, such as 1.5, falls through to integer(), which reports it.
        long long v = 0;
        if (!c.words[i].quoted && parseInteger(c.words[i].text, v) &&
            (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())) {
            error = "the value does not fit a 32-bit int";
            return false;
        }
        return integer(i, "the value", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }

    // Expects the query, an operator, a value and, for ~ only, a tolerance. In "expect
    // log:contains saved == true" the query takes two words, so the operator is word 2 and the
    // value word 3.
    bool parseExpect() {
        const char* usage = "expect QUERY OP VALUE (OP: == != < <= > >=, or ~ VALUE TOLERANCE)";
        const int took = parseQaQuery(c.words, 0, lang, c.query, error);
        if (took == 0) return false;
        const std::size_t at = static_cast<std::size_t>(took);
        // Guarantees that the operator and the value exist before they are read; the exact count
        // waits until the operator is known.
        if (argc() < at + 2) {
            error = std::string("usage: ") + usage;
            return false;
        }
        c.op = c.words[at].text;
        if (c.words[at].quoted || !isOperator(c.op)) {
            error = "unknown operator \"" + c.op + "\" (use == != < <= > >= or ~)";
            return false;
        }
        c.expected = parseQaValue(c.words[at + 1]);
        // After a one-word query, == needs 3 arguments in all and ~ needs 4.
        const std::size_t wanted = at + (needsTolerance(c.op) ? 3 : 2);
        if (argc() != wanted) {
            error = needsTolerance(c.op) ? "usage: expect QUERY ~ VALUE TOLERANCE" : std::string("usage: ") + usage;
            return false;
        }
        if (needsTolerance(c.op)) {
            // The value's type comes from its spelling, so a quoted "5" is refused here.
            if (!c.expected.value.is_number()) {
                error = "~ compares numbers";
                return false;
            }
            if (!number(at + 2, "the tolerance")) return false;
            c.tolerance = c.numbers.back();
            if (c.tolerance < 0) {
                error = "the tolerance cannot be negative";
                return false;
            }
        }
        return true;
    }
};

// Text made only of blanks gives an empty string, as the two ends meet.
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

// Returns the commands that parsed and appends one error for each line that didn't. The result can
// therefore be a partial script, and a caller has to look at `errors` before trusting it. `errors`
// is not cleared first.
std::vector<QaCommand> parseQaScript(std::string_view text, const QaLanguage& lang, std::vector<QaParseError>& errors) {
    std::vector<QaCommand> out;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const auto nl = text.find('\n', pos);
        const std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // On the last line `pos` moves past the end, which stops the loop. Text ending in a
        // newline gives one more empty line, which is skipped below.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        std::vector<QaWord> words;
        std::string error;
        QaCommand c;
        c.line = lineNo;
        c.text = trim(line);
        if (!splitQaLine(line, words, error)) {
            errors.push_back({lineNo, c.text, error});
            continue;
        }
        // Blank and comment-only lines produce no command, but they have been counted, so line
        // numbers match the script.
        if (words.empty()) continue;
        c.name = words.front().text;
        if (words.front().quoted) {
            errors.push_back({lineNo, c.text, "a command name is never quoted"});
            continue;
        }
        // "tap@px 10 20" becomes the command "tap" with `pixels` set. "mouse@px" is refused
        // because the mouse carries the suffix on its phase.
        if (c.name.size() > 3 && c.name.compare(c.name.size() - 3, 3, "@px") == 0) {
            c.name.resize(c.name.size() - 3);
            c.pixels = true;
            if (c.name != "tap" && c.name != "down" && c.name != "move" && c.name != "up") {
                errors.push_back({lineNo, c.text, "only tap, down, move and up have an @px form"});
                continue;
            }
        }
        c.words.assign(words.begin() + 1, words.end());
        // The parser holds references to `c` and `error`, so it must finish before `c` is moved
        // into the result.
        LineParser p{c, lang, error};
        if (!p.parse()) {
            errors.push_back({lineNo, c.text, error});
            continue;
        }
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace engine
