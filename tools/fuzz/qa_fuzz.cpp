// QA script text in, through the parser (words, paths, queries, values, every command's checks).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/runtime/qa_parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const engine::QaLanguage lang{{"food", "health", "happiness", "energy", "dirty"}};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<engine::QaParseError> errors;
    const auto commands = engine::parseQaScript(text, lang, errors);
    // Whatever parsed must be whole: every value word re-parses, every path re-parses.
    for (const auto& c : commands) {
        for (const auto& w : c.words) (void)engine::parseQaValue(w);
        std::string error;
        engine::QaPath p;
        if (!c.path.text.empty() && c.name != "expect" && !engine::parseQaPath(c.path.text, p, error)) __builtin_trap();
    }
    return 0;
}
