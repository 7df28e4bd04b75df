/*
 * Draws text as one textured quad in the world. The fields are turned into a style, the shared
 * text cache supplies the matching texture, and localBox places it around the object's origin by
 * the anchor. Line count, bounds and drawing all ask current() afresh, so a changed field takes
 * effect at the next query without any dirty flag.
 */
#include "engine/ui/world_text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_context.hpp"
#include "engine/ui/text_render_cache.hpp"

namespace engine {
namespace {

constexpr float kPixelsPerUnit = 100.f;

}  // namespace

// Returns nullptr while the component has no game object; otherwise shown_ shares ownership of the
// result, so the raw pointer stays good until a later call replaces it.
const TextTexture* WorldText::current() const {
    if (!gameObjectPtr()) return nullptr;
    TextRenderCache& cache = TextRenderCache::of(world());
    TextStyle s;
    s.fontPath = cache.fontPath(font);
    s.pixelSize = std::max(1, fontSize);
    const int col = anchorColumn(anchor);
    s.align = col == 0 ? TextAlign::Left : col == 1 ? TextAlign::Center : TextAlign::Right;
    const float size = characterSize > 0 ? characterSize : 1.f;
    // Converts the wrap width to texture pixels before characterSize scales them: 3 units at size
    // 2 wrap at 150 pixels. The minimum of 1 keeps a tiny width from rounding to 0, which means no
    // wrapping.
    s.wrapWidth = wrapWidth > 0 ? std::max(1, static_cast<int>(std::floor(wrapWidth * kPixelsPerUnit / size))) : 0;
    shown_ = cache.get(text_, s);
    return shown_.get();
}

int WorldText::lineCount() {
    const TextTexture* t = current();
    return t ? t->lineCount : 0;
}

bool WorldText::localBox(Vec2& lo, Vec2& hi) const {
    const TextTexture* t = current();
    if (!t || !t->texture) return false;
    const float k = characterSize / kPixelsPerUnit;
    const float w = static_cast<float>(t->width) * k, h = static_cast<float>(t->height) * k;
    const int col = anchorColumn(anchor), row = anchorRow(anchor);
    // A 200x50 pixel texture at characterSize 1 is 2x0.5 units, so a centred anchor spans -1..1 by
    // -0.25..0.25; the top row hangs below the origin.
    lo.x = col == 0 ? 0.f : col == 1 ? -w * 0.5f : -w;
    lo.y = row == 0 ? -h : row == 1 ? -h * 0.5f : 0.f;
    hi = lo + Vec2(w, h);
    return true;
}

Bounds WorldText::bounds() const {
    Vec2 lo, hi;
    const Transform& t = transform();
    // With nothing to show, the bounds shrink to a point at the object's position.
    if (!localBox(lo, hi)) return Bounds{t.position(), {0, 0, 0}};
    const Mat4& m = t.localToWorld();
    Bounds b{Vec3(m * Vec4(lo, 0, 1)), {0, 0, 0}};
    // All four corners are needed, because under rotation any of them can be the outermost.
    for (Vec2 p : {Vec2(hi.x, lo.y), hi, Vec2(lo.x, hi.y)}) b.encapsulate(Vec3(m * Vec4(p, 0, 1)));
    return b;
}

void WorldText::draw(RenderContext& context) {
    Vec2 lo, hi;
    if (!localBox(lo, hi)) return;
    const Mat4& m = transform().localToWorld();
    auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
    // Corners run from bottom-left through bottom-right and top-right to top-left; v is 1 at the
    // bottom because it grows downwards. localBox has just filled shown_, so it must run first.
    context.drawQuad(shown_->texture.get(), {at(lo.x, lo.y), at(hi.x, lo.y), at(hi.x, hi.y), at(lo.x, hi.y)},
                     {Vec2(0, 1), Vec2(1, 1), Vec2(1, 0), Vec2(0, 0)}, color);
}

void registerWorldText(TypeRegistry& registry) {
    registry.add<WorldText>("WorldText")
        .base<Drawable>()
        .property<std::string>(
            "text", [](const WorldText& t) { return t.text(); },
            [](WorldText& t, std::string v) { t.setText(std::move(v)); })
        .field("font", &WorldText::font)
        .field("fontSize", &WorldText::fontSize)
        .field("characterSize", &WorldText::characterSize)
        .field("anchor", &WorldText::anchor)
        .field("wrapWidth", &WorldText::wrapWidth)
        .field("color", &WorldText::color)
        .op("SetText", &WorldText::setText);
}

}  // namespace engine
