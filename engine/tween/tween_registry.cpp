/*
 * Turns a tween handle into a JSON snapshot for reading, and lets data do no more than empty the
 * handle.
 */
#include "engine/tween/tween_registry.hpp"

namespace engine {

Json FieldTraits<Tween>::toJson(const Tween& t) {
    if (!t.active()) return nullptr;
    Json j = Json::object();
    j["id"] = t.id().text();
    j["playing"] = t.isPlaying();
    j["complete"] = t.isComplete();
    j["elapsed"] = t.elapsed();
    j["duration"] = t.duration();
    j["delay"] = t.delay();
    j["loops"] = t.loops();
    j["completedLoops"] = t.completedLoops();
    return j;
}

void FieldTraits<Tween>::fromJson(const Json& j, Tween& out, ReferenceResolver*) {
    if (!j.is_null()) throw FieldError("a tween is run-time state; only null can be given, got " + j.dump());
    // Only the handle is replaced; nothing here kills the tween it named.
    out = Tween();
}

}  // namespace engine
