/*
 * Describes the motion components to the type registry, one chain per type. Fields tie a name to a
 * data member, and ops tie a name to something callable. The names are separate strings, so
 * renaming a C++ member does not change the registered name.
 */
#include "game/motion/motion_types.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "game/motion/camera_shake.hpp"
#include "game/motion/follow_camera.hpp"
#include "game/motion/follow_points.hpp"
#include "game/motion/parallax.hpp"
#include "game/motion/senoidal_animation.hpp"

void registerMotion(engine::TypeRegistry& r) {
    // autoplay is read once, in start; afterwards the play and stop ops control the movement.
    r.add<Parallax>("Parallax")
        .field("parallaxOrientation", &Parallax::parallaxOrientation)
        .field("parallaxType", &Parallax::parallaxType)
        .field("velocity", &Parallax::velocity)
        .field("reverse", &Parallax::reverse)
        .field("autoplay", &Parallax::autoplay)
        .field("autorestart", &Parallax::autorestart)
        .op("setInitPosition", &Parallax::setInitPosition)
        .op("setVelocity", &Parallax::setVelocity)
        .op("stop", &Parallax::stop)
        .op("play", &Parallax::play)
        .op("getState", &Parallax::getState);

    // With two or more points, start overwrites currentWayPoint and targetWayPoint, so values
    // given to them earlier do not choose the starting point. setPoints and the completion
    // callback are not registered and are reached from C++ only.
    r.add<FollowPoints>("FollowPoints")
        .field("typeTravel", &FollowPoints::typeTravel)
        .field("speed", &FollowPoints::speed)
        .field("followWithAngle", &FollowPoints::followWithAngle)
        .field("playOnAwake", &FollowPoints::playOnAwake)
        .field("points", &FollowPoints::points)
        .field("currentWayPoint", &FollowPoints::currentWayPoint)
        .field("targetWayPoint", &FollowPoints::targetWayPoint)
        .op("Play", &FollowPoints::Play)
        .op("Stop", &FollowPoints::Stop)
        .op("Reset", &FollowPoints::Reset)
        .op("setSpeed", &FollowPoints::setSpeed);

    using S = SenoidalAnimation;
    // Only fields are registered here, with no ops, so this component is configured by name but
    // not called by name.
    r.add<S>("SenoidalAnimation")
        .field("work", &S::work)
        .field("sinInX", &S::sinInX)
        .field("velocityInX", &S::velocityInX)
        .field("factorOfX", &S::factorOfX)
        .field("sinInY", &S::sinInY)
        .field("velocityInY", &S::velocityInY)
        .field("factorOfY", &S::factorOfY)
        .field("sinInAngle", &S::sinInAngle)
        .field("rps", &S::rps)
        .field("rangeOfAngle", &S::rangeOfAngle)
        .field("activeWithDistance", &S::activeWithDistance)
        .field("minDistance", &S::minDistance)
        .field("startValueWithDistance", &S::startValueWithDistance)
        .field("startValue", &S::startValue)
        .field("target", &S::target)
        .field("progress", &S::progress)
        .field("position", &S::position);

    // initShake is overloaded, so a lambda selects the version without arguments. That version
    // uses the current shakeAmount and shakeDuration, which must therefore be set before the call;
    // a duration of 0 ends the shake at the next update.
    r.add<CameraShake>("CameraShake")
        .field("shakeDuration", &CameraShake::shakeDuration)
        .field("shakeAmount", &CameraShake::shakeAmount)
        .field("decreaseFactor", &CameraShake::decreaseFactor)
        .op("initShake", 0, [](CameraShake& c, const std::vector<engine::Json>&, engine::ReferenceResolver*) {
            c.initShake();
            return engine::Json();
        });

    // target may stay empty, since the camera then looks for the player itself.
    r.add<FollowCamera>("FollowCamera")
        .field("target", &FollowCamera::target)
        .field("damping", &FollowCamera::damping)
        .field("lookAheadFactor", &FollowCamera::lookAheadFactor)
        .field("lookAheadReturnSpeed", &FollowCamera::lookAheadReturnSpeed)
        .field("lookAheadMoveThreshold", &FollowCamera::lookAheadMoveThreshold)
        .field("yPosRestriction", &FollowCamera::yPosRestriction)
        .field("follow", &FollowCamera::follow)
        .op("reset", &FollowCamera::reset);
}
