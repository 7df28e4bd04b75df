#pragma once
// Registers the motion components (parallax, way-points, sine float, camera shake, follow camera).
namespace engine {
class TypeRegistry;
}

void registerMotion(engine::TypeRegistry& registry);
