/*
 * Maps component types to descriptors that read and write their members as JSON and call their
 * methods by name. TypeRegistry::add obtains a TypeInfo, and the TypeBuilder it returns fills that
 * with type-erased closures. A closure casts the Component back to T and hands the value to the
 * FieldTraits chosen at compile time. Traits for lists and structs recurse into those of their
 * elements and put the index or member name in front of an inner FieldError. References go through
 * the ReferenceResolver passed down with the value. A base type has to be registered before the
 * type that names it in base().
 */
#pragma once
// The component registry: every component type registers once, with its fields and operations.
// One descriptor per field drives loading, defaults, queries and validation; copies of objects
// use the registered copy function.
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace engine {

using Json = nlohmann::json;

/// A value of the wrong kind, or a reference that names nothing. The loader adds file and path.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Turns "@path" / "@path#Type" into an object while scene data is loaded or a call is parsed.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    /// The object named, or nullptr with `error` set. `type` is the component type asked for by
    /// the field ("" for a game object).
    virtual Object* resolve(std::string_view ref, std::string_view type, std::string& error) = 0;
};

/// Names of enum members for loading and for keys built from member names.
template <typename E>
struct EnumNames {
    // Without names an enum is not a supported field type, because FieldTraits copies this flag
    // into its own supported.
    static constexpr bool defined = false;
};

// Expands to an explicit specialisation, so use it at global scope and before anything
// instantiates EnumNames<E>; the caller adds the closing semicolon. The arguments are {"name",
// value} pairs, and the table is built on the first call of values().
#define ENGINE_ENUM_NAMES(E, ...)                                                          \
    template <>                                                                            \
    struct engine::EnumNames<E> {                                                          \
        static constexpr bool defined = true;                                              \
        static const std::vector<std::pair<std::string, E>>& values() {                    \
            static const std::vector<std::pair<std::string, E>> v{__VA_ARGS__};            \
            return v;                                                                      \
        }                                                                                  \
    }

/// The member name of an enum value ("" when it has none).
template <typename E>
std::string enumName(E value) {
    static_assert(EnumNames<E>::defined, "register the enum's names with ENGINE_ENUM_NAMES");
    // Scans in table order, so when two names share one value the first listed is the one written
    // out.
    for (const auto& [n, v] : EnumNames<E>::values())
        if (v == value) return n;
    return {};
}
// Matches the exact, case-sensitive name. On false, out is left untouched, which lets the caller
// go on to raise its own error.
template <typename E>
bool enumFromName(std::string_view name, E& out) {
    for (const auto& [n, v] : EnumNames<E>::values())
        if (n == name) {
            out = v;
            return true;
        }
    return false;
}

/// Events wired in scene data: entries {target, call, args} plus listeners added at run time.
class ActionList {
public:
    // One call wired in data. The operation is known only by name here, so its arguments stay as
    // JSON instead of typed values.
    struct Entry {
        Ref<Object> target;
        std::string call;
        std::vector<Json> args;
    };
    std::vector<Entry> entries;
    EventList<> listeners;

    /// Runs every entry in order, then the run-time listeners.
    void invoke() const;
    void addListener(Callback<> cb) { listeners.add(std::move(cb)); }
    void removeListener(const Callback<>& cb) { listeners.remove(cb); }
    void removeAllListeners() { listeners.clear(); }
    // Counts only the entries from data; listeners added at run time are not included.
    [[nodiscard]] std::size_t persistentCount() const { return entries.size(); }
};

/// Reference text for a target: "@/Root/Child#Type" (or "@/Root/Child" for an object).
std::string referenceText(const Object* target);

// ------------------------------------------------------------------ value conversion

template <typename T, typename Enable = void>
struct FieldTraits {
    // The fallback for types with no specialisation. The static_asserts in the builders read this
    // flag, so an unsupported member fails to compile with a clear message.
    static constexpr bool supported = false;
};

// CHECK is an expression over the parameter j and runs before j.get, so a mismatch becomes a
// FieldError and not an exception of the JSON library. KIND must be a string literal, since it is
// joined to the message by literal concatenation.
#define ENGINE_SIMPLE_TRAIT(T, KIND, CHECK)                                         \
    template <>                                                                     \
    struct FieldTraits<T> {                                                         \
        static constexpr bool supported = true;                                     \
        static std::string kind() { return KIND; }                                  \
        static Json toJson(const T& v) { return v; }                                \
        static void fromJson(const Json& j, T& out, ReferenceResolver*) {           \
            if (!(CHECK)) throw FieldError("expected " KIND ", got " + j.dump());   \
            out = j.get<T>();                                                       \
        }                                                                           \
    };
// The checks are deliberately uneven: is_number lets the integer 3 load into a float, while
// is_number_integer refuses 3.0 for an int. A bool takes only true or false, not 0 or 1.
ENGINE_SIMPLE_TRAIT(float, "float", j.is_number())
ENGINE_SIMPLE_TRAIT(double, "float", j.is_number())
ENGINE_SIMPLE_TRAIT(int, "int", j.is_number_integer())
ENGINE_SIMPLE_TRAIT(long long, "int", j.is_number_integer())
ENGINE_SIMPLE_TRAIT(bool, "bool", j.is_boolean())
ENGINE_SIMPLE_TRAIT(std::string, "string", j.is_string())
#undef ENGINE_SIMPLE_TRAIT

template <>
struct FieldTraits<Vec2> {
    // Vectors, colours and rectangles are written as flat arrays whose order is part of the data
    // format, so Vec2 (1, 2) becomes [1, 2]. Reordering the elements would change the meaning of
    // saved data.
    static constexpr bool supported = true;
    static std::string kind() { return "vec2"; }
    static Json toJson(const Vec2& v) { return Json::array({v.x, v.y}); }
    static void fromJson(const Json& j, Vec2& out, ReferenceResolver*);
};
template <>
struct FieldTraits<Vec3> {
    static constexpr bool supported = true;
    static std::string kind() { return "vec3"; }
    static Json toJson(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
    static void fromJson(const Json& j, Vec3& out, ReferenceResolver*);
};
template <>
struct FieldTraits<Color> {
    static constexpr bool supported = true;
    static std::string kind() { return "color"; }
    static Json toJson(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
    static void fromJson(const Json& j, Color& out, ReferenceResolver*);
};
// Written as position followed by size, not as two corners: x 10, y 20, width 30, height 40 gives
// [10, 20, 30, 40].
template <>
struct FieldTraits<Rect> {
    static constexpr bool supported = true;
    static std::string kind() { return "rect"; }
    static Json toJson(const Rect& r) { return Json::array({r.x, r.y, r.width, r.height}); }
    static void fromJson(const Json& j, Rect& out, ReferenceResolver*);
};

// Handles enums by name when names are registered and by integer otherwise. The integer form
// cannot be reached through field(), whose static_assert needs supported, but op() has no such
// assert, so unnamed enums still work as arguments and results.
template <typename E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr bool supported = EnumNames<E>::defined;
    static std::string kind() { return "enum"; }
    static Json toJson(const E& v) {
        if constexpr (EnumNames<E>::defined) return enumName(v);
        return static_cast<int>(v);
    }
    static void fromJson(const Json& j, E& out, ReferenceResolver*) {
        if constexpr (EnumNames<E>::defined) {
            // A string that matches no name and a value that is not a string both fall through to
            // the error, which lists the accepted names.
            if (j.is_string() && enumFromName(j.get<std::string>(), out)) return;
            std::string names;
            // The separator goes in front of every name but the first, giving text such as "A, B,
            // C".
            for (const auto& [n, v] : EnumNames<E>::values()) names += (names.empty() ? "" : ", ") + n;
            throw FieldError("expected one of " + names + ", got " + j.dump());
        } else {
            if (!j.is_number_integer()) throw FieldError("expected an enum value, got " + j.dump());
            out = static_cast<E>(j.get<int>());
        }
    }
};

/// The type name a Ref field asks for ("" = a game object, "*" = any component).
template <typename T>
std::string refTypeName();

// Stores a reference as "@path" text, or as null when it points at nothing. Loading needs a
// resolver, except for null, which clears the reference without one.
template <typename T>
struct FieldTraits<Ref<T>> {
    static constexpr bool supported = true;
    static std::string kind() { return "ref"; }
    static Json toJson(const Ref<T>& r) {
        Object* o = r.object();
        return o ? Json(referenceText(o)) : Json(nullptr);
    }
    static void fromJson(const Json& j, Ref<T>& out, ReferenceResolver* resolver) {
        if (j.is_null()) {
            out = Ref<T>();
            return;
        }
        // The test for a string comes first because get<std::string> throws the JSON library's own
        // type error on other kinds, which the FieldError handlers around this would not catch.
        if (!j.is_string() || j.get<std::string>().empty() || j.get<std::string>()[0] != '@')
            throw FieldError("expected a reference \"@path\", got " + j.dump());
        if (!resolver) throw FieldError("references cannot be resolved here");
        std::string error;
        // The wanted type name goes along with the path, so the resolver can choose between a game
        // object and one of its components. The result is still cast below, because resolve
        // returns a plain Object.
        Object* o = resolver->resolve(j.get<std::string>(), refTypeName<T>(), error);
        if (!o) throw FieldError(error.empty() ? "reference " + j.dump() + " names nothing" : error);
        T* t = castTarget(o);
        if (!t) throw FieldError("reference " + j.dump() + " is not of the type the field needs");
        out = Ref<T>(t);
    }
    // Tries the object itself first, which covers a Ref to a game object and a path that already
    // named the component. Returns nullptr when neither this nor the component lookup fits.
    static T* castTarget(Object* o) {
        if (T* t = dynamic_cast<T*>(o)) return t;
        // "@path" without a type on a component field: the object's first such component.
        if (auto* g = dynamic_cast<GameObject*>(o)) {
            // The abstract case lets a Ref to an interface find a component that implements it,
            // even though the interface does not derive from Component. For other types the lookup
            // is not compiled at all.
            if constexpr (std::is_base_of_v<Component, T> || std::is_abstract_v<T>) return g->getComponent<T>();
        }
        return nullptr;
    }
};

// Lists nest to any depth, since both the kind and the conversion recurse: a vector of vectors of
// float has the kind "list<list<float>>".
template <typename V>
struct FieldTraits<std::vector<V>> {
    static constexpr bool supported = FieldTraits<V>::supported;
    static std::string kind() { return "list<" + FieldTraits<V>::kind() + ">"; }
    static Json toJson(const std::vector<V>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldTraits<V>::toJson(e));
        return a;
    }
    static void fromJson(const Json& j, std::vector<V>& out, ReferenceResolver* r) {
        if (!j.is_array()) throw FieldError("expected a list, got " + j.dump());
        // Builds a fresh list so that a bad element leaves out unchanged. Elements start
        // value-initialised, not from the old list, so a struct row that omits a member gets that
        // member's default and not the value the row had before.
        std::vector<V> tmp(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            // Prefixes the index on the way out. A bad number inside a row reads like [2]: volume:
            // expected float, got "x", where the struct trait added the member name and this one
            // the index.
            try {
                FieldTraits<V>::fromJson(j[i], tmp[i], r);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        out = std::move(tmp);
    }
};

// A fixed-size array reports the same list kind as a vector, so the kind text alone does not tell
// that a size limit applies.
template <typename V, std::size_t N>
struct FieldTraits<std::array<V, N>> {
    static constexpr bool supported = FieldTraits<V>::supported;
    static std::string kind() { return "list<" + FieldTraits<V>::kind() + ">"; }
    static Json toJson(const std::array<V, N>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldTraits<V>::toJson(e));
        return a;
    }
    // A shorter list is accepted and fills only the front: with N = 4, a list of two sets elements
    // 0 and 1 and leaves 2 and 3 as they were. Five elements are refused before anything is
    // written.
    static void fromJson(const Json& j, std::array<V, N>& out, ReferenceResolver* r) {
        if (!j.is_array() || j.size() > N)
            throw FieldError("expected a list of at most " + std::to_string(N) + ", got " + j.dump());
        for (std::size_t i = 0; i < j.size(); ++i) FieldTraits<V>::fromJson(j[i], out[i], r);
    }
};

/// A plain struct described by its members, loaded from and shown as a JSON object (rows of a
/// table such as a sound manager's entries). Specialise it with `defined = true` and
/// `static void describe(StructDescriptor<S>& d) { d.field("tag", &S::tag)...; }`.
template <typename S>
struct StructFields {
    // A specialisation sets this to true to turn on the struct form of FieldTraits.
    static constexpr bool defined = false;
};

// Collects one getter and setter pair per member, with the member pointer captured in both. Once
// built, it works on whichever S instance is passed in and holds no instance itself.
template <typename S>
class StructDescriptor {
public:
    struct Member {
        std::string name;
        std::function<Json(const S&)> get;
        std::function<void(S&, const Json&, ReferenceResolver*)> set;
    };
    /// Describes one member under `name`.
    template <typename V>
    StructDescriptor& field(std::string name, V S::*member) {
        static_assert(FieldTraits<V>::supported, "this member type cannot be described");
        members_.push_back({std::move(name), [member](const S& s) { return FieldTraits<V>::toJson(s.*member); },
                            [member](S& s, const Json& j, ReferenceResolver* r) {
                                FieldTraits<V>::fromJson(j, s.*member, r);
                            }});
        return *this;
    }
    [[nodiscard]] const std::vector<Member>& members() const { return members_; }
    /// The member of that name, or nullptr.
    [[nodiscard]] const Member* find(std::string_view name) const {
        // A linear search in which the first match wins, so a second member described under the
        // same name can never be set from data.
        for (const Member& m : members_)
            if (m.name == name) return &m;
        return nullptr;
    }

private:
    std::vector<Member> members_;
};

/// The description of S, built once.
template <typename S>
const StructDescriptor<S>& structDescriptor() {
    // A function-local static, so describe runs once per S on first use, and the language makes
    // that initialisation thread-safe. The reference returned stays valid until the program ends.
    static const StructDescriptor<S> d = [] {
        StructDescriptor<S> out;
        StructFields<S>::describe(out);
        return out;
    }();
    return d;
}

// Chosen when StructFields<S> is specialised, which has to happen before this trait is first used
// for S.
template <typename S>
struct FieldTraits<S, std::enable_if_t<StructFields<S>::defined>> {
    static constexpr bool supported = true;
    static std::string kind() { return "struct"; }
    static Json toJson(const S& v) {
        Json o = Json::object();
        // The default JSON object keeps its keys sorted, so members come out in alphabetical order
        // and not in the order they were described.
        for (const auto& m : structDescriptor<S>().members()) o[m.name] = m.get(v);
        return o;
    }
    /// Members left out keep their values; an unknown member is an error (usually a typo).
    static void fromJson(const Json& j, S& out, ReferenceResolver* r) {
        if (!j.is_object()) throw FieldError("expected an object, got " + j.dump());
        // Works on a copy for two reasons: omitted members keep their current values, and an error
        // part way through the object leaves out unchanged.
        S tmp = out;
        for (const auto& [key, value] : j.items()) {
            const auto* m = structDescriptor<S>().find(key);
            if (!m) throw FieldError("unknown member \"" + key + "\"");
            try {
                m->set(tmp, value, r);
            } catch (const FieldError& e) {
                throw FieldError(key + ": " + e.what());
            }
        }
        out = std::move(tmp);
    }
};

// Only declared here, with the bodies kept out of line. Having the trait lets a component register
// an ActionList member like any other field.
template <>
struct FieldTraits<ActionList> {
    static constexpr bool supported = true;
    static std::string kind() { return "actions"; }
    static Json toJson(const ActionList& a);
    static void fromJson(const Json& j, ActionList& out, ReferenceResolver* r);
};

// Passes the value through with no check, so whatever reads such a field must test the kind
// itself.
template <>
struct FieldTraits<Json> {
    static constexpr bool supported = true;
    static std::string kind() { return "json"; }
    static Json toJson(const Json& v) { return v; }
    static void fromJson(const Json& j, Json& out, ReferenceResolver*) { out = j; }
};

// ------------------------------------------------------------------ descriptors

struct FieldInfo {
    std::string name;
    std::string kind;
    // The closures cast with static_cast and check nothing, so the component passed in must really
    // be of the type that owns this field or derive from it. TypeInfo::isInstance can test that
    // first.
    std::function<Json(const Component&)> get;
    // Throws FieldError on a bad value. The resolver may be null as long as the value holds no
    // reference.
    std::function<void(Component&, const Json&, ReferenceResolver*)> set;
};

// A method callable by name. Arguments arrive as JSON and the result leaves as JSON, with null
// standing for a void return.
struct OperationInfo {
    std::string name;
    // The number of parameters: taken from the method's signature, or given by hand for a custom
    // operation.
    std::size_t arity = 0;
    std::function<Json(Component&, const std::vector<Json>&, ReferenceResolver*)> call;
};

// Like FieldInfo but bound to one variable shared by all instances, hence no component parameter.
struct StaticFieldInfo {
    std::string name;
    std::string kind;
    std::function<Json()> get;
    std::function<void(const Json&)> set;
};

// Everything known about one component type. The fields, operations and statics lists hold only
// what was registered on this type itself; inherited ones are reached through base.
struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    // Not owned. It points at another entry of the registry, or is null for a type without a
    // registered base.
    const TypeInfo* base = nullptr;
    // Empty for types that are abstract or have no default constructor, so test it before calling.
    std::function<std::shared_ptr<Component>()> create;
    // Empty for types that cannot be copied. It copies exactly the registered type, so a component
    // of a further derived class would lose what that class adds.
    std::function<std::shared_ptr<Component>(const Component&)> clone;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<StaticFieldInfo> statics;

    /// Looks in this type, then its registered bases.
    [[nodiscard]] const FieldInfo* findField(std::string_view n) const;
    [[nodiscard]] const OperationInfo* findOperation(std::string_view n) const;
    [[nodiscard]] const StaticFieldInfo* findStatic(std::string_view n) const;
    /// Every field, bases first.
    [[nodiscard]] std::vector<const FieldInfo*> allFields() const;
};

template <typename T>
class TypeBuilder;

class TypeRegistry {
public:
    // The one shared registry, which base() and refTypeName look types up in.
    static TypeRegistry& global();

    /// Registers (or registers again, replacing) the component type T under `name`.
    template <typename T>
    TypeBuilder<T> add(std::string name);

    [[nodiscard]] const TypeInfo* find(std::string_view name) const;
    [[nodiscard]] const TypeInfo* find(std::type_index type) const;
    /// The registered type of a live component (its most derived registered type).
    [[nodiscard]] const TypeInfo* of(const Component& c) const;
    /// A copy of the component in its current state, or nullptr when its type is not registered.
    [[nodiscard]] std::shared_ptr<Component> cloneComponent(const Component& c) const;
    [[nodiscard]] std::vector<const TypeInfo*> all() const;
    /// Calls a registered operation by name; throws FieldError on an unknown name or bad args.
    Json call(Component& c, std::string_view operation, const std::vector<Json>& args,
              ReferenceResolver* resolver = nullptr) const;

    // Used by add() to obtain the descriptor that the builder then fills.
    TypeInfo& entry(std::string name, std::type_index type);

private:
    // Owns the descriptors through pointers so that their addresses stay fixed while the vector
    // grows. Base pointers, byType_ and any live TypeBuilder depend on that.
    std::vector<std::unique_ptr<TypeInfo>> types_;
    // Non-owning index into types_, keyed by C++ type.
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// Defined down here because it needs TypeRegistry to be complete, while the Ref trait above needs
// only the declaration.
template <typename T>
std::string refTypeName() {
    if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
        return "";
    } else {
        // Looked up on every call, so the answer depends on what is registered at that moment: "*"
        // for an interface or a type not yet added, its name afterwards. With "*", castTarget does
        // the actual type check.
        const TypeInfo* t = TypeRegistry::global().find(std::type_index(typeid(T)));
        return t ? t->name : "*";
    }
}

namespace detail {
// Converts argument i to the parameter type with const and reference removed, so a method taking
// const std::string& receives a temporary that lives until the call returns. Messages count from
// 1: a failure at i = 0 names argument 1.
template <typename A>
std::decay_t<A> argFromJson(const std::vector<Json>& args, std::size_t i, ReferenceResolver* r) {
    using V = std::decay_t<A>;
    V v{};
    if (i >= args.size()) throw FieldError("missing argument " + std::to_string(i + 1));
    try {
        FieldTraits<V>::fromJson(args[i], v, r);
    } catch (const FieldError& e) {
        throw FieldError("argument " + std::to_string(i + 1) + ": " + e.what());
    }
    return v;
}
template <typename T, typename R, typename... A, std::size_t... I>
Json callWith(T& obj, R (T::*m)(A...), const std::vector<Json>& args, ReferenceResolver* r,
              std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        (obj.*m)(argFromJson<A>(args, I, r)...);
        return nullptr;
    } else {
        return FieldTraits<std::decay_t<R>>::toJson((obj.*m)(argFromJson<A>(args, I, r)...));
    }
}
// The same for const methods, which need their own overload because const is part of a member
// function pointer's type.
template <typename T, typename R, typename... A, std::size_t... I>
Json callWith(const T& obj, R (T::*m)(A...) const, const std::vector<Json>& args, ReferenceResolver* r,
              std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        (obj.*m)(argFromJson<A>(args, I, r)...);
        return nullptr;
    } else {
        return FieldTraits<std::decay_t<R>>::toJson((obj.*m)(argFromJson<A>(args, I, r)...));
    }
}
}  // namespace detail

// Fills one TypeInfo through chained calls. Each call appends, so fields and operations keep the
// order in which they were registered.
template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// Inherit the fields and operations of a registered base type.
    template <typename B>
    TypeBuilder& base() {
        // The lookup happens now and its result is stored as it is, so registering B later does
        // not repair the link.
        info_.base = TypeRegistry::global().find(std::type_index(typeid(B)));
        return *this;
    }

    // Binds a data member directly: loading writes straight into it and no code of the component
    // runs. Use property() when a setter has to see the value.
    template <typename V>
    TypeBuilder& field(std::string name, V T::*member) {
        static_assert(FieldTraits<V>::supported, "this field type cannot be registered");
        info_.fields.push_back({std::move(name), FieldTraits<V>::kind(),
                                [member](const Component& c) {
                                    return FieldTraits<V>::toJson(static_cast<const T&>(c).*member);
                                },
                                [member](Component& c, const Json& j, ReferenceResolver* r) {
                                    FieldTraits<V>::fromJson(j, static_cast<T&>(c).*member, r);
                                }});
        return *this;
    }

    /// A number field that data may set only within [lo, hi]: counts that size allocations.
    template <typename V>
        requires std::is_arithmetic_v<V>
    TypeBuilder& field(std::string name, V T::*member, V lo, V hi) {
        // Registers the plain field first for its name, kind and getter, then replaces only the
        // setter of the entry just appended.
        field(std::move(name), member);
        info_.fields.back().set = [member, lo, hi](Component& c, const Json& j, ReferenceResolver* r) {
            // Parsed into a local first, so a refused value never reaches the member. Both bounds
            // are allowed: with 1 to 64, the value 64 is stored and 65 throws.
            V v{};
            FieldTraits<V>::fromJson(j, v, r);
            if (v < lo || v > hi)
                throw FieldError("must be from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " + j.dump());
            static_cast<T&>(c).*member = v;
        };
        return *this;
    }

    /// A field reached through a getter and a setter (so the setter's checks guard loaded data).
    template <typename V>
    TypeBuilder& property(std::string name, std::function<V(const T&)> get, std::function<void(T&, V)> set) {
        info_.fields.push_back({std::move(name), FieldTraits<V>::kind(),
                                [get](const Component& c) { return FieldTraits<V>::toJson(get(static_cast<const T&>(c))); },
                                [set](Component& c, const Json& j, ReferenceResolver* r) {
                                    V v{};
                                    FieldTraits<V>::fromJson(j, v, r);
                                    // With an empty setter the property is read-only in effect:
                                    // the value is still parsed, and a wrong kind still throws,
                                    // but a good one is dropped.
                                    if (set) set(static_cast<T&>(c), std::move(v));
                                }});
        return *this;
    }

    // Keeps the raw pointer, so the variable must live as long as the registry, as a static member
    // does.
    template <typename V>
    TypeBuilder& staticField(std::string name, V* ptr) {
        static_assert(FieldTraits<V>::supported, "this field type cannot be registered");
        // Passes no resolver, so a static Ref can be cleared with null but a "@path" value throws.
        info_.statics.push_back({std::move(name), FieldTraits<V>::kind(), [ptr] { return FieldTraits<V>::toJson(*ptr); },
                                 [ptr](const Json& j) { FieldTraits<V>::fromJson(j, *ptr, nullptr); }});
        return *this;
    }

    // Deduces result and parameters from the method pointer. Parameter types must have FieldTraits
    // and be default constructible, because argFromJson creates each value before filling it.
    template <typename R, typename... A>
    TypeBuilder& op(std::string name, R (T::*m)(A...)) {
        info_.operations.push_back(
            {std::move(name), sizeof...(A),
             [m](Component& c, const std::vector<Json>& args, ReferenceResolver* r) -> Json {
                 return detail::callWith(static_cast<T&>(c), m, args, r, std::index_sequence_for<A...>{});
             }});
        return *this;
    }
    // Casts to const T& so that the const overload of callWith is chosen.
    template <typename R, typename... A>
    TypeBuilder& op(std::string name, R (T::*m)(A...) const) {
        info_.operations.push_back(
            {std::move(name), sizeof...(A),
             [m](Component& c, const std::vector<Json>& args, ReferenceResolver* r) -> Json {
                 return detail::callWith(static_cast<const T&>(c), m, args, r, std::index_sequence_for<A...>{});
             }});
        return *this;
    }
    /// An operation written by hand (for overloads or odd signatures).
    TypeBuilder& op(std::string name, std::size_t arity,
                    std::function<Json(T&, const std::vector<Json>&, ReferenceResolver*)> fn) {
        info_.operations.push_back({std::move(name), arity,
                                    [fn](Component& c, const std::vector<Json>& a, ReferenceResolver* r) {
                                        return fn(static_cast<T&>(c), a, r);
                                    }});
        return *this;
    }

private:
    // Refers to the registry's own entry, so each call takes effect at once and there is no final
    // step to commit.
    TypeInfo& info_;
};

template <typename T>
TypeBuilder<T> TypeRegistry::add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "only components are registered");
    TypeInfo& info = entry(std::move(name), std::type_index(typeid(T)));
    // Decided at compile time, since make_shared<T> would not even compile for an abstract type or
    // one without a default constructor. Such types can still be registered, to serve as bases.
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.create = [] { return std::make_shared<T>(); };
    }
    if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
        info.clone = [](const Component& c) -> std::shared_ptr<Component> {
            return std::make_shared<T>(static_cast<const T&>(c));
        };
    }
    // Uses dynamic_cast, so it is also true for components derived from T.
    info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    return TypeBuilder<T>(info);
}

}  // namespace engine
