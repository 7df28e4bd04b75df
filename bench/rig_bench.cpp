// Cost of posing the pet rig, per evaluation and per bone.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/anim/rig_pose.hpp"

namespace {

std::shared_ptr<const engine::RigData> petRig() {
    static const std::shared_ptr<const engine::RigData> rig =
        engine::loadRigFile(std::string(WOBBLE_DATA_DIR) + "/rigs/pet.json").rig;
    return rig;
}

// One frame of the pet: the animation at the frame's time, looping, plus world transforms.
void BM_PetPose(benchmark::State& state, const char* animation) {
    auto rig = petRig();
    if (!rig) {
        state.SkipWithError("data/rigs/pet.json did not load");
        return;
    }
    engine::RigPose pose(rig);
    const engine::RigAnimation* anim = rig->findAnimation(animation);
    float t = 0.0f;
    for (auto _ : state) {
        pose.apply(*anim, t, true);
        benchmark::DoNotOptimize(pose.world(static_cast<int>(rig->bones.size()) - 1));
        t += 1.0f / 60.0f;
    }
    const double bones = static_cast<double>(rig->bones.size());
    state.counters["bones"] = bones;
    state.counters["per_bone"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * bones,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_PetPose, idle, "idle");
BENCHMARK_CAPTURE(BM_PetPose, happy, "happy");

// The eye constraint's share: two overridden pupils moved, then world transforms again.
void BM_PetPoseWithEyes(benchmark::State& state) {
    auto rig = petRig();
    if (!rig) {
        state.SkipWithError("data/rigs/pet.json did not load");
        return;
    }
    engine::RigPose pose(rig);
    const int pupils[2] = {rig->findBone("pupil_l"), rig->findBone("pupil_r")};
    const engine::RigAnimation* anim = rig->findAnimation("idle");
    float t = 0.0f;
    for (auto _ : state) {
        pose.apply(*anim, t, true);
        for (int p : pupils) pose.overrideLocal(p).position.x = 0.05f;
        pose.updateWorld();
        benchmark::DoNotOptimize(pose.world(pupils[1]));
        t += 1.0f / 60.0f;
    }
}
BENCHMARK(BM_PetPoseWithEyes);

}  // namespace
