/*
 * Queues raw touch, mouse and key events and turns them into one steady picture per frame. The
 * feeding calls only append to three queues; beginFrame drains these and rewrites the state that
 * the queries read, so events arriving in mid-frame don't alter the answers. When a finger, the
 * mouse button or a key changes twice within a frame, the second change stays queued for the next
 * one, so a quick tap still shows its down and then its up.
 */
#include "engine/input/input_state.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace engine {

void InputState::setScreenSize(int w, int h) {
    // A size with a zero or negative side is dropped and the last good one stays, since finger
    // positions are scaled by it.
    if (w > 0 && h > 0) screen_ = {w, h};
}

void InputState::touchDown(std::int64_t rawId, glm::vec2 px) { pendingTouches_.push_back({RawEvent::Kind::Down, rawId, px}); }
void InputState::touchMove(std::int64_t rawId, glm::vec2 px) { pendingTouches_.push_back({RawEvent::Kind::Move, rawId, px}); }
void InputState::touchUp(std::int64_t rawId, glm::vec2 px) { pendingTouches_.push_back({RawEvent::Kind::Up, rawId, px}); }
void InputState::touchCancel(std::int64_t rawId) { pendingTouches_.push_back({RawEvent::Kind::Cancel, rawId, {}}); }
void InputState::mouseDown(glm::vec2 px) { pendingMouse_.push_back({MouseEvent::Kind::Down, px}); }
void InputState::mouseUp(glm::vec2 px) { pendingMouse_.push_back({MouseEvent::Kind::Up, px}); }
void InputState::mouseMove(glm::vec2 px) { pendingMouse_.push_back({MouseEvent::Kind::Move, px}); }

namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    // The cast is needed because std::tolower is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

// Names are lowered here and again in keyInfo, so "Space" and "space" are the same key.
void InputState::keyDown(std::string_view name) { pendingKeys_.push_back({lower(name), true}); }
void InputState::keyUp(std::string_view name) { pendingKeys_.push_back({lower(name), false}); }

void InputState::releaseAllKeys() {
    // Whatever is held after the queued events goes up.
    std::vector<std::string> held;
    for (const KeyInfo& k : keys_)
        if (k.held) held.push_back(k.name);
    // Replays the queue over the current state: with "a" held and "a up, b down" queued, only "b"
    // is left to release.
    for (const KeyEvent& e : pendingKeys_) {
        auto it = std::find(held.begin(), held.end(), e.name);
        if (e.down && it == held.end()) held.push_back(e.name);
        if (!e.down && it != held.end()) held.erase(it);
    }
    // keyUp appends to pendingKeys_, so this has to wait until the loop over that queue is
    // finished.
    for (const std::string& k : held) keyUp(k);
}

void InputState::cancelAllTouches() {
    // Whatever is down after the queued events: the active touches, replayed with the queue.
    std::vector<std::int64_t> down;
    // A touch that has already ended needs no cancel; the next processTouches removes it.
    for (const auto& a : active_)
        if (a.touch.phase != TouchPhase::Ended && a.touch.phase != TouchPhase::Canceled) down.push_back(a.rawId);
    for (const auto& e : pendingTouches_) {
        auto it = std::find(down.begin(), down.end(), e.rawId);
        if (e.kind == RawEvent::Kind::Down && it == down.end()) down.push_back(e.rawId);
        if ((e.kind == RawEvent::Kind::Up || e.kind == RawEvent::Kind::Cancel) && it != down.end()) down.erase(it);
    }
    for (std::int64_t id : down) touchCancel(id);
}

void InputState::applyPlatformEvents(const PlatformEvents& events, int windowW, int windowH) {
    setScreenSize(windowW, windowH);
    // Read from screen_ rather than the arguments, so a rejected window size falls back to the
    // last good one.
    const float w = static_cast<float>(screen_.x), h = static_cast<float>(screen_.y);
    // Fingers arrive as fractions of the window with y from the top: on 800x600, (0.25, 0.1)
    // becomes (200, 540).
    auto finger = [&](glm::vec2 n) { return glm::vec2{n.x * w, (1.f - n.y) * h}; };
    // The mouse is already in pixels and only has y flipped: at height 600, y 100 becomes 500.
    auto mouse = [&](glm::vec2 p) { return glm::vec2{p.x, h - p.y}; };
    using T = PlatformEvent::Type;
    for (const PlatformEvent& e : events.events) {
        switch (e.type) {
            case T::FingerDown: touchDown(e.fingerId, finger(e.position)); break;
            case T::FingerMove: touchMove(e.fingerId, finger(e.position)); break;
            case T::FingerUp: touchUp(e.fingerId, finger(e.position)); break;
            case T::FingerCancel: touchCancel(e.fingerId); break;
            case T::MouseDown: mouseDown(mouse(e.position)); break;
            case T::MouseUp: mouseUp(mouse(e.position)); break;
            case T::MouseMove: mouseMove(mouse(e.position)); break;
            case T::KeyDown: keyDown(e.key); break;
            case T::KeyUp: keyUp(e.key); break;
            case T::FocusLost:
                // Both calls take the queues into account, so a press earlier in this same batch
                // is undone too.
                cancelAllTouches();
                releaseAllKeys();
                break;
            default: break;
        }
    }
}

int InputState::lowestFreeFingerId() const {
    // Ends at the first gap: with ids 0 and 2 in use it returns 1.
    for (int id = 0;; ++id) {
        const bool used = std::any_of(active_.begin(), active_.end(), [id](const Active& a) { return a.touch.fingerId == id; });
        if (!used) return id;
    }
}

InputState::Active* InputState::findActive(std::int64_t rawId) {
    for (auto& a : active_)
        if (a.rawId == rawId) return &a;
    return nullptr;
}

void InputState::processTouches() {
    // Touches that ended or were canceled last frame are gone now, and their ids are free.
    std::erase_if(active_, [](const Active& a) {
        return a.touch.phase == TouchPhase::Ended || a.touch.phase == TouchPhase::Canceled;
    });
    for (auto& a : active_) {
        // Saved before any event is applied, as the base for this frame's deltaPosition.
        a.previous = a.touch.position;
        a.touch.phase = TouchPhase::Stationary;
        a.changedPhase = false;
    }
    std::vector<RawEvent> later;
    std::unordered_set<std::int64_t> waiting;  // ids with an event held back: keep their order
    for (const RawEvent& e : pendingTouches_) {
        if (waiting.count(e.rawId)) {
            later.push_back(e);
            continue;
        }
        // Looked up again for each event, because adding a touch to active_ may move its elements.
        Active* a = findActive(e.rawId);
        // Down, move and up queued together give Began in this frame; in the next, the move and
        // the up merge into Ended, with a delta from the press to the release position.
        if (a && a->changedPhase) {  // one change of phase a frame; the rest shows next frame
            waiting.insert(e.rawId);
            later.push_back(e);
            continue;
        }
        switch (e.kind) {
            case RawEvent::Kind::Down:
                if (!a) {
                    Touch t{lowestFreeFingerId(), e.px, {0, 0}, TouchPhase::Began};
                    active_.push_back({e.rawId, t, e.px, true});
                } else if (e.px != a->touch.position) {  // a repeated down: the finger is still there
                    a->touch.position = e.px;
                    a->touch.phase = TouchPhase::Moved;
                }
                break;
            case RawEvent::Kind::Move:
                // Moves don't set changedPhase, so several collapse into one: x going 10, 15, 12
                // reports a delta of 2. Moves of an unknown finger are ignored.
                if (a && e.px != a->touch.position) {
                    a->touch.position = e.px;
                    a->touch.phase = TouchPhase::Moved;
                }
                break;
            case RawEvent::Kind::Up:
                if (a) {
                    a->touch.position = e.px;
                    a->touch.phase = TouchPhase::Ended;
                    a->changedPhase = true;
                }
                break;
            case RawEvent::Kind::Cancel:
                if (a) {
                    // A cancel carries no position, so the last known one stays.
                    a->touch.phase = TouchPhase::Canceled;
                    a->changedPhase = true;
                }
                break;
        }
    }
    pendingTouches_ = std::move(later);
    touches_.clear();
    for (auto& a : active_) {
        a.touch.deltaPosition = a.touch.phase == TouchPhase::Began ? glm::vec2{0, 0} : a.touch.position - a.previous;
        // Ended and canceled touches are still copied, which gives readers one frame to see them.
        touches_.push_back(a.touch);
        if (a.touch.fingerId == 0) lastFingerZero_ = a.touch.position;
    }
}

void InputState::processMouse() {
    mouseDownNow_ = mouseUpNow_ = false;
    bool changed = false;
    std::size_t i = 0;
    for (; i < pendingMouse_.size(); ++i) {
        const MouseEvent& e = pendingMouse_[i];
        if (e.kind == MouseEvent::Kind::Move) {
            // Stops the whole queue, not just this event, because moves and buttons share one
            // position. For move A, down B, move C, up D, the first frame shows a press at B and
            // the second a release at D.
            if (changed) break;  // keep the press where it happened; the move shows next frame
            mousePos_ = e.px;
            continue;
        }
        const bool down = e.kind == MouseEvent::Kind::Down;
        if (!down && !mouseHeld_) {  // a release without a press: only the position counts
            if (changed) break;
            mousePos_ = e.px;
            continue;
        }
        if (changed) break;
        mousePos_ = e.px;
        mouseHeld_ = down;
        (down ? mouseDownNow_ : mouseUpNow_) = true;
        changed = true;
    }
    // i is the first event not consumed, or the queue size if all were; the rest keeps its order.
    pendingMouse_.erase(pendingMouse_.begin(), pendingMouse_.begin() + static_cast<std::ptrdiff_t>(i));
}

void InputState::processKeys() {
    for (KeyInfo& k : keys_) k.downNow = k.upNow = false;
    // One change a key a frame, so a quick press shows its down before its up; the rest of that
    // key's events wait for the next frame.
    std::vector<KeyEvent> later;
    std::vector<std::string> changed;
    for (KeyEvent& e : pendingKeys_) {
        if (std::find(changed.begin(), changed.end(), e.name) != changed.end()) {
            later.push_back(std::move(e));
            continue;
        }
        auto it = std::find_if(keys_.begin(), keys_.end(), [&](const KeyInfo& k) { return k.name == e.name; });
        if (it == keys_.end()) {
            keys_.push_back({e.name});
            it = keys_.end() - 1;
        }
        // Ignored repeats aren't added to changed, so a repeated down followed by an up still
        // releases the key in this frame.
        if (it->held == e.down) continue;  // a second down while held, or an up without a down
        it->held = e.down;
        (e.down ? it->downNow : it->upNow) = true;
        changed.push_back(e.name);
    }
    pendingKeys_ = std::move(later);
}

const InputState::KeyInfo* InputState::keyInfo(std::string_view name) const {
    const std::string n = lower(name);
    for (const KeyInfo& k : keys_)
        if (k.name == n) return &k;
    // Null for a key that has had no event yet; the three queries then answer false.
    return nullptr;
}

bool InputState::getKeyDown(std::string_view name) const {
    const KeyInfo* k = keyInfo(name);
    return k && k->downNow;
}

bool InputState::getKey(std::string_view name) const {
    const KeyInfo* k = keyInfo(name);
    return k && k->held;
}

bool InputState::getKeyUp(std::string_view name) const {
    const KeyInfo* k = keyInfo(name);
    return k && k->upNow;
}

// Call once per frame: a second call would clear the down and up flags and turn Began into
// Stationary before they were read.
void InputState::beginFrame() {
    processTouches();
    processMouse();
    processKeys();
}

const Touch* InputState::touchById(int fingerId) const {
    // The result points into touches_, so don't keep it past the next beginFrame or reset.
    for (const auto& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

InputState::Pointer InputState::pointer() const {
    Pointer p;
    // Finger 0 wins over the mouse, and other fingers are not considered. In the frame it begins
    // both down and held are set; in the frame it ends only up is.
    if (const Touch* t = touchById(0)) {
        p.valid = true;
        p.fromTouch = true;
        p.position = t->position;
        p.down = t->phase == TouchPhase::Began;
        p.up = t->phase == TouchPhase::Ended;
        p.canceled = t->phase == TouchPhase::Canceled;
        p.held = !p.up && !p.canceled;
        return p;
    }
    if (mousePresent_) {
        p.valid = true;
        p.position = mousePos_;
        p.down = mouseDownNow_;
        p.held = mouseHeld_;
        p.up = mouseUpNow_;
        return p;
    }
    p.position = lastFingerZero_;  // as a touch screen's emulated mouse: where finger 0 last was
    return p;
}

// Drops everything silently, with no up or cancel reported. Screen size, mouse presence and the
// last mouse and finger positions are kept.
void InputState::reset() {
    pendingTouches_.clear();
    pendingMouse_.clear();
    active_.clear();
    touches_.clear();
    mouseHeld_ = mouseDownNow_ = mouseUpNow_ = false;
    pendingKeys_.clear();
    keys_.clear();
}

}  // namespace engine
