#pragma once
// Components that act on a whole UI subtree: a group alpha and raycast switch, and a
// rectangular mask that clips drawing and hit tests of everything below it.
#include "engine/core/component.hpp"

namespace engine {

class TypeRegistry;

/// Fades and blocks a subtree: its alpha multiplies every graphic below it (nested groups
/// multiply too); with blocksRaycasts off nothing below it is hit by the UI ray-cast.
class CanvasGroup : public Component {
public:
    float alpha = 1.f;
    bool blocksRaycasts = true;
    /// Off: buttons below it do not react (they still block the ray-cast).
    bool interactable = true;

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }
};

/// Clips the drawing and the hit tests of its descendants to its own rect (as an axis-aligned
/// box in canvas pixels). Scroll views put one on their viewport.
class RectMask : public Component {
public:
    [[nodiscard]] bool receivesFrameCalls() const override { return false; }
};

void registerCanvasGroup(TypeRegistry& registry);

}  // namespace engine
