#pragma once
// Clips as component fields and operation arguments: written by name in scene data
// ("clip": "coin"), looked up in the clip library; null or an unknown name gives no clip.
#include "engine/audio/audio_clip.hpp"
#include "engine/core/registry.hpp"

namespace engine {

template <>
struct FieldTraits<ClipPtr> {
    static constexpr bool supported = true;
    static std::string kind() { return "clip"; }
    static Json toJson(const ClipPtr& c) { return c ? Json(c->name) : Json(nullptr); }
    static void fromJson(const Json& j, ClipPtr& out, ReferenceResolver*);
};

}  // namespace engine
