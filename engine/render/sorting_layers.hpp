#pragma once
// The project's named sorting layers, back to front: a drawable on a later layer is drawn over
// every drawable on an earlier one, whatever their order in layer.
#include <span>
#include <string>
#include <string_view>

namespace engine::sorting_layers {

/// "Default", "Background", "Middleground", "Foreground", "Pet", "Items", "FX", "UI", "FrontUI".
std::span<const std::string> names();
/// Index of a layer in names(); an unknown name logs once (per name) and gives 0 ("Default").
int indexOf(std::string_view name);
/// Index of a layer, or -1 when there is none of that name (no log).
int find(std::string_view name);
/// Name of the layer at `index`, or "Default" when out of range.
const std::string& nameOf(int index);

}  // namespace engine::sorting_layers
