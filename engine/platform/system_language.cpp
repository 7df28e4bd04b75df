/*
 * Finds a language constant by lower-casing the code and scanning a small table for an exact
 * match.
 */
#include "engine/platform/system_language.hpp"

#include <cctype>
#include <string>
#include <utility>

namespace engine {

// Expects the bare language code: "EN" becomes "en" and gives English, while "en-US" or an empty
// code matches no key and gives Unknown.
int systemLanguageFromCode(std::string_view code) {
    using namespace SystemLanguage;
    // Several keys may share a value: "iw" and "in" are the older codes for Hebrew and Indonesian,
    // and "nb" and "nn" are both Norwegian.
    static constexpr std::pair<std::string_view, int> kCodes[] = {
        {"af", Afrikaans}, {"ar", Arabic},     {"eu", Basque},     {"be", Belarusian}, {"bg", Bulgarian},
        {"ca", Catalan},   {"zh", Chinese},    {"cs", Czech},      {"da", Danish},     {"nl", Dutch},
        {"en", English},   {"et", Estonian},   {"fo", Faroese},    {"fi", Finnish},    {"fr", French},
        {"de", German},    {"el", Greek},      {"he", Hebrew},     {"iw", Hebrew},     {"hu", Hungarian},
        {"is", Icelandic}, {"id", Indonesian}, {"in", Indonesian}, {"it", Italian},    {"ja", Japanese},
        {"ko", Korean},    {"lv", Latvian},    {"lt", Lithuanian}, {"no", Norwegian},  {"nb", Norwegian},
        {"nn", Norwegian}, {"pl", Polish},     {"pt", Portuguese}, {"ro", Romanian},   {"ru", Russian},
        {"sr", SerboCroatian}, {"hr", SerboCroatian}, {"sk", Slovak}, {"sl", Slovenian}, {"es", Spanish},
        {"sv", Swedish},   {"th", Thai},       {"tr", Turkish},    {"uk", Ukrainian},  {"vi", Vietnamese},
    };
    std::string lower(code);
    // std::tolower is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [k, v] : kCodes)
        if (k == lower) return v;
    return Unknown;
}

}  // namespace engine
