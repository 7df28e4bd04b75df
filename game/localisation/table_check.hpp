#pragma once
// What `wobble validate` says about the text, string and voice tables: malformed XML or JSON
// (file, line or place, element), ids missing from a language, "numbers" too short for the
// parental gate, and label ids used by scenes and templates that the table lacks.
#include <filesystem>
#include <string>
#include <vector>

namespace game {

/// Every problem, one line each ("Game/multilanguage-text.xml:4: ..."); empty when all is well.
/// `dataDir` holds scenes/ and templates/ (their label ids are checked against the table).
std::vector<std::string> validateLocalisationTables(const std::filesystem::path& dataDir);

}  // namespace game
