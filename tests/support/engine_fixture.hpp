#pragma once
// A headless engine with an in-memory settings store, for tests that run frames.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.hpp"
#include "engine/runtime/engine.hpp"

namespace testing_support {

class EngineFixture : public ::testing::Test {
public:
    EngineFixture() {
        std::string error;
        engine::EngineConfig cfg;
        engine_.init(cfg, error);
    }
    engine::World& world() { return engine_.world(); }
    void frames(int n) { engine_.runFrames(n); }
    engine::Engine engine_;
};

}  // namespace testing_support
