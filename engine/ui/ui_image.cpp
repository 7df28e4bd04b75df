/*
 * Turns a sprite name or a run-time texture into a frame, and turns that frame plus the element's
 * rect into textured quads for the mesh. Both setNativeSize and buildMesh go through frame(),
 * which prefers the run-time texture over the atlas sprite. buildMesh tries the filled form, then
 * the sliced one, and otherwise draws a single quad that may be shrunk to the sprite's aspect.
 * Rects grow upwards from the bottom-left while texture v grows downwards, so the vertical cases
 * pair low y with high v.
 */
#include "engine/ui/ui_image.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {
namespace {

// A UI canvas unit shows one sprite pixel at 100 pixels per world unit.
constexpr float kCanvasUnitsPerWorldUnit = 100.f;

}  // namespace

// A copy shares the run-time texture and its frame (neither is changed after it is made).
UiImage::UiImage(const UiImage& o) = default;
UiImage::~UiImage() = default;

// The frame borrows a raw pointer to the texture that texture_ keeps alive, so the two members
// have to be replaced or cleared together.
void UiImage::setTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit, Vec2 pivot) {
    texture_ = std::move(texture);
    if (!texture_) {
        textureFrame_.reset();
        return;
    }
    // A zero or negative density falls back to 100, which also keeps the divisions below finite.
    if (pixelsPerUnit <= 0) pixelsPerUnit = kCanvasUnitsPerWorldUnit;
    auto f = std::make_shared<SpriteFrame>();
    f->name = "(texture)";
    f->texture = texture_.get();
    // Size is in world units: a 200x100 pixel texture at 100 pixels per unit gives 2x1.
    f->size = {static_cast<float>(texture_->width()) / pixelsPerUnit,
               static_cast<float>(texture_->height()) / pixelsPerUnit};
    f->pivot = pivot;
    textureFrame_ = std::move(f);
}

const SpriteFrame* UiImage::frame() const {
    if (textureFrame_) return textureFrame_.get();
    if (sprite.empty() || !gameObjectPtr()) return nullptr;
    TextureCache& cache = RenderService::of(world()).textures();
    // The remembered pointer is reused only while both the name and the cache's generation match;
    // sprite is a public field, so a changed name can only be noticed by comparing here.
    if (cached_ && cachedGeneration_ == cache.generation() && cachedName_ == sprite) return cached_;
    cached_ = &cache.sprite(sprite);
    cachedName_ = sprite;
    cachedGeneration_ = cache.generation();
    return cached_;
}

// Leaves the rect alone when there is no frame; a 2x1 unit sprite gives a size delta of 200x100.
void UiImage::setNativeSize() {
    if (const SpriteFrame* f = frame()) rectTransform().setSizeDelta(f->size * kCanvasUnitsPerWorldUnit);
}

void UiImage::buildMesh(UiMesh& mesh) {
    const SpriteFrame* f = frame();
    const RectTransform& rt = rectTransform();
    Rect r = rt.rect();
    const Vec2 tl = f ? f->uvTopLeft : Vec2(0, 0), br = f ? f->uvBottomRight : Vec2(1, 1);
    mesh.texture = f ? f->texture : nullptr;
    const Color white = Color::white();

    // Rect and texture coordinates are cut by the same fraction, so the picture is cropped rather
    // than squeezed: width 200 at fillAmount 0.25 draws a 50 wide strip with a quarter of the u
    // range.
    if (type == Type::Filled) {
        const float a = std::clamp(fillAmount, 0.f, 1.f);
        if (a <= 0.f) return;
        if (fillMethod == FillMethod::Horizontal) {
            const float du = br.x - tl.x;
            if (fillOrigin == 0) {
                mesh.addRect({r.x, r.y, r.width * a, r.height}, tl, {tl.x + du * a, br.y}, white);
            } else {
                mesh.addRect({r.x + r.width * (1 - a), r.y, r.width * a, r.height}, {tl.x + du * (1 - a), tl.y}, br,
                             white);
            }
        } else {
            const float dv = br.y - tl.y;  // v grows downwards
            if (fillOrigin == 0) {
                mesh.addRect({r.x, r.y, r.width, r.height * a}, {tl.x, br.y - dv * a}, br, white);
            } else {
                mesh.addRect({r.x, r.y + r.height * (1 - a), r.width, r.height * a}, tl, {br.x, tl.y + dv * a},
                             white);
            }
        }
        return;
    }

    // Without a frame, a positive border or a positive sprite size there is nothing to slice, and
    // the image is drawn like a simple one below.
    if (type == Type::Sliced && f && sliceBorder > 0.f && f->size.x > 0 && f->size.y > 0) {
        const Vec2 native = f->size * kCanvasUnitsPerWorldUnit;
        // The border as a fraction of the sprite, at most half so opposite borders never overlap:
        // 20 on a 100 wide sprite is 0.2 of its u range.
        const float bu = std::min(0.5f, sliceBorder / native.x), bv = std::min(0.5f, sliceBorder / native.y);
        // The same border on the element, at most half the rect: 20 in a 30 wide rect becomes 15,
        // which leaves the middle column with no width.
        const float bx = std::min(sliceBorder, r.width * 0.5f), by = std::min(sliceBorder, r.height * 0.5f);
        const float du = br.x - tl.x, dv = br.y - tl.y;
        const float xs[4] = {r.x, r.x + bx, r.x + r.width - bx, r.x + r.width};
        const float us[4] = {tl.x, tl.x + du * bu, br.x - du * bu, br.x};
        const float ys[4] = {r.y, r.y + by, r.y + r.height - by, r.y + r.height};
        const float vs[4] = {br.y, br.y - dv * bv, tl.y + dv * bv, tl.y};  // bottom to top
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
                // Drops the cells that collapsed because the borders fill the whole rect.
                if (cell.width <= 0 || cell.height <= 0) continue;
                mesh.addRect(cell, {us[i], vs[j + 1]}, {us[i + 1], vs[j]}, white);
            }
        return;
    }

    // Shrinks the axis that is too long and shares the spare room by the pivot: aspect 2 in a
    // 300x100 rect gives width 200, moved right by 50 at pivot 0.5.
    if (preserveAspect && f && f->size.x > 0 && f->size.y > 0 && r.width > 0 && r.height > 0) {
        const float aspect = f->size.x / f->size.y;
        const Vec2 pivot = rt.pivot();
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        }
    }
    mesh.addRect(r, tl, br, white);
}

void registerImage(TypeRegistry& registry) {
    registry.add<UiImage>("Image")
        .base<Graphic>()
        .field("sprite", &UiImage::sprite)
        .field("type", &UiImage::type)
        .field("preserveAspect", &UiImage::preserveAspect)
        .field("fillAmount", &UiImage::fillAmount)
        .field("fillMethod", &UiImage::fillMethod)
        .field("fillOrigin", &UiImage::fillOrigin)
        .field("sliceBorder", &UiImage::sliceBorder)
        .op("SetNativeSize", &UiImage::setNativeSize);
}

}  // namespace engine
