/*
 * Builds a list of inactive copies for each configured pool, hands out copies that are not active
 * in the scene, and reads and writes a pool's settings as JSON. SetUp fills poolDictionary and
 * poolTags through makeCopy; GetObjPool then looks up a tag, scans its list and may add one more
 * copy through the same makeCopy. GetAletoryObj picks a tag and goes through GetObjPool, while
 * DeactiveAll and DestroyAll walk pools to reach the copies. Nothing marks a copy as taken except
 * its active state, so a caller that does not activate what it got can be given the same object
 * again.
 */
#include "game/interaction/object_pooling.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

using engine::GameObject;
using engine::Json;

Json engine::FieldTraits<ObjectPooling::Pool>::toJson(const ObjectPooling::Pool& p) {
    return Json{{"tag", p.tag}, {"Prefab", FieldTraits<Ref<GameObject>>::toJson(p.Prefab)}, {"sinze", p.sinze}};
}

// Fills a local pool and moves it to out only at the end, so a throw leaves out as it was. Absent
// keys keep the defaults: {"tag": "a"} gives no Prefab and sinze 0. An unknown key is an error.
void engine::FieldTraits<ObjectPooling::Pool>::fromJson(const Json& j, ObjectPooling::Pool& out, ReferenceResolver* r) {
    if (!j.is_object()) throw FieldError("expected {\"tag\", \"Prefab\", \"sinze\"}, got " + j.dump());
    ObjectPooling::Pool p;
    for (const auto& [key, value] : j.items()) {
        try {
            if (key == "tag") FieldTraits<std::string>::fromJson(value, p.tag, r);
            else if (key == "Prefab") FieldTraits<Ref<GameObject>>::fromJson(value, p.Prefab, r);
            else if (key == "sinze") FieldTraits<int>::fromJson(value, p.sinze, r);
            else throw FieldError("unknown field of a pool");
        } catch (const FieldError& e) {
            // Puts the key in front so the message names the failing field; the unknown-field
            // error thrown just above passes through here as well.
            throw FieldError(key + ": " + e.what());
        }
    }
    out = std::move(p);
}

void ObjectPooling::start() {
    // A derived class can call SetUp before start runs; without this test every pool would be
    // copied twice and its tag listed twice in poolTags.
    if (!setUpDone_) SetUp();
}

GameObject* ObjectPooling::makeCopy(const GameObject& original) {
    engine::World& w = world();
    // The copy is switched off before it moves to objectParent, so it is already inactive when it
    // arrives there.
    GameObject* copy = w.instantiate(original, &transform());
    copy->setActive(false);
    copy->transform().setParent(objectParent.get(), true);
    return copy;
}

void ObjectPooling::SetUp() {
    setUpDone_ = true;
    poolDictionary.clear();
    for (const Pool& pool : pools) {
        // Two pools under one tag: the first one holds the tag; the later one is not made.
        if (poolDictionary.count(pool.tag)) {
            engine::log::warning("ObjectPooling: the tag \"", pool.tag, "\" is set up twice on \"",
                                 gameObject().name(), "\"; the later pool is skipped");
            continue;
        }
        std::vector<engine::Ref<GameObject>> list;
        const GameObject* prefab = pool.Prefab.get();
        if (!prefab && pool.sinze > 0)
            engine::log::warning("ObjectPooling: the pool \"", pool.tag, "\" has no template");
        // Without a template the loop makes nothing, but the tag is still stored with an empty
        // list. GetObjPool then finds the tag and returns null without the unknown-tag error.
        for (int i = 0; prefab && i < pool.sinze; ++i) list.emplace_back(makeCopy(*prefab));
        poolDictionary[pool.tag] = std::move(list);
        // Reached only by pools that were not skipped, so a repeated tag is not added twice here
        // and does not gain a double chance in GetAletoryObj.
        poolTags.push_back(pool.tag);
    }
}

GameObject* ObjectPooling::GetObjPool(std::string tag) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) {
        engine::log::error("Error pooling no contine", tag);
        return nullptr;
    }
    auto& list = it->second;
    for (const auto& ref : list) {
        GameObject* g = ref.get();
        // Free = not active in the scene (an active copy under an inactive parent counts);
        // a copy already being destroyed is never handed out.
        if (g && !g->activeInHierarchy() && !g->isDestroyRequested()) return g;
    }
    // The cap is the total length of the list, not the number of extras: with sinze 3 and
    // MaxSpawnersNews 5, two more copies can be made, and with sinze 5 none. Entries whose object
    // is gone still count, because entries are not removed one by one.
    if (!CanSpawnNews || static_cast<int>(list.size()) >= MaxSpawnersNews) return nullptr;
    // Grow from the first copy as it is now; a tag that never had a copy has nothing to copy.
    const GameObject* first = nullptr;
    for (const auto& ref : list)
        if ((first = ref.get())) break;
    if (!first) return nullptr;
    GameObject* copy = makeCopy(*first);
    // Once in the list, the extra copy is reused by later requests and reached by DeactiveAll and
    // DestroyAll.
    list.emplace_back(copy);
    return copy;
}

void ObjectPooling::DeactiveAll() {
    for (const Pool& pool : pools) {
        auto it = poolDictionary.find(pool.tag);
        if (it == poolDictionary.end()) continue;  // after DestroyAll there is nothing to do
        for (const auto& ref : it->second)
            if (GameObject* g = ref.get()) g->setActive(false);
    }
}

void ObjectPooling::DestroyAll() {
    for (const Pool& pool : pools) {
        auto it = poolDictionary.find(pool.tag);
        if (it == poolDictionary.end()) continue;
        for (const auto& ref : it->second)
            if (GameObject* g = ref.get()) world().destroy(g);
    }
    // Dropping the lists makes later lookups fail with a log line. setUpDone_ stays true, so start
    // does not build the pools again, and poolTags keeps its tags.
    poolDictionary.clear();
}

GameObject* ObjectPooling::GetAletoryObj() {
    if (poolTags.empty()) return nullptr;  // nothing to choose from
    // Relies on range leaving out its upper bound, so the index stays below size. The draw is over
    // tags, not copies, and can give null when the drawn tag has no free copy even though another
    // tag has one.
    const int i = world().random().range(0, static_cast<int>(poolTags.size()));
    return GetObjPool(poolTags[static_cast<std::size_t>(i)]);
}

void registerObjectPooling(engine::TypeRegistry& r) {
    using engine::Ref;
    r.add<ObjectPooling>("ObjectPooling")
        .field("objectParent", &ObjectPooling::objectParent)
        .field("pools", &ObjectPooling::pools)
        .field("CanSpawnNews", &ObjectPooling::CanSpawnNews)
        .field("MaxSpawnersNews", &ObjectPooling::MaxSpawnersNews)
        .field("poolTags", &ObjectPooling::poolTags)
        .property<Json>(
            "poolDictionary",
            [](const ObjectPooling& p) {
                Json out = Json::object();
                for (const auto& [tag, list] : p.poolDictionary)
                    out[tag] = engine::FieldTraits<std::vector<Ref<GameObject>>>::toJson(list);
                return out;
            },
            nullptr)
        .op("GetObjPool", 1,
            [](ObjectPooling& p, const std::vector<Json>& a, engine::ReferenceResolver* res) {
                const std::string tag = engine::detail::argFromJson<std::string>(a, 0, res);
                return engine::FieldTraits<Ref<GameObject>>::toJson(Ref<GameObject>(p.GetObjPool(tag)));
            })
        .op("DeactiveAll", &ObjectPooling::DeactiveAll)
        .op("DestroyAll", &ObjectPooling::DestroyAll)
        .op("GetAletoryObj", 0, [](ObjectPooling& p, const std::vector<Json>&, engine::ReferenceResolver*) {
            return engine::FieldTraits<Ref<GameObject>>::toJson(Ref<GameObject>(p.GetAletoryObj()));
        });
}
