/*
 * Keeps the sorting layer as an index and turns it into a name only at the edges, so that sorting
 * a frame compares plain ints. Scene data reaches the fields through the same setters as code
 * does, so a loaded layer name is resolved exactly like one set by hand.
 */
#include "engine/render/drawable.hpp"

#include "engine/core/registry.hpp"
#include "engine/render/sorting_layers.hpp"

namespace engine {

const std::string& Drawable::sortingLayerName() const { return sorting_layers::nameOf(sortingLayer_); }

void Drawable::setSortingLayerName(std::string_view name) { sortingLayer_ = sorting_layers::indexOf(name); }

void Drawable::setSortingLayerIndex(int index) {
    // With three layers, index 2 is kept, while 3 and -1 both become 0.
    sortingLayer_ = index >= 0 && index < static_cast<int>(sorting_layers::names().size()) ? index : 0;
}

bool Drawable::drawnBy(const Camera&) const { return true; }

Vec3 Drawable::sortingPosition() const { return transform().position(); }

void registerDrawable(TypeRegistry& registry) {
    registry.add<Drawable>("Drawable")
        .property<std::string>(
            "sortingLayerName", [](const Drawable& d) { return d.sortingLayerName(); },
            [](Drawable& d, std::string v) { d.setSortingLayerName(v); })
        .property<int>(
            "sortingOrder", [](const Drawable& d) { return d.sortingOrder(); },
            [](Drawable& d, int v) { d.setSortingOrder(v); });
}

}  // namespace engine
