// Text in, read as the label-text table (XML) and as the strings and voice-clip tables (JSON):
// whatever the bytes, reading reports faults and never crashes or throws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/localisation/json_frames.hpp"
#include "game/localisation/text_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Model::TextTable table = Model::parseTextTable(text, "fuzz.xml");
    for (const auto& e : table.errors) (void)e.size();
    std::vector<std::string> errors;
    Model::MultilanguagesStringJsonFrame strings;
    Model::readJsonTable(text, "fuzz.json", strings, errors);
    Model::MultilanguageSoundJsonFrame sounds;
    Model::readJsonTable(text, "fuzz.json", sounds, errors);
    return 0;
}
