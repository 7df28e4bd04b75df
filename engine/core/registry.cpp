/*
 * Converts field values and action lists to and from JSON, and finds component types, fields and
 * operations by name. An ActionList is checked against the registry as it is read; invoke() then
 * looks each operation up again by name through TypeRegistry::call(). Member lookups climb from a
 * type to its base, so a derived entry hides a base entry of the same name. Bad input is reported
 * by throwing FieldError.
 */
#include "engine/core/registry.hpp"

#include "engine/base/log.hpp"

namespace engine {
namespace {
float num(const Json& j, const char* what) {
    if (!j.is_number()) throw FieldError(std::string("expected a number for ") + what + ", got " + j.dump());
    return j.get<float>();
}
}  // namespace

void FieldTraits<Vec2>::fromJson(const Json& j, Vec2& out, ReferenceResolver*) {
    // The object form must have exactly two keys, so {x, y, z} is refused instead of quietly
    // losing z.
    if (j.is_array() && j.size() == 2) {
        out = {num(j[0], "x"), num(j[1], "y")};
    } else if (j.is_object() && j.contains("x") && j.contains("y") && j.size() == 2) {
        out = {num(j["x"], "x"), num(j["y"], "y")};
    } else {
        throw FieldError("expected a vector [x, y], got " + j.dump());
    }
}

void FieldTraits<Vec3>::fromJson(const Json& j, Vec3& out, ReferenceResolver*) {
    if (j.is_array() && (j.size() == 2 || j.size() == 3)) {
        // A missing z reads as 0, so [3, 4] becomes (3, 4, 0). The numbers are all converted
        // before the assignment, so a bad one throws with out untouched.
        out = {num(j[0], "x"), num(j[1], "y"), j.size() == 3 ? num(j[2], "z") : 0.f};
    } else if (j.is_object() && j.contains("x") && j.contains("y")) {
        out = {num(j["x"], "x"), num(j["y"], "y"), j.contains("z") ? num(j["z"], "z") : 0.f};
    } else {
        throw FieldError("expected a vector [x, y, z], got " + j.dump());
    }
}

void FieldTraits<Color>::fromJson(const Json& j, Color& out, ReferenceResolver*) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // The '#' is optional and stripped only for this check: "#FF8000" leaves six digits and
        // passes, "#F80" leaves three and throws. fromHex still receives the text as written.
        const std::string hex = s.rfind('#', 0) == 0 ? s.substr(1) : s;
        const bool ok = (hex.size() == 6 || hex.size() == 8) &&
                        hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!ok) throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + j.dump());
        out = Color::fromHex(s.c_str());
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        out = {num(j[0], "r"), num(j[1], "g"), num(j[2], "b"), j.size() == 4 ? num(j[3], "a") : 1.f};
    } else {
        throw FieldError("expected a colour \"#RRGGBB\" or [r, g, b, a], got " + j.dump());
    }
}

void FieldTraits<Rect>::fromJson(const Json& j, Rect& out, ReferenceResolver*) {
    if (!j.is_array() || j.size() != 4) throw FieldError("expected a rectangle [x, y, w, h], got " + j.dump());
    out = {num(j[0], "x"), num(j[1], "y"), num(j[2], "width"), num(j[3], "height")};
}

std::string referenceText(const Object* target) {
    if (!target) return {};
    // Gives "@/Menu/Play" for an object and "@/Menu/Play#Button" for a component whose registered
    // name is Button. A component must be attached, since gameObject() dereferences its owner.
    if (auto* g = dynamic_cast<const GameObject*>(target)) return "@" + g->path();
    if (auto* c = dynamic_cast<const Component*>(target)) {
        const TypeInfo* t = TypeRegistry::global().of(*c);
        return "@" + c->gameObject().path() + "#" + (t ? t->name : std::string("?"));
    }
    return {};
}

Json FieldTraits<ActionList>::toJson(const ActionList& a) {
    Json out = Json::array();
    for (const auto& e : a.entries) {
        // object() is null once the target is destroyed; the entry is still written, with a null
        // target beside its call and args.
        Object* o = e.target.object();
        out.push_back({{"target", o ? Json(referenceText(o)) : Json(nullptr)}, {"call", e.call}, {"args", e.args}});
    }
    return out;
}

void FieldTraits<ActionList>::fromJson(const Json& j, ActionList& out, ReferenceResolver* r) {
    if (!j.is_array()) throw FieldError("expected a list of {\"target\", \"call\", \"args\"}, got " + j.dump());
    // Entries are collected aside and moved into out at the very end, so an error in a later entry
    // leaves the previous list whole.
    std::vector<ActionList::Entry> entries;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        const std::string at = "[" + std::to_string(i) + "]";
        if (!e.is_object() || !e.contains("target") || !e.contains("call") || !e["call"].is_string())
            throw FieldError(at + ": expected {\"target\": \"@path#Type\", \"call\": \"Name\", \"args\": [...]}");
        // Refusing unknown keys makes a slip such as "arg" for "args" an error instead of a
        // silently dropped argument list.
        for (const auto& [k, v] : e.items())
            if (k != "target" && k != "call" && k != "args") throw FieldError(at + ": unknown key \"" + k + "\"");
        ActionList::Entry entry;
        entry.call = e["call"].get<std::string>();
        const Json& target = e["target"];
        if (!target.is_string() || target.get<std::string>().rfind('@', 0) != 0)
            throw FieldError(at + ".target: expected a reference \"@path\", got " + target.dump());
        if (!r) throw FieldError("references cannot be resolved here");
        const std::string text = target.get<std::string>();
        const auto hash = text.find('#');
        std::string error;
        // The resolver gets the full text plus the part after '#': for "@/Menu/Play#Button" that
        // is "Button", and without a '#' it is empty.
        Object* o = r->resolve(text, hash == std::string::npos ? "" : text.substr(hash + 1), error);
        if (!o) throw FieldError(at + ".target: " + (error.empty() ? text + " names nothing" : error));
        entry.target = Ref<Object>(o);
        if (auto* c = dynamic_cast<Component*>(o)) {
            const TypeInfo* t = TypeRegistry::global().of(*c);
            // Checking the name here makes a misspelt operation fail while the data is read, not
            // when the action first fires. The argument values are not checked against the
            // operation at this point.
            const OperationInfo* op = t ? t->findOperation(entry.call) : nullptr;
            if (!op) throw FieldError(at + ".call: " + (t ? t->name : std::string("?")) + " has no operation \"" + entry.call + "\"");
        } else if (entry.call != "SetActive") {
            throw FieldError(at + ".call: an object has only \"SetActive\"; name a component with #Type");
        }
        if (e.contains("args")) {
            if (!e["args"].is_array()) throw FieldError(at + ".args: expected a list");
            for (const auto& a : e["args"]) entry.args.push_back(a);
        }
        entries.push_back(std::move(entry));
    }
    out.entries = std::move(entries);
}

void ActionList::invoke() const {
    // An action may change this very list, so the loop runs over a copy.
    auto snapshot = entries;
    for (const auto& e : snapshot) {
        Object* o = e.target.object();
        if (!o) continue;  // its target is gone: nothing to do
        // The try sits inside the loop so that one failing action is logged and the later ones
        // still run. Only FieldError is caught; other exceptions leave invoke().
        try {
            if (auto* c = dynamic_cast<Component*>(o)) {
                TypeRegistry::global().call(*c, e.call, e.args);
            } else if (auto* g = dynamic_cast<GameObject*>(o)) {
                // A missing or non-boolean argument makes the entry do nothing, without a log
                // line.
                if (e.call == "SetActive" && !e.args.empty() && e.args[0].is_boolean()) g->setActive(e.args[0].get<bool>());
            }
        } catch (const FieldError& err) {
            log::error("Action ", e.call, " failed: ", err.what());
        }
    }
    // Listeners run after the stored entries, even when some of those were skipped or failed.
    listeners.invoke();
}

// ------------------------------------------------------------------ registry

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    // The result points into a TypeInfo's own vector, so it goes stale when that type is
    // registered again and its fields are cleared.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}
const OperationInfo* TypeInfo::findOperation(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& o : t->operations)
            if (o.name == n) return &o;
    return nullptr;
}
const StaticFieldInfo* TypeInfo::findStatic(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& s : t->statics)
            if (s.name == n) return &s;
    return nullptr;
}
std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const TypeInfo*> chain;
    // Inserting at the front puts the root type first: for C derived from B derived from A, the
    // fields come out as A, B, C. A name declared at two levels appears twice, unlike in
    // findField().
    for (const TypeInfo* t = this; t; t = t->base) chain.insert(chain.begin(), t);
    std::vector<const FieldInfo*> out;
    for (const TypeInfo* t : chain)
        for (const auto& f : t->fields) out.push_back(&f);
    return out;
}

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry r;
    return r;
}

TypeInfo& TypeRegistry::entry(std::string name, std::type_index type) {
    auto it = byType_.find(type);
    // The existing TypeInfo is emptied in place, so pointers to it, such as the base of a derived
    // type, stay valid. Pointers to its old fields, operations and statics do not.
    if (it != byType_.end()) {
        // Registering again replaces the description (tests and re-runs register twice).
        TypeInfo& t = *it->second;
        t.name = std::move(name);
        t.fields.clear();
        t.operations.clear();
        t.statics.clear();
        t.base = nullptr;
        return t;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = type;
    // Each TypeInfo has its own heap allocation, so this pointer survives the growth of types_,
    // which owns it; byType_ is only an index.
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byType_[type] = raw;
    return *raw;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    // Names are not forced to be unique; if two types share one, the type registered first is
    // found.
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::of(const Component& c) const {
    // typeid gives the dynamic type and the match is exact: an unregistered subclass of a
    // registered type yields null, not its base's description.
    if (const TypeInfo* t = find(std::type_index(typeid(c)))) return t;
    return nullptr;
}

std::shared_ptr<Component> TypeRegistry::cloneComponent(const Component& c) const {
    const TypeInfo* t = of(c);
    // Callers must handle null, which stands both for an unregistered type and for one without a
    // clone function.
    if (!t || !t->clone) return nullptr;
    return t->clone(c);
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

Json TypeRegistry::call(Component& c, std::string_view operation, const std::vector<Json>& args,
                        ReferenceResolver* resolver) const {
    const TypeInfo* t = of(c);
    // Both failures here throw FieldError, which ActionList::invoke() turns into a log line; a
    // direct caller has to catch it.
    if (!t) throw FieldError("the component's type is not registered");
    const OperationInfo* op = t->findOperation(operation);
    if (!op) throw FieldError(t->name + " has no operation \"" + std::string(operation) + "\"");
    return op->call(c, args, resolver);
}

}  // namespace engine
