// Draws frames of a posed rig into one PNG strip, on the CPU, to look at a rig before the renderer
// draws it. Not part of the build; compile it by hand (see docs/rig-format.md):
//   g++ -std=c++20 -O2 -I. tools/rig_preview.cpp engine/anim/rig_data.cpp engine/anim/rig_pose.cpp
//       engine/base/log.cpp -o build/rig_preview
//   build/rig_preview data/rigs/pet.json /tmp/idle.png --anim idle --times 0,0.5,1,1.5
// Sprites are read from data/art/<sprite name>.svg and rasterised with rsvg-convert at 100 px a unit.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/rig_pose.hpp"

namespace fs = std::filesystem;

namespace {

// A picture as rows from the top, four floats a pixel. Loaded sprites hold straight alpha; the
// output strip is blended as premultiplied, which comes to the same thing there because main fills
// it opaque first.
struct Image {
    int w = 0, h = 0;
    std::vector<float> rgba;  // straight alpha, 0..1
};

// One cached sprite. The pivot is a fraction of the size, x from the left and y from the bottom.
// While ok is false the sprite must not be drawn, as its image may be empty.
struct Sprite {
    Image image;
    glm::vec2 pivot{0.5f, 0.5f};
    bool ok = false;
};

// Changed by --art, which main reads before the first sprite is looked up.
fs::path gArtRoot = "data/art";
fs::path gCache = fs::temp_directory_path() / "rig_preview";
// Filled by sprite() on first use. Map entries stay in place as others are added, so the
// references it returns remain valid; std::less<> lets a string_view be looked up without building
// a string.
std::map<std::string, Sprite, std::less<>> gSprites;

// A sprite's name is its SVG's path under data/art without the extension, as the atlas cook names it.
fs::path findSvg(std::string_view name) {
    // The name ends up in a shell command: allow only what sprite names are made of.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/')) return {};
    if (name.find("..") != std::string_view::npos) return {};
    // A refused name and a missing file both give an empty path, so the caller has one case to
    // handle.
    fs::path p = gArtRoot / (std::string(name) + ".svg");
    return fs::exists(p) ? p : fs::path{};
}

glm::vec2 readPivot(const fs::path& svg) {
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string s = text.str();
    if (std::regex_search(s, m, std::regex(R"re(data-pivot="([-0-9.]+)\s+([-0-9.]+)")re")))
        return {std::stof(m[1].str()), std::stof(m[2].str())};
    std::fprintf(stderr, "rig_preview: %s has no data-pivot; using the centre\n", svg.c_str());
    return {0.5f, 0.5f};
}

const Sprite& sprite(std::string_view name) {
    if (auto it = gSprites.find(name); it != gSprites.end()) return it->second;
    // The entry is added before anything can fail, so a sprite that fails is remembered with ok
    // false and is neither converted nor reported again when later frames ask for it.
    Sprite& s = gSprites[std::string(name)];
    const fs::path svg = findSvg(name);
    if (svg.empty()) {
        std::fprintf(stderr, "rig_preview: no SVG for sprite %.*s\n", static_cast<int>(name.size()), name.data());
        return s;
    }
    fs::create_directories(gCache);
    std::string flat(name);
    // Slashes become underscores so that every PNG lands directly in the cache folder and no
    // subfolders are needed.
    std::replace(flat.begin(), flat.end(), '/', '_');
    const fs::path png = gCache / (flat + ".png");
    const std::string cmd = "rsvg-convert '" + svg.string() + "' -o '" + png.string() + "'";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "rig_preview: rsvg-convert failed for %s\n", svg.c_str());
        return s;
    }
    int n = 0;
    // The last argument asks for four channels whatever the PNG holds, so the buffer is w * h * 4
    // bytes and n is not used.
    unsigned char* px = stbi_load(png.c_str(), &s.image.w, &s.image.h, &n, 4);
    if (!px) return s;
    s.image.rgba.resize(static_cast<size_t>(s.image.w * s.image.h * 4));
    for (size_t i = 0; i < s.image.rgba.size(); ++i) s.image.rgba[i] = px[i] / 255.0f;
    stbi_image_free(px);
    s.pivot = readPivot(svg);
    // Set last: every earlier return leaves the sprite marked as not drawable.
    s.ok = true;
    return s;
}

glm::vec4 texel(const Image& im, int x, int y) {
    // Outside the picture is fully transparent, so sampling across the border fades the edge out
    // instead of repeating it.
    if (x < 0 || y < 0 || x >= im.w || y >= im.h) return glm::vec4(0.0f);
    const float* p = &im.rgba[static_cast<size_t>((y * im.w + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

// Bilinear sample in premultiplied space so that edges do not pick up dark fringes.
glm::vec4 sample(const Image& im, float u, float v) {
    // Texel centres lie at half positions. With u = 2.5, fx is 2 and only texel 2 counts; with u =
    // 2.0, fx is 1.5 and texels 1 and 2 count half each.
    const float fx = u - 0.5f, fy = v - 0.5f;
    // floor, not a plain cast, which rounds towards zero: for u = 0.2, fx is -0.3 and must give
    // texel -1 with ax 0.7.
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float ax = fx - x0, ay = fy - y0;
    glm::vec4 acc(0.0f);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            glm::vec4 t = texel(im, x0 + i, y0 + j);
            const float w = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
            acc += glm::vec4(glm::vec3(t) * t.a, t.a) * w;
        }
    return acc;  // premultiplied
}

// Blends one sprite over the strip by walking the output pixels and mapping each back into the
// sprite, so enlarging or turning it leaves no holes.
void drawSprite(Image& out, const Sprite& s, const engine::Affine2& toPixels, glm::vec4 tint) {
    // Sprite pixel (sx, sy) from the top-left maps to sprite units ((sx/100) - pivot.x*w, ...), y up.
    const float w = s.image.w / 100.0f, h = s.image.h / 100.0f;
    // Puts the pivot at the local origin. A 200 by 100 pixel sprite with pivot (0.5, 0.25) is 2 by
    // 1 units: its top left pixel corner goes to (-1, 0.75) and pixel (100, 75) to (0, 0).
    engine::Affine2 spriteToLocal{{0.01f, 0.0f}, {0.0f, -0.01f}, {-s.pivot.x * w, (1.0f - s.pivot.y) * h}};
    const engine::Affine2 m = toPixels * spriteToLocal;
    const engine::Affine2 inv = m.inverse();
    // The determinant's size is the output area one sprite pixel covers, 1 at 100 ppu without
    // scaling. Near zero the sprite is squashed flat and has nothing to show.
    if (std::fabs(m.determinant()) < 1e-9f) return;
    glm::vec2 corners[4] = {m.apply({0, 0}), m.apply({float(s.image.w), 0}), m.apply({0, float(s.image.h)}),
                            m.apply({float(s.image.w), float(s.image.h)})};
    // All four corners are needed, since a turned or mirrored sprite can have any of them
    // outermost. The box is cut to the whole strip, not to one frame, so a sprite wider than its
    // frame reaches into the next.
    glm::vec2 lo = corners[0], hi = corners[0];
    for (auto& c : corners) lo = glm::min(lo, c), hi = glm::max(hi, c);
    const int x0 = std::max(0, int(std::floor(lo.x))), x1 = std::min(out.w - 1, int(std::ceil(hi.x)));
    const int y0 = std::max(0, int(std::floor(lo.y))), y1 = std::min(out.h - 1, int(std::ceil(hi.y)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 uv = inv.apply({x + 0.5f, y + 0.5f});
            glm::vec4 c = sample(s.image, uv.x, uv.y);
            // The sample is premultiplied, so the tint's alpha scales colour and alpha alike; the
            // tint's colour then scales the colour alone.
            c *= tint.a;
            c = glm::vec4(glm::vec3(c) * glm::vec3(tint), c.a);
            if (c.a <= 0.0f) continue;
            float* d = &out.rgba[static_cast<size_t>((y * out.w + x) * 4)];
            for (int k = 0; k < 3; ++k) d[k] = c[k] + d[k] * (1.0f - c.a);
            d[3] = c.a + d[3] * (1.0f - c.a);
        }
}

struct Frame {
    std::string anim;  // empty: the setup pose
    float time = 0.0f;
};

// "0,0.5" (times of --anim) or "idle@0,happy@0.4" (an animation per frame).
std::vector<Frame> parseFrames(const std::string& list, const std::string& anim) {
    std::vector<Frame> frames;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto at = item.find('@');
        // An item without @ takes the --anim name, even in a mixed list; with no --anim that name
        // is empty and the frame shows the setup pose. std::stof throws on an item that does not
        // start with a number.
        if (at == std::string::npos) frames.push_back({anim, std::stof(item)});
        else frames.push_back({item.substr(0, at), std::stof(item.substr(at + 1))});
    }
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: rig_preview RIG.json OUT.png [--anim NAME] [--times 0,0.5 | --times idle@0,sad@1] [--loop]\n"
                     "       [--ppu 100]"
                     " [--frame W H] [--art DIR]\n");
        return 2;
    }
    std::string anim, timeList = "0";
    bool loop = false;
    float ppu = 100.0f;
    int fw = 520, fh = 520;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--anim" && i + 1 < argc) anim = argv[++i];
        else if (a == "--times" && i + 1 < argc) timeList = argv[++i];
        else if (a == "--loop") loop = true;
        else if (a == "--ppu" && i + 1 < argc) ppu = std::stof(argv[++i]);
        else if (a == "--frame" && i + 2 < argc) fw = std::stoi(argv[++i]), fh = std::stoi(argv[++i]);
        else if (a == "--art" && i + 1 < argc) gArtRoot = argv[++i];
    }
    engine::RigLoadResult loaded = engine::loadRigFile(argv[1]);
    if (!loaded.ok()) return 1;
    engine::RigPose pose(loaded.rig);
    const std::vector<Frame> frames = parseFrames(timeList, anim);
    // Names are checked before any drawing, so a misspelt one ends the run with no PNG written.
    for (const Frame& f : frames)
        if (!f.anim.empty() && !loaded.rig->findAnimation(f.anim)) {
            std::fprintf(stderr, "rig_preview: no animation %s\n", f.anim.c_str());
            return 1;
        }

    Image out;
    // Frames stand side by side: four of 520 by 520 make a strip of 2080 by 520.
    out.w = fw * static_cast<int>(frames.size());
    out.h = fh;
    out.rgba.assign(static_cast<size_t>(out.w * out.h * 4), 0.0f);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            float* d = &out.rgba[static_cast<size_t>((y * out.w + x) * 4)];
            const bool ground = y > fh - 60;
            // The first column of each frame is a grey line that parts it from its neighbour.
            const bool edge = x % fw == 0;
            const glm::vec3 c = edge ? glm::vec3(0.6f) : ground ? glm::vec3(0.85f, 0.95f, 0.8f) : glm::vec3(0.85f, 0.95f, 1.0f);
            d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = 1.0f;
        }
    for (size_t f = 0; f < frames.size(); ++f) {
        if (frames[f].anim.empty()) pose.setToSetupPose();
        else pose.apply(frames[f].anim, frames[f].time, loop);
        // Rig space (y up, feet at 0) to this frame's pixels.
        const engine::Affine2 toPixels{{ppu, 0.0f}, {0.0f, -ppu}, {fw * (f + 0.5f), fh - 60.0f}};
        // Slots are painted in index order, so a later slot covers an earlier one.
        for (int s = 0; s < static_cast<int>(loaded.rig->slots.size()); ++s) {
            const std::string_view name = pose.slotSprite(s);
            if (name.empty()) continue;
            const Sprite& sp = sprite(name);
            if (!sp.ok) continue;
            drawSprite(out, sp, toPixels * pose.slotTransform(s), pose.slot(s).color);
        }
    }
    std::vector<unsigned char> bytes(out.rgba.size());
    for (size_t i = 0; i < bytes.size(); i += 4) {
        // Back to straight alpha for the PNG. The clamp keeps bright tints within a byte, and
        // adding 0.5 rounds to nearest: 0.5 becomes 128.
        const float a = out.rgba[i + 3];
        for (int k = 0; k < 3; ++k)
            bytes[i + k] = static_cast<unsigned char>(std::clamp(a > 0 ? out.rgba[i + k] / a : 0.0f, 0.0f, 1.0f) * 255.0f + 0.5f);
        bytes[i + 3] = 255;
    }
    if (!stbi_write_png(argv[2], out.w, out.h, 4, bytes.data(), out.w * 4)) return 1;
    return 0;
}
