/*
 * Resolves which sprite frame to show and uses it for size, bounds and drawing. A run-time
 * texture, wrapped in its own SpriteFrame, takes precedence over the atlas name. Atlas lookups go
 * through resolve(), which remembers the last result; frame() reaches it with the render service's
 * cache and draw() with the context's.
 */
#include "engine/render/sprite_renderer.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_context.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/texture_cache.hpp"

namespace engine {

SpriteRenderer::SpriteRenderer(const SpriteRenderer& o)
    : Drawable(o), sprite(o.sprite), color(o.color), flipX(o.flipX), flipY(o.flipY) {
    // The scale and pivot here are placeholders: the call shares the texture and allocates a
    // frame, and the next line overwrites that frame with the source's real size and pivot.
    if (o.texture_) setTexture(o.texture_, 100.f, {0.5f, 0.5f});
    if (o.textureFrame_) *textureFrame_ = *o.textureFrame_;
}

SpriteRenderer::~SpriteRenderer() = default;

void SpriteRenderer::setTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit, Vec2 pivot) {
    texture_ = std::move(texture);
    if (!texture_) {
        textureFrame_.reset();
        return;
    }
    // Guards the divisions below. At 100 pixels per unit, a 200x50 texture becomes 2x0.5 units.
    if (pixelsPerUnit <= 0) pixelsPerUnit = 100.f;
    textureFrame_ = std::make_unique<SpriteFrame>();
    textureFrame_->name = "(texture)";
    textureFrame_->texture = texture_.get();
    textureFrame_->size = {static_cast<float>(texture_->width()) / pixelsPerUnit,
                           static_cast<float>(texture_->height()) / pixelsPerUnit};
    textureFrame_->pivot = pivot;
}

const SpriteFrame* SpriteRenderer::resolve(TextureCache& cache) const {
    if (textureFrame_) return textureFrame_.get();
    if (sprite.empty()) return nullptr;
    // The generation must match before the pointer is reused, because setAtlasFile destroys the
    // frames it handed out. The name check catches direct writes to the public sprite field.
    if (cached_ && cachedIn_ == &cache && cachedGeneration_ == cache.generation() && cachedName_ == sprite)
        return cached_;
    cached_ = &cache.sprite(sprite);
    cachedName_ = sprite;
    cachedIn_ = &cache;
    cachedGeneration_ = cache.generation();
    return cached_;
}

const SpriteFrame* SpriteRenderer::frame() const {
    if (textureFrame_) return textureFrame_.get();
    if (!gameObjectPtr()) return nullptr;
    RenderService* rs = world().service<RenderService>();
    return rs ? resolve(rs->textures()) : nullptr;
}

Vec2 SpriteRenderer::spriteSize() const {
    const SpriteFrame* f = frame();
    return f ? f->size : Vec2(0, 0);
}

Bounds SpriteRenderer::bounds() const {
    const Transform& t = transform();
    const SpriteFrame* f = frame();
    if (!f) return Bounds{t.position(), {0, 0, 0}};
    const float x0 = -f->pivot.x * f->size.x, y0 = -f->pivot.y * f->size.y;
    // Flipping mirrors about the pivot, not the centre: width 2 with pivot.x 0.25 spans -0.5 to
    // 1.5, and flipped 0.5 to -1.5. The reversed order does no harm, since the corners are
    // gathered one by one.
    const float xs[2] = {flipX ? -x0 : x0, flipX ? -(x0 + f->size.x) : x0 + f->size.x};
    const float ys[2] = {flipY ? -y0 : y0, flipY ? -(y0 + f->size.y) : y0 + f->size.y};
    const Mat4& m = t.localToWorld();
    // Starts from a real corner so that the box does not take in an unrelated point; all four
    // corners are needed because the transform may rotate them.
    Bounds b{Vec3(m * Vec4(xs[0], ys[0], 0, 1)), {0, 0, 0}};
    for (float x : xs)
        for (float y : ys) b.encapsulate(Vec3(m * Vec4(x, y, 0, 1)));
    return b;
}

void SpriteRenderer::draw(RenderContext& context) {
    const SpriteFrame* f = resolve(context.textures());
    if (!f) return;
    context.drawSprite(*f, transform().localToWorld(), color, flipX, flipY);
}

void registerSpriteRenderer(TypeRegistry& registry) {
    registry.add<SpriteRenderer>("SpriteRenderer")
        .base<Drawable>()
        .field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY);
}

}  // namespace engine
