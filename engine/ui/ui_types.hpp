#pragma once
// Registration of the UI components and the UI services of a world.
namespace engine {

class TypeRegistry;
class World;

/// Registers every UI component type (RectTransform, Canvas, Image, Text, Button, ...).
void registerUiTypes(TypeRegistry& registry);
/// Adds the UI event system (pointer events at step 3) to the world.
void installUiServices(World& world);

}  // namespace engine
