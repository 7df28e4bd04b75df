/*
 * Turns a string and its layout settings into one textured quad. Sizes are set in canvas units,
 * multiplied by the canvas scale for rasterising and divided by it again for placing the quad.
 * buildMesh, lineCount and shownSize all go through current(), which settles the font size, builds
 * the style and fetches the texture from the world's TextRenderCache.
 */
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text_render_cache.hpp"

namespace engine {
namespace {

TextAlign alignOf(TextAnchor a) {
    switch (anchorColumn(a)) {
        case 1:
            return TextAlign::Center;
        case 2:
            return TextAlign::Right;
        default:
            return TextAlign::Left;
    }
}

}  // namespace

float Text::rasterScale() const {
    // Canvas units to screen pixels; animated scales of the element are left out on purpose,
    // so a pulsing label does not rasterise a new size every frame.
    const Canvas* c = gameObjectPtr() ? canvas() : nullptr;
    const float s = c ? c->scaleFactor() : 1.f;
    // Callers divide by this, so it must stay above 0.
    return s > 0 ? s : 1.f;
}

TextStyle Text::style(int canvasSize) const {
    const float k = rasterScale();
    TextStyle s;
    s.fontPath = TextRenderCache::of(world()).fontPath(font);
    s.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(canvasSize) * k)));
    s.align = alignOf(alignment);
    const float w = rectTransform().rect().width * k;
    // 0 stands for no wrapping, so a very narrow rect is held at 1 pixel. The 0.01 keeps a width
    // such as 299.995 from being floored to 299.
    s.wrapWidth = wrap ? std::max(1, static_cast<int>(std::floor(w + 0.01f))) : 0;
    return s;
}

int Text::shownFontSize() {
    if (!bestFit) return fontSize;
    const int lo = std::max(1, minSize), hi = std::max(lo, maxSize);
    const Rect r = rectTransform().rect();
    const float k = rasterScale();
    // The key holds the inputs of the search, so a changed field or rect is noticed on the next
    // call without any setter having to clear fitSize_.
    std::string key = text_;
    for (float v : {r.width, r.height, k, static_cast<float>(lo), static_cast<float>(hi), wrap ? 1.f : 0.f}) {
        key += '\x1f';
        key += std::to_string(v);
    }
    key += font;
    if (key == fitKey_) return fitSize_;
    TextRenderCache& cache = TextRenderCache::of(world());
    auto fits = [&](int size) {
        const glm::ivec2 m = cache.measure(text_, style(size));
        return static_cast<float>(m.x) <= r.width * k + 0.5f && static_cast<float>(m.y) <= r.height * k + 0.5f;
    };
    // Binary search, which relies on larger sizes taking more room. From 10 to 48 it tries 29
    // first, then 38 if that fits or 19 if not. When nothing fits, the smallest size is used.
    int best = lo, a = lo, b = hi;
    while (a <= b) {
        const int mid = (a + b) / 2;
        if (fits(mid)) {
            best = mid;
            a = mid + 1;
        } else {
            b = mid - 1;
        }
    }
    fitKey_ = std::move(key);
    fitSize_ = best;
    return best;
}

const TextTexture* Text::current() {
    if (!gameObjectPtr()) return nullptr;
    // shown_ shares ownership, so the returned pointer outlives eviction from the cache, but only
    // until the next call replaces it.
    shown_ = TextRenderCache::of(world()).get(text_, style(shownFontSize()));
    return shown_.get();
}

int Text::lineCount() {
    const TextTexture* t = current();
    return t ? t->lineCount : 0;
}

Vec2 Text::shownSize() {
    const TextTexture* t = current();
    if (!t) return {0, 0};
    const float k = rasterScale();
    return {static_cast<float>(t->width) / k, static_cast<float>(t->height) / k};
}

void Text::buildMesh(UiMesh& mesh) {
    const TextTexture* t = current();
    if (!t || !t->texture) return;
    const float k = rasterScale();
    const Rect r = rectTransform().rect();
    const float w = static_cast<float>(t->width) / k, h = static_cast<float>(t->height) / k;
    const int col = anchorColumn(alignment), row = anchorRow(alignment);
    const float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    // y grows upwards, so the upper row is the one that adds the rect's height. In a rect 100
    // high, text 30 high starts at 70, 35 or 0 from the bottom. Text larger than the rect spills
    // over on the side away from its anchor.
    const float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) * 0.5f : r.y;
    mesh.texture = t->texture.get();
    mesh.pixelSnap = true;
    mesh.addRect({x, y, w, h}, {0, 0}, {1, 1}, Color::white());
}

void registerText(TypeRegistry& registry) {
    registry.add<Text>("Text")
        .base<Graphic>()
        .property<std::string>(
            "text", [](const Text& t) { return t.text(); }, [](Text& t, std::string v) { t.setText(std::move(v)); })
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .field("bestFit", &Text::bestFit)
        .field("minSize", &Text::minSize)
        .field("maxSize", &Text::maxSize)
        .op("SetText", &Text::setText);
}

}  // namespace engine
