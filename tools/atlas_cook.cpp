// Build-time atlas cook: packs the rasterised sprites onto atlas pages and writes the index.
//
//   wobble_atlas_cook --manifest FILE --out DIR
//
// Each manifest line is "<sprite name>\t<png>\t<svg>". The SVG's root gives the sprite's
// data-pivot ("px py" from the bottom-left, default "0.5 0.5"), data-ppu (default 100) and
// data-scale (the PNG was rasterised at that multiple, so ppu is scaled alike).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "engine/assets/atlas_packer.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/page_file.hpp"
#include "engine/base/files.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kPadding = 2;
constexpr int kMaxPage = 2048;
constexpr int kMissingSize = 32;

struct Sprite {
    std::string name;
    fs::path png, svg;
    engine::Image image;
    double pivotX = 0.5, pivotY = 0.5, ppu = 100.0;
};

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "wobble_atlas_cook: error: %s\n", what.c_str());
    std::exit(1);
}

// Reads numbers from an attribute; false if the text holds anything else.
bool parseNumbers(const char* text, std::vector<double>& out) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v;
    while (in >> v) {
        if (!std::isfinite(v)) return false;
        out.push_back(v);
    }
    return in.eof();
}

void readAttributes(Sprite& s) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(s.svg.c_str());
    if (!parsed) die(s.svg.string() + ": " + parsed.description());
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "svg") die(s.svg.string() + ": the root element is not <svg>");

    double scale = 1.0;
    if (auto a = root.attribute("data-pivot")) {
        std::vector<double> v;
        if (!parseNumbers(a.value(), v) || v.size() != 2)
            die(s.svg.string() + ": data-pivot must be two numbers \"px py\", got \"" + a.value() + "\"");
        s.pivotX = v[0];
        s.pivotY = v[1];
    }
    if (auto a = root.attribute("data-ppu")) {
        std::vector<double> v;
        if (!parseNumbers(a.value(), v) || v.size() != 1 || v[0] <= 0.0)
            die(s.svg.string() + ": data-ppu must be one positive number, got \"" + a.value() + "\"");
        s.ppu = v[0];
    }
    if (auto a = root.attribute("data-scale")) {
        std::vector<double> v;
        if (!parseNumbers(a.value(), v) || v.size() != 1 || v[0] <= 0.0)
            die(s.svg.string() + ": data-scale must be one positive number, got \"" + a.value() + "\"");
        scale = v[0];
    }
    s.ppu *= scale;

    // The PNG must be drawn at that scale, or the sprite would show at the wrong world size.
    std::vector<double> width;
    std::string widthText = root.attribute("width").value();
    if (widthText.size() > 2 && widthText.ends_with("px")) widthText.resize(widthText.size() - 2);
    if (parseNumbers(widthText.c_str(), width) && width.size() == 1 && width[0] > 0.0) {
        const double expected = width[0] * scale;
        if (std::abs(s.image.width - expected) > 1.0)
            die(s.svg.string() + ": drawn " + std::to_string(s.image.width) + " px wide, expected " +
                std::to_string(static_cast<int>(expected + 0.5)) + " (width x data-scale)");
    }
}

std::vector<Sprite> readManifest(const fs::path& manifest) {
    std::ifstream in(manifest);
    if (!in) die("cannot open manifest " + manifest.string());
    std::vector<Sprite> sprites;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) die("malformed manifest line: " + line);
        Sprite s;
        s.name = line.substr(0, a);
        s.png = line.substr(a + 1, b - a - 1);
        s.svg = line.substr(b + 1);
        sprites.push_back(std::move(s));
    }
    return sprites;
}

void writeFileAtomically(const fs::path& file, const std::string& text) {
    if (!engine::replaceFile(file, {std::as_bytes(std::span(text.data(), text.size()))}))
        die("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
    fs::path manifest, outDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--manifest") manifest = argv[i + 1];
        else if (flag == "--out") outDir = argv[i + 1];
        else die("unknown option " + flag);
    }
    if (manifest.empty() || outDir.empty()) die("usage: wobble_atlas_cook --manifest FILE --out DIR");

    std::vector<Sprite> sprites;
    {
        Sprite missing;
        missing.name = "__missing";
        missing.image = engine::Image(kMissingSize, kMissingSize);
        for (std::size_t i = 0; i < missing.image.pixels.size(); i += 4) {
            missing.image.pixels[i] = 255;
            missing.image.pixels[i + 1] = 0;
            missing.image.pixels[i + 2] = 255;
            missing.image.pixels[i + 3] = 255;
        }
        sprites.push_back(std::move(missing));
    }
    for (Sprite& s : readManifest(manifest)) {
        std::string why;
        auto image = engine::Image::loadPng(s.png, &why);
        if (!image) die(why);
        s.image = std::move(*image);
        readAttributes(s);
        engine::bleedIntoTransparent(s.image);
        sprites.push_back(std::move(s));
    }

    // Each area (the folder under data/art) packs onto pages of its own: a scene draws a few
    // areas, so it holds only their pages in memory rather than a share of every page.
    std::map<std::string, std::vector<std::size_t>> areas;
    for (std::size_t i = 0; i < sprites.size(); ++i)
        areas[sprites[i].name.substr(0, sprites[i].name.find('/'))].push_back(i);
    std::vector<engine::PackPlacement> placements(sprites.size());
    std::vector<engine::PackSize> pageSizes;
    for (const auto& [area, members] : areas) {
        std::vector<engine::PackSize> sizes;
        for (const std::size_t i : members) sizes.push_back({sprites[i].image.width, sprites[i].image.height});
        engine::PackResult packed = engine::packRects(sizes, {kMaxPage, kPadding});
        if (!packed.ok()) {
            const Sprite& s = sprites[members[static_cast<std::size_t>(packed.failed)]];
            die(s.svg.string() + ": " + std::to_string(s.image.width) + "x" + std::to_string(s.image.height) +
                " px does not fit a " + std::to_string(kMaxPage) + " px page; draw it smaller or lower data-scale");
        }
        const int firstPage = static_cast<int>(pageSizes.size());
        for (std::size_t k = 0; k < members.size(); ++k) {
            placements[members[k]] = packed.placements[k];
            placements[members[k]].page += firstPage;
        }
        pageSizes.insert(pageSizes.end(), packed.pages.begin(), packed.pages.end());
    }

    std::vector<engine::Image> pages;
    for (const engine::PackSize& p : pageSizes) pages.emplace_back(p.width, p.height);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const engine::PackPlacement& at = placements[i];
        engine::blitExtruded(pages[at.page], sprites[i].image, at.x, at.y, kPadding);
    }

    fs::create_directories(outDir);
    // One page or sprite a line: small diffs when art changes, easy to read by eye.
    std::string text = "{\n \"version\": 1,\n \"pages\": [\n";
    // PNG encoding is most of the cook's time; pages are independent, so encode them side by side.
    // Each page also gets its packed copy, which the game reads instead of decoding the PNG.
    std::vector<std::uint64_t> keys(pages.size(), 0);
    std::vector<std::future<std::string>> saves;
    for (std::size_t p = 0; p < pages.size(); ++p)
        saves.push_back(std::async(std::launch::async, [&, p] {
            std::string why;
            const fs::path png = outDir / ("page" + std::to_string(p) + ".png");
            if (!pages[p].savePng(png, &why)) return why;
            if (engine::packedPagesSupported()) {
                const std::uint64_t key = engine::pagePixelKey(pages[p].width, pages[p].height, pages[p].pixels.data());
                if (!engine::savePackedPage(pages[p], key, engine::packedPagePath(png), &why)) return why;
                keys[p] = key;
            }
            return why;
        }));
    std::string saveError;
    for (auto& save : saves)
        if (std::string why = save.get(); !why.empty()) saveError = why;
    if (!saveError.empty()) die(saveError);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::string file = "page" + std::to_string(p) + ".png";
        nlohmann::ordered_json page = {{"file", file}, {"width", pages[p].width}, {"height", pages[p].height}};
        if (keys[p] != 0) {
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(keys[p]));
            page["key"] = hex;
        }
        text += "  " + page.dump() + (p + 1 < pages.size() ? ",\n" : "\n");
    }
    // Pages left over from a bigger set of art would only confuse a reader of the folder.
    for (std::size_t p = pages.size();; ++p) {
        fs::path stale = outDir / ("page" + std::to_string(p) + ".png");
        fs::remove(engine::packedPagePath(stale));
        if (!fs::exists(stale)) break;
        fs::remove(stale);
    }
    text += " ],\n \"sprites\": {\n";
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const Sprite& s = sprites[i];
        const engine::PackPlacement& at = placements[i];
        nlohmann::ordered_json entry = {{"page", at.page},
                                        {"rect", {at.x, at.y, s.image.width, s.image.height}},
                                        {"pivot", {s.pivotX, s.pivotY}},
                                        {"ppu", s.ppu}};
        text += "  " + nlohmann::json(s.name).dump() + ": " + entry.dump() + (i + 1 < sprites.size() ? ",\n" : "\n");
    }
    text += " }\n}\n";
    writeFileAtomically(outDir / "atlas.json", text);
    std::printf("wobble_atlas_cook: %zu sprites on %zu page(s)\n", sprites.size(), pages.size());
    return 0;
}
