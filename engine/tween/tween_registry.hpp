/*
 * Ties the tween types to the field registry at compile time. The enum lists pair each name with
 * its enumerator, and the FieldTraits specialisation routes Tween fields to the two functions that
 * write and read their JSON. Code that registers a Tween field must see this specialisation before
 * it first uses FieldTraits<Tween>, as C++ requires of explicit specialisations.
 */
#pragma once
// Lets components register tween settings as fields: the names of Ease, LoopType and RotateMode
// for scene data, and a Tween handle as read-only run-time state.
#include "engine/core/registry.hpp"
#include "engine/tween/tween.hpp"

// The strings are the spelling used in data, so renaming one breaks data that holds the old name.
// An Ease added to the enum needs its own pair here to have a name.
ENGINE_ENUM_NAMES(engine::Ease, {"Linear", engine::Ease::Linear}, {"InSine", engine::Ease::InSine},
                  {"OutSine", engine::Ease::OutSine}, {"InOutSine", engine::Ease::InOutSine},
                  {"InQuad", engine::Ease::InQuad}, {"OutQuad", engine::Ease::OutQuad},
                  {"InOutQuad", engine::Ease::InOutQuad}, {"InCubic", engine::Ease::InCubic},
                  {"OutCubic", engine::Ease::OutCubic}, {"InOutCubic", engine::Ease::InOutCubic},
                  {"InQuart", engine::Ease::InQuart}, {"OutQuart", engine::Ease::OutQuart},
                  {"InOutQuart", engine::Ease::InOutQuart}, {"InQuint", engine::Ease::InQuint},
                  {"OutQuint", engine::Ease::OutQuint}, {"InOutQuint", engine::Ease::InOutQuint},
                  {"InExpo", engine::Ease::InExpo}, {"OutExpo", engine::Ease::OutExpo},
                  {"InOutExpo", engine::Ease::InOutExpo}, {"InCirc", engine::Ease::InCirc},
                  {"OutCirc", engine::Ease::OutCirc}, {"InOutCirc", engine::Ease::InOutCirc},
                  {"InElastic", engine::Ease::InElastic}, {"OutElastic", engine::Ease::OutElastic},
                  {"InOutElastic", engine::Ease::InOutElastic}, {"InBack", engine::Ease::InBack},
                  {"OutBack", engine::Ease::OutBack}, {"InOutBack", engine::Ease::InOutBack},
                  {"InBounce", engine::Ease::InBounce}, {"OutBounce", engine::Ease::OutBounce},
                  {"InOutBounce", engine::Ease::InOutBounce}, {"Flash", engine::Ease::Flash},
                  {"InFlash", engine::Ease::InFlash}, {"OutFlash", engine::Ease::OutFlash},
                  {"InOutFlash", engine::Ease::InOutFlash});

ENGINE_ENUM_NAMES(engine::LoopType, {"Restart", engine::LoopType::Restart}, {"Yoyo", engine::LoopType::Yoyo},
                  {"Incremental", engine::LoopType::Incremental});

// For a turn from 350 to 10 degrees, Fast goes 20 forwards and FastBeyond360 goes 340 back. The
// two add modes take the given angles as an amount to turn by.
ENGINE_ENUM_NAMES(engine::RotateMode, {"Fast", engine::RotateMode::Fast},
                  {"FastBeyond360", engine::RotateMode::FastBeyond360},
                  {"WorldAxisAdd", engine::RotateMode::WorldAxisAdd},
                  {"LocalAxisAdd", engine::RotateMode::LocalAxisAdd});

namespace engine {

/// A tween field reads as null (no live tween) or as its state; data may only clear it.
template <>
struct FieldTraits<Tween> {
    static constexpr bool supported = true;
    static std::string kind() { return "tween"; }
    static Json toJson(const Tween& t);
    // Throws FieldError on anything but null. The resolver is left unnamed because no reference is
    // looked up.
    static void fromJson(const Json& j, Tween& out, ReferenceResolver*);
};

}  // namespace engine
