#pragma once
// What the kitchen and the lab share: sounds and vibration that are skipped when the scene has
// no sound manager or device, stock counts in the settings store, the counter texts, and the
// little animations of picking an item up, throwing it into the pet's mouth and buying.
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/math.hpp"

namespace engine {
class GameObject;
class Object;
class ParticleSystem;
class Transform;
}  // namespace engine
class Pet;

namespace care {

/// Plays a sound tag through the scene's sound manager, if there is one.
void playClip(const std::string& tag, float volume, float pitch = 1.f);
/// A float from a to b, both included, from the game's random source.
float randomRange(float a, float b);
/// Vibrates the device for `ms` milliseconds (where there is a device).
void vibrate(int ms);

/// The stock stored under `key` (default `def`); a damaged negative count reads as 0, so a
/// purchase always ends with at least one item.
int readStock(const std::string& key, int def = 0);
void writeStock(const std::string& key, int value);
/// A count with a leading "0" below 10: 5 -> "05", 12 -> "12".
std::string twoDigits(int n);
/// "x" and the count with a leading "0" below 10: "x05".
std::string countText(int n);
/// Every word with its first letter in upper case and the rest in lower case ("Health").
std::string titleCase(std::string_view name);
/// A home panel is open (the menu canvas says so); false where there is no menu canvas.
bool isOnMenu();

/// The home's pet: the one whose body carries the tag "NPC", else any pet in the scene.
Pet* findPet();
/// Shows or hides an object that may be missing.
void show(engine::Transform* t, bool on);
/// Cancels the tweens of `t`, puts it at `at` (when given), turns it upright if asked, then tweens
/// its world position to `to` over `moveTime` and its scale to `scale` over `scaleTime`;
/// `onScaled` runs (owned by `owner`) when the scale tween ends.
void slide(engine::Transform& t, const engine::Transform* at, const engine::Transform* to, float scale,
           float moveTime, float scaleTime, bool upright, engine::Object* owner = nullptr,
           std::function<void()> onScaled = {});

/// The quick squash of an item picked up: 1.3, then wide (1.5 x 1.1), then 1.3 again.
void squash(engine::Transform& t, engine::Object* owner);
/// The throw: one hop of power 3 to `mouth` in 0.5 s while shrinking to nothing (InBack), then
/// the item is deactivated (back to its pool).
void throwInto(engine::GameObject& item, engine::Vec3 mouth);
/// A portion or potion picked up: off its stand into the world, its touch particle at it, a
/// short buzz, the touch sound and the squash.
void pickUp(engine::Transform& item, engine::ParticleSystem* particle, engine::Object* owner,
            const std::string& touchTag);
/// A portion or potion let go: its tweens end, the throw sound plays and it hops into `mouth`
/// (or stays where it is when there is no mouth).
void throwToMouth(engine::GameObject& item, const engine::Transform* mouth, const std::string& throwTag);
/// A buy button that says no: from 1.25 to 0.9 and back, twice.
void shakeRefused(engine::Transform& button);
/// A purchase: the icon swells to 1.5 and back twice; the button dips to 0.9, chimes "unlock"
/// and settles at 1.25.
void celebrateBuy(engine::Transform& icon, engine::Transform* button);

}  // namespace care
