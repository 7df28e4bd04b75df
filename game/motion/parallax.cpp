/*
 * Scrolls a sprite between two coordinates just outside the screen, worked out once in awake from
 * the sprite's bounds and the main camera. In simple mode the object itself moves; in complete
 * mode start builds a row of copies, and this component moves them while its own sprite is hidden.
 * update passes the object or each living copy to moveOne, which wraps and then steps it. If
 * measuring fails, start does nothing and state stays INIT.
 */
#include "game/motion/parallax.hpp"

#include <cmath>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/drawable.hpp"

using engine::Vec3;

// Measurements, tiles and state are left out, but isTile_ is copied because start relies on it to
// keep its clones from building rows of their own.
Parallax::Parallax(const Parallax& o)
    : engine::Behaviour(o),
      parallaxOrientation(o.parallaxOrientation),
      parallaxType(o.parallaxType),
      velocity(o.velocity),
      reverse(o.reverse),
      autoplay(o.autoplay),
      autorestart(o.autorestart),
      isTile_(o.isTile_) {}

float Parallax::along(Vec3 p) const { return parallaxOrientation == ParallaxOrientation::X ? p.x : p.y; }

void Parallax::setAlong(Vec3& p, float v) const {
    if (parallaxOrientation == ParallaxOrientation::X)
        p.x = v;
    else
        p.y = v;
}

float Parallax::tileSize() const { return parallaxOrientation == ParallaxOrientation::X ? width : height; }

void Parallax::awake() {
    if (isTile_) return;
    auto* drawable = gameObject().getComponent<engine::Drawable>();
    engine::Camera* cam = engine::Camera::main(world());
    if (!drawable || !cam) {
        engine::log::error("Parallax: ", gameObject().path(), " needs a drawn sprite and a main camera");
        return;
    }
    const Vec3 size = drawable->bounds().size();
    width = size.x;
    height = size.y;
    const engine::Vec2 screen = cam->screenSize();
    // World corners of the screen: pointB is the far one, pointA the near one. They are not
    // measured again if the camera moves later.
    pointB = cam->screenToWorldPoint({screen.x, screen.y, 0});
    pointA = cam->screenToWorldPoint({0, 0, 0});
    screenWidth = pointB.x - pointA.x;
    screenHeight = pointB.y - pointA.y;
    direction = reverse ? 1 : -1;

    float farEdge = 0, nearEdge = 0;
    switch (parallaxOrientation) {
        case ParallaxOrientation::X:
            // Leaves the switch before dividing by zero; the size check below reports the problem.
            if (width <= 0) break;
            // One tile more than covers the screen, so a gap does not show while one wraps. A
            // screen 10 wide and a sprite 4 wide give ceil(2.5) + 1 = 4.
            quantity = static_cast<int>(std::ceil(screenWidth / width)) + 1;
            // Half a sprite beyond the edge, where the centre is when the sprite is just out of
            // view. For a screen from -5 to 5 and a width of 4, the edges are 7 and -7.
            farEdge = pointB.x + width / 2;
            nearEdge = pointA.x - width / 2;
            break;
        case ParallaxOrientation::Y:
            if (height <= 0) break;
            quantity = static_cast<int>(std::ceil(screenHeight / height)) + 1;
            farEdge = pointB.y + height / 2;
            nearEdge = pointA.y - height / 2;
            break;
        default:
            engine::log::error("Select orientation");
            return;
    }
    if (tileSize() <= 0) {
        // An empty sprite would ask for endless copies: refuse it instead.
        engine::log::error("Parallax: ", gameObject().path(), " has a sprite of no size");
        quantity = 0;
        return;
    }
    // Movement runs from origin to limit, so reverse swaps the two edges.
    originPosition = reverse ? nearEdge : farEdge;
    limitPosition = reverse ? farEdge : nearEdge;
    measured_ = true;
}

void Parallax::start() {
    if (isTile_ || !measured_) return;
    tmpPosition = transform().position();
    if (parallaxType == ParallaxType::complete) {
        isTile_ = true;  // the copies inherit the flag and stay inert until removed
        const float size = tileSize();
        for (int i = 0; i < quantity; ++i) {
            engine::GameObject* copy = world().instantiate(gameObject(), transform().parent());
            copy->setName(gameObject().name() + " " + std::to_string(i));
            Vec3 p = tmpPosition;
            // Lays the row from the origin in the direction of travel: origin 7, size 4 and
            // direction -1 give 7, 3, -1 and -5.
            setAlong(p, originPosition + size * static_cast<float>(direction) * static_cast<float>(i));
            copy->transform().setPosition(p);
            copy->transform().setRotation(transform().rotation());
            // The original moves the whole row, so a copy needs no Parallax of its own.
            if (auto* own = copy->getComponent<Parallax>()) copy->removeComponent(own);
            tiles.emplace_back(copy);
        }
        // Must be cleared again, or the original would count as a tile too.
        isTile_ = false;
        // Done after copying, so the copies are made while the sprite is still enabled and the
        // original is not drawn on top of them.
        if (auto* drawable = gameObject().getComponent<engine::Drawable>()) drawable->setEnabled(false);
    }
    if (autoplay) state = MOVE;
}

// Uses the same layout as start and leaves state alone, so a moving row keeps moving from there.
void Parallax::setInitPosition() {
    if (!measured_) return;
    if (parallaxType == ParallaxType::simple) {
        Vec3 p = transform().position();
        setAlong(p, originPosition);
        transform().setPosition(p);
        return;
    }
    const float size = tileSize();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (!tiles[i]) continue;
        Vec3 p = tiles[i]->transform().position();
        setAlong(p, originPosition + size * static_cast<float>(direction) * static_cast<float>(i));
        tiles[i]->transform().setPosition(p);
    }
}

void Parallax::moveOne(engine::Transform& t, int index) {
    Vec3 p = t.position();
    const float c = along(p);
    bool passed = false;
    if (parallaxOrientation == ParallaxOrientation::X)
        passed = reverse ? c >= limitPosition : c <= limitPosition;
    else
        passed = reverse ? c > limitPosition : c < limitPosition;
    if (passed) {
        if (parallaxType == ParallaxType::simple) {
            setAlong(p, originPosition);
        } else {
            // The row is a ring: with four tiles, index 3 follows on to index 0.
            const auto next = static_cast<std::size_t>(index + 1) % tiles.size();
            // One tile behind the copy that follows, so the row never opens a gap. Copy 0 has
            // already made this frame's step when the last copy wraps onto it: measure from
            // where it stood before, or the two would overlap by a step after every wrap.
            float behind = tiles[next] ? along(tiles[next]->transform().position()) : originPosition;
            if (next == 0 && tiles.size() > 1)
                behind -= velocity * world().time().deltaTime() * static_cast<float>(direction);
            // When tile 3 reaches -7 and tile 0 stood at 5, tile 3 goes to 5 + 4 = 9, edge to edge
            // with it.
            setAlong(p, behind - tileSize() * static_cast<float>(direction));
        }
        // update tests state only before its loop, so the remaining tiles still take this frame's
        // step and the row stays aligned.
        if (!autorestart) state = STOP;
    }
    // A wrapped tile takes this step as well, which keeps it level with the others.
    setAlong(p, along(p) + velocity * world().time().deltaTime() * static_cast<float>(direction));
    t.setPosition(p);
}

void Parallax::update() {
    if (state != MOVE) return;
    if (parallaxType == ParallaxType::simple) {
        moveOne(transform(), 0);
        return;
    }
    // Index order matters: moveOne assumes the next tile has not moved yet this frame, except when
    // the last one wraps onto tile 0.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i]) moveOne(tiles[i]->transform(), static_cast<int>(i));
}

// Tiles that no longer exist are skipped, so the result can be shorter than tileCount and its
// positions may differ from tile indices.
std::vector<engine::GameObject*> Parallax::tileObjects() const {
    std::vector<engine::GameObject*> out;
    for (const auto& t : tiles)
        if (t) out.push_back(t.get());
    return out;
}
