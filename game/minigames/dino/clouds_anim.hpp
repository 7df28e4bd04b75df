#pragma once
// A drifting decoration: while active it glides to PosToMoveX's x, jumps back and glides again.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class Transform;
class TypeRegistry;
}  // namespace engine

namespace MgDino {

class CloudsAnim : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> PosToMoveX;
    float TimeToMove = 30.f;
    engine::Tween tween;

    void onEnable() override;
    void onDisable() override;
};

void registerCloudsAnim(engine::TypeRegistry& registry);

}  // namespace MgDino
