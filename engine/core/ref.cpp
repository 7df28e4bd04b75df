/*
 * Nested remap scopes form a stack through previous_, so they must end in reverse order.
 */
#include "engine/core/ref.hpp"

namespace engine {
namespace {
RefRemapScope* gScope = nullptr;
}
RefRemapScope::RefRemapScope() : previous_(gScope) { gScope = this; }
RefRemapScope::~RefRemapScope() { gScope = previous_; }
RefRemapScope* RefRemapScope::current() { return gScope; }
}  // namespace engine
