/*
 * Numbers objects by pre-increment, so the first id is 1.
 */
#include "engine/core/object.hpp"

namespace engine {
std::uint64_t Object::nextId() {
    static std::uint64_t counter = 0;
    return ++counter;
}
}  // namespace engine
