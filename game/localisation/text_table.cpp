/*
 * Turns the XML text into one map per language with pugixml and lists problems instead of
 * throwing. parseTextTable goes on after a parse error with whatever pugixml had already built,
 * then walks the blocks under the root and the entries in each block. Byte offsets from the parser
 * become line numbers in lineOf, and elementAt adds the path of the element where parsing stopped.
 */
#include "game/localisation/text_table.hpp"

#include <pugixml.hpp>

#include <algorithm>

namespace Model {
namespace {

/// 1-based line of a byte offset into the text.
long lineOf(std::string_view text, std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    const auto end = text.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<long>(std::count(text.begin(), end, '\n'));
}

/// "<languages>/<language> 1/<soon>": where the parser was when it stopped (the last element that
/// opened before the error), so a report names the element and not only the line.
std::string elementAt(pugi::xml_document& doc, std::ptrdiff_t offset) {
    pugi::xml_node last;
    // The walk follows document order, so the last match written is the latest element opened at
    // or before the offset. A local struct cannot use the function's variables, hence the two
    // members.
    struct Walker : pugi::xml_tree_walker {
        std::ptrdiff_t offset;
        pugi::xml_node* last;
        bool for_each(pugi::xml_node& n) override {
            if (n.type() == pugi::node_element && n.offset_debug() <= offset) *last = n;
            return true;
        }
    } walker;
    walker.offset = offset;
    walker.last = &last;
    doc.traverse(walker);
    std::string path;
    for (pugi::xml_node n = last; n && n.type() == pugi::node_element; n = n.parent()) {
        std::string part = "<" + std::string(n.name()) + ">";
        if (std::string_view(n.name()) == "language" && n.parent()) {
            int index = 0;
            // Counts the earlier <language> siblings, so the third block is shown as 2, the same
            // zero-based index the table uses.
            for (pugi::xml_node b = n.previous_sibling("language"); b; b = b.previous_sibling("language")) ++index;
            part += " " + std::to_string(index);
        }
        path = path.empty() ? part : part + "/" + path;
    }
    return path;
}

}  // namespace

TextTable parseTextTable(std::string_view xml, std::string_view where) {
    TextTable table;
    auto report = [&](std::ptrdiff_t offset, const std::string& message) {
        table.errors.push_back(std::string(where) + ":" + std::to_string(lineOf(xml, offset)) + ": " + message);
    };
    pugi::xml_document doc;
    // The buffer is copied, so the view may be of any text; a parse error keeps the part read before it.
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        // This name hides the parameter only inside the block; report captured the outer one and
        // still prints the file name.
        const std::string where = elementAt(doc, parsed.offset);
        report(parsed.offset, std::string("malformed XML: ") + parsed.description() + (where.empty() ? "" : " in " + where));
    }

    const pugi::xml_node root = doc.document_element();
    if (!root) {
        // A failed parse has already been reported, so this message is added only after a
        // successful one.
        if (parsed) report(0, "no root element <languages>");
        return table;
    }
    if (std::string_view(root.name()) != "languages")
        report(root.offset_debug(), "the root element is <" + std::string(root.name()) + ">, expected <languages>");

    for (const pugi::xml_node block : root.children()) {
        if (block.type() != pugi::node_element) continue;
        // Taken before the block is added, so it equals the block's place in the vector. An
        // element with another name is skipped without using up an index.
        const std::size_t index = table.languages.size();
        if (std::string_view(block.name()) != "language") {
            report(block.offset_debug(), "<" + std::string(block.name()) + "> inside <languages>, expected <language>");
            continue;
        }
        auto& texts = table.languages.emplace_back();
        for (const pugi::xml_node entry : block.children()) {
            if (entry.type() != pugi::node_element) continue;
            const std::string id = entry.name();
            const std::string context = "<language> " + std::to_string(index) + ", <" + id + ">: ";
            if (entry.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }))
                report(entry.offset_debug(), context + "a text holds elements; only its plain text is used");
            // emplace leaves an existing entry alone, which is what keeps the first duplicate.
            // child_value gives the first text node only, so "Hi <b>you</b> all" is stored as "Hi
            // ".
            if (!texts.emplace(id, entry.child_value()).second)
                report(entry.offset_debug(), context + "duplicate text id; the first one is kept");
        }
    }
    if (table.languages.empty()) report(root.offset_debug(), "no <language> block");
    return table;
}

}  // namespace Model
