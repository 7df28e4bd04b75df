#pragma once
// The label-text table: one XML document, root <languages>, one <language> block per language in
// language-index order, and inside each block one element per text (element name = text id,
// content = text). Parsing never throws: what is wrong is listed with the file, the line and the
// element, and whatever could be read is kept, so a damaged table still gives its good blocks.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Model {

struct TextTable {
    /// One map per language block, index = language index.
    std::vector<std::map<std::string, std::string>> languages;
    /// "Game/multilanguage-text.xml:12: <language> 2: duplicate text id \"title_fridge\" ..."
    std::vector<std::string> errors;
};

/// Parses the table; `where` names the file in the error lines.
TextTable parseTextTable(std::string_view xml, std::string_view where);

}  // namespace Model
