#pragma once
namespace engine {
class TypeRegistry;
}

namespace game {
/// The ad client, the ad façade, the native-ad panel and the more-apps button.
void registerAds(engine::TypeRegistry& registry);
}  // namespace game
