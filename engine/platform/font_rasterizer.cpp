/*
 * Turns UTF-8 text into RGBA bitmaps in two stages: layout() decodes the text, picks a face for
 * each code point, wraps the lines and groups them into runs of one face; render() then draws the
 * runs into a coverage map and tints it. measure() and wrapLines() stop after the layout, so they
 * agree with what render() draws. Opened fonts stay in fonts_ until the destructor, which is why
 * runs may hold bare TTF_Font pointers. Finished bitmaps live in lru_ with index_ pointing into
 * it, and cacheBytes_ must change together with both. There is no locking.
 */
#include "engine/platform/font_rasterizer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>

#include "engine/base/log.hpp"

namespace engine {
namespace {

// A style above this size gets no faces, hence an empty layout and a 0x0 bitmap.
constexpr int kMaxPixelSize = 1024;
constexpr int kMaxSide = 16384;  // the largest texture a renderer takes
constexpr std::int32_t kReplacement = 0xFFFD;

struct Glyph {
    std::int32_t cp;
    TTF_Font* font;
};

// Valid, NFC-normalised UTF-8 (so "e" + combining acute uses the font's own "é").
std::vector<std::int32_t> decode(std::string_view text) {
    // The first pass rebuilds the text as valid UTF-8, because utf8proc_NFC rejects a whole string
    // for one bad byte.
    std::string clean;
    clean.reserve(text.size());
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        // A bad byte becomes U+FFFD and the scan moves on by a single byte, so the valid
        // characters after it survive.
        if (n <= 0) {
            cp = kReplacement;
            n = 1;
        }
        utf8proc_uint8_t buf[4];
        const auto len = utf8proc_encode_char(cp, buf);
        clean.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len));
        p += n;
        left -= n;
    }
    std::vector<std::int32_t> out;
    // This call and the loop below both read up to the first zero byte, so text after an embedded
    // NUL is dropped. If normalising fails, the text is used as it stands.
    utf8proc_uint8_t* nfc = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(clean.c_str()));
    const utf8proc_uint8_t* q = nfc ? nfc : reinterpret_cast<const utf8proc_uint8_t*>(clean.c_str());
    utf8proc_int32_t cp = 0;
    for (utf8proc_ssize_t n; *q && (n = utf8proc_iterate(q, -1, &cp)) > 0; q += n) out.push_back(cp);
    std::free(nfc);
    return out;
}

void appendUtf8(std::string& s, std::int32_t cp) {
    utf8proc_uint8_t buf[4];
    const auto len = utf8proc_encode_char(cp, buf);
    s.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len));
}

// Code points that belong to the one before them: combining marks, the zero-width joiner and the
// variation selectors. layout() keeps them in that letter's face and does not break a line in
// front of them.
bool isMark(std::int32_t cp) {
    const auto c = utf8proc_category(cp);
    return c == UTF8PROC_CATEGORY_MN || c == UTF8PROC_CATEGORY_ME || c == UTF8PROC_CATEGORY_MC || cp == 0x200D ||
           (cp >= 0xFE00 && cp <= 0xFE0F);
}

bool provides(TTF_Font* font, std::int32_t cp) {
    return font && cp >= 0 && TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp)) != 0;
}

}  // namespace

FontRasterizer::FontRasterizer(std::string fallbackFontPath, std::size_t cacheBytes)
    : fallbackPath_(std::move(fallbackFontPath)), cacheBudget_(cacheBytes) {
    // Paired with the TTF_Quit in the destructor. A failure is only logged; fonts then fail to
    // open and text comes out empty.
    if (TTF_Init() != 0) log::error("text: SDL_ttf did not start: ", TTF_GetError());
}

FontRasterizer::~FontRasterizer() {
    // Fonts must be closed while SDL_ttf is still running, so this comes before TTF_Quit. Null
    // entries stand for fonts that failed to open.
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    TTF_Quit();
}

TTF_Font* FontRasterizer::openFont(const std::string& path, int size) {
    auto key = std::make_pair(path, size);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (!font) log::error("text: cannot open font ", path, " at ", size, " px: ", TTF_GetError());
    // A failure is stored as well, so a missing file is tried and logged once per size and not
    // again for each text.
    fonts_.emplace(std::move(key), font);
    return font;
}

// Both pointers are null for a size out of range. A style that names the fallback font shares its
// handle, and a primary font that cannot be opened is replaced by the fallback; the fallback alone
// may be null.
FontRasterizer::Faces FontRasterizer::faces(const TextStyle& style) {
    Faces f;
    if (style.pixelSize <= 0 || style.pixelSize > kMaxPixelSize) return f;
    f.fallback = openFont(fallbackPath_, style.pixelSize);
    f.primary = style.fontPath == fallbackPath_ ? f.fallback : openFont(style.fontPath, style.pixelSize);
    if (!f.primary) f.primary = f.fallback;
    return f;
}

// No usable face or empty text gives no lines at all, whereas "\n" gives two empty lines of width
// 0.
FontRasterizer::Layout FontRasterizer::layout(std::string_view utf8, const TextStyle& style) {
    Layout out;
    const Faces face = faces(style);
    if (!face.primary || utf8.empty()) return out;

    // Each code point in the face that has it; marks stay with the letter they sit on.
    std::vector<Glyph> glyphs;
    for (std::int32_t cp : decode(utf8)) {
        if (cp == '\r') continue;
        TTF_Font* font = face.primary;
        // Newlines and spaces keep the primary face even if it lacks them, so they cannot make the
        // text count as using the fallback and raise its line height.
        if (cp == '\n' || cp == ' ') font = face.primary;
        else if (isMark(cp) && !glyphs.empty() && glyphs.back().cp != '\n') font = glyphs.back().font;
        else if (!provides(face.primary, cp) && provides(face.fallback, cp)) font = face.fallback;
        glyphs.push_back({cp, font});
    }

    // SDL_ttf draws with one font at a time, so neighbours in the same face are joined. "I ♥ U"
    // with the heart only in the fallback gives three runs: "I ", "♥" and " U".
    auto runsOf = [&](std::size_t a, std::size_t b) {
        std::vector<Run> runs;
        for (std::size_t i = a; i < b; ++i) {
            if (runs.empty() || runs.back().font != glyphs[i].font) runs.push_back({glyphs[i].font, {}});
            appendUtf8(runs.back().utf8, glyphs[i].cp);
        }
        return runs;
    };
    // A run that cannot be measured counts as 0 wide; render() skips the same run, so the two stay
    // in step.
    auto widthOf = [](const std::vector<Run>& runs) {
        int w = 0;
        for (const Run& r : runs) {
            int rw = 0, rh = 0;
            if (!r.utf8.empty() && TTF_SizeUTF8(r.font, r.utf8.c_str(), &rw, &rh) == 0) w += rw;
        }
        return w;
    };
    // Measures the range in runs, as it will be drawn, instead of adding up single glyphs, so
    // kerning inside a run is counted.
    auto width = [&](std::size_t a, std::size_t b) { return widthOf(runsOf(a, b)); };
    auto pushLine = [&](std::size_t a, std::size_t b) {
        Line line;
        line.runs = runsOf(a, b);
        line.width = widthOf(line.runs);
        out.width = std::max(out.width, line.width);
        out.lines.push_back(std::move(line));
    };
    auto isSpace = [&](std::size_t i) { return glyphs[i].cp == ' '; };

    std::size_t para = 0;
    // Runs once more when para equals the glyph count, so "a\n" ends with an empty second line.
    while (para <= glyphs.size()) {
        std::size_t paraEnd = para;
        while (paraEnd < glyphs.size() && glyphs[paraEnd].cp != '\n') ++paraEnd;
        if (style.wrapWidth <= 0 || width(para, paraEnd) <= style.wrapWidth) {
            pushLine(para, paraEnd);
        } else {
            std::size_t start = para;
            while (start < paraEnd) {
                // Greedy: as many whole words as fit.
                std::size_t fit = start, i = start;
                while (i < paraEnd) {
                    std::size_t j = i;
                    while (j < paraEnd && isSpace(j)) ++j;
                    while (j < paraEnd && !isSpace(j)) ++j;
                    if (width(start, j) > style.wrapWidth) break;
                    fit = j;
                    i = j;
                }
                if (fit == start) {  // one word wider than the box: break it between letters
                    // One letter with its marks is taken even if it is wider than the box. Without
                    // that, start would not move and the loop would not end.
                    fit = start + 1;
                    while (fit < paraEnd && isMark(glyphs[fit].cp)) ++fit;
                    while (fit < paraEnd) {
                        std::size_t next = fit + 1;
                        while (next < paraEnd && isMark(glyphs[next].cp)) ++next;
                        if (width(start, next) > style.wrapWidth) break;
                        fit = next;
                    }
                }
                // Spaces around a break belong to neither line: they are trimmed here and skipped
                // before the next start.
                std::size_t end = fit;
                while (end > start && isSpace(end - 1)) --end;
                pushLine(start, end);
                start = fit;
                while (start < paraEnd && isSpace(start)) ++start;
            }
        }
        para = paraEnd + 1;
    }

    // One line height for the whole text, tall enough for every face it uses.
    bool usesFallback = false;
    for (const Glyph& g : glyphs) usesFallback |= g.font != face.primary;
    // SDL_ttf reports the descent as a negative number, so its sign is turned to add up heights.
    int ascent = TTF_FontAscent(face.primary), descent = -TTF_FontDescent(face.primary);
    int skip = TTF_FontLineSkip(face.primary);
    if (usesFallback && face.fallback) {
        ascent = std::max(ascent, TTF_FontAscent(face.fallback));
        descent = std::max(descent, -TTF_FontDescent(face.fallback));
    }
    out.ascent = ascent;
    // With a skip of 50 and a common ascent and descent of 45 and 12, lines are 57 apart, so mixed
    // faces do not run into each other.
    out.lineHeight = std::max(skip, ascent + descent);
    return out;
}

// The strings are the normalised text without carriage returns, so their bytes can differ from the
// input.
std::vector<std::string> FontRasterizer::wrapLines(std::string_view utf8, const TextStyle& style) {
    std::vector<std::string> lines;
    for (const Line& line : layout(utf8, style).lines) {
        std::string s;
        for (const Run& r : line.runs) s += r.utf8;
        lines.push_back(std::move(s));
    }
    return lines;
}

glm::ivec2 FontRasterizer::measure(std::string_view utf8, const TextStyle& style) {
    const Layout l = layout(utf8, style);
    // Text made of newlines alone has lines but no width, and counts as empty here as in render().
    if (l.lines.empty() || l.width <= 0) return {0, 0};
    return {std::min(l.width, kMaxSide),
            std::min(static_cast<int>(l.lines.size()) * l.lineHeight, kMaxSide)};
}

std::shared_ptr<const TextBitmap> FontRasterizer::render(std::string_view utf8, const TextStyle& style) {
    // Every style field that changes the pixels must be in the key. The separators keep a size of
    // 1 with a wrap width of 23 apart from 12 with 3.
    std::string key = style.fontPath;
    key += '\x1f';
    key += std::to_string(style.pixelSize) + '\x1f' + std::to_string(style.wrapWidth) + '\x1f' +
           std::to_string(static_cast<int>(style.align)) + '\x1f';
    key += {static_cast<char>(style.color.r), static_cast<char>(style.color.g), static_cast<char>(style.color.b),
            static_cast<char>(style.color.a), '\x1f'};
    key.append(utf8);
    if (auto it = index_.find(key); it != index_.end()) {
        // splice() moves the list node without invalidating iterators, so index_ needs no update.
        lru_.splice(lru_.begin(), lru_, it->second);
        ++hits_;
        return it->second->bitmap;
    }

    // Empty results are cached too, including those of a font that could not be opened.
    auto bitmap = std::make_shared<TextBitmap>();
    const Layout l = layout(utf8, style);
    if (!l.lines.empty() && l.width > 0) {
        const int fullHeight = static_cast<int>(l.lines.size()) * l.lineHeight;
        if (l.width > kMaxSide || fullHeight > kMaxSide) log::warning("text: clipped a text too large to draw");
        bitmap->width = std::min(l.width, kMaxSide);
        bitmap->height = std::min(fullHeight, kMaxSide);
        bitmap->baseline = l.ascent;
        bitmap->lineHeight = l.lineHeight;
        bitmap->lineCount = static_cast<int>(l.lines.size());
        const std::size_t stride = static_cast<std::size_t>(bitmap->width) * 4;
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(bitmap->width) * bitmap->height, 0);
        const SDL_Color white{255, 255, 255, 255};
        for (std::size_t li = 0; li < l.lines.size(); ++li) {
            const Line& line = l.lines[li];
            // In a bitmap 100 wide, a line of 61 starts at 19 when centred and at 39 when
            // right-aligned.
            int x = style.align == TextAlign::Left     ? 0
                    : style.align == TextAlign::Center ? (bitmap->width - line.width) / 2
                                                       : bitmap->width - line.width;
            const int lineTop = static_cast<int>(li) * l.lineHeight;
            for (const Run& run : line.runs) {
                int advance = 0, unused = 0;
                if (run.utf8.empty() || TTF_SizeUTF8(run.font, run.utf8.c_str(), &advance, &unused) != 0) continue;
                SDL_Surface* s = TTF_RenderUTF8_Blended(run.font, run.utf8.c_str(), white);
                // The loop below reads alpha from the top byte of a 32-bit pixel, which holds for
                // ARGB8888. If converting fails, the run stays blank but x still advances.
                if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
                    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                    SDL_FreeSurface(s);
                    s = converted;
                }
                if (s) {
                    // Puts the baselines of different faces on one height: with a line ascent of
                    // 45, a face of ascent 40 starts 5 pixels lower.
                    const int top = lineTop + l.ascent - TTF_FontAscent(run.font);
                    for (int sy = 0; sy < s->h; ++sy) {
                        const int y = top + sy;
                        if (y < 0 || y >= bitmap->height) continue;
                        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                          static_cast<std::size_t>(sy) * s->pitch);
                        for (int sx = 0; sx < s->w; ++sx) {
                            const int px = x + sx;
                            if (px < 0 || px >= bitmap->width) continue;
                            auto& c = coverage[static_cast<std::size_t>(y) * bitmap->width + px];
                            // Takes the larger coverage where runs overlap, so a run's transparent
                            // margin cannot wipe out its neighbour's overhang.
                            c = std::max<std::uint8_t>(c, static_cast<std::uint8_t>(row[sx] >> 24));
                        }
                    }
                    SDL_FreeSurface(s);
                }
                // Advances by the measured width, not the surface's, because layout() added up the
                // same number.
                x += advance;
            }
        }
        bitmap->rgba.resize(stride * bitmap->height);
        for (std::size_t i = 0; i < coverage.size(); ++i) {
            std::uint8_t* p = &bitmap->rgba[i * 4];
            // The colour goes into transparent pixels as well, so texture filtering mixes no black
            // into glyph edges.
            p[0] = style.color.r;
            p[1] = style.color.g;
            p[2] = style.color.b;
            p[3] = static_cast<std::uint8_t>((coverage[i] * style.color.a + 127) / 255);
        }
    }

    // Must stay the same sum that evictTo() subtracts, or cacheBytes_ drifts.
    const std::size_t bytes = bitmap->rgba.size() + key.size() + sizeof(TextBitmap);
    // Makes room first. A bitmap larger than the whole budget empties the cache and is stored all
    // the same.
    evictTo(cacheBudget_ > bytes ? cacheBudget_ - bytes : 0);
    lru_.push_front({key, bitmap});
    index_.emplace(std::move(key), lru_.begin());
    cacheBytes_ += bytes;
    return bitmap;
}

void FontRasterizer::evictTo(std::size_t budget) {
    while (cacheBytes_ > budget && !lru_.empty()) {
        const Entry& last = lru_.back();
        cacheBytes_ -= last.bitmap->rgba.size() + last.key.size() + sizeof(TextBitmap);
        // The index entry goes first, because last.key lives in the node that pop_back() frees.
        index_.erase(last.key);
        lru_.pop_back();
    }
}

// Opened fonts and the hit count are kept, and bitmaps that callers still hold stay alive through
// their shared_ptr.
void FontRasterizer::clearCache() {
    lru_.clear();
    index_.clear();
    cacheBytes_ = 0;
}

}  // namespace engine
