/*
 * Supplies scene-loading tests with types whose members can be filled from JSON. Each type has a
 * static description that ties a key to a member or to a getter and setter pair; it is built on
 * first use and then shared. A world learns these descriptions through registerTestTypes, which
 * has to run before a scene that names the types is loaded, or the loader reports an unknown type.
 * Plain members are bound directly, while Limited's radius passes through its setter so that its
 * derived area follows.
 */
#pragma once
// Component and asset types for scene-file tests: one field of every kind, a setter field with
// ranges, and a sound asset.

#include "engine/core/Reflection.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "tests/engine/core/Spy.hpp"

#include <memory>
#include <string>
#include <vector>

namespace hm::test {

class Sound : public core::Asset {
    HM_ASSET(Sound)
public:
    float length = 0.0f;
};
// Marked inline because the definition sits in a header that several source files may include.
inline const reflect::TypeInfo& Sound::staticType() {
    static const auto info = reflect::TypeBuilder<Sound>("Sound").field("length", &Sound::length).build();
    return info;
}

// One entry of an event list: which component to call, the operation's name and its argument. It
// is neither a component nor an asset, so it is not registered with the world and is described
// only for use as a nested value in a field such as onClick.
struct Binding {
    core::Ref<core::Component> target;
    std::string method;
    reflect::Value arg;
    static const reflect::TypeInfo& staticType() {
        static const auto info = reflect::TypeBuilder<Binding>("Binding")
                                     .field("target", &Binding::target)
                                     .field("method", &Binding::method)
                                     .field("arg", &Binding::arg)
                                     .build();
        return info;
    }
};

class Everything : public core::Behaviour {
    HM_COMPONENT(Everything)
public:
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    glm::vec3 offset{0.0f};
    glm::vec4 color{0.0f};
    // Ref members are filled from "@id" text. For the typed Ref below, "@a" alone also works if
    // object "a" carries a Spy; otherwise loading fails.
    core::Ref<core::SceneObject> target;
    core::Ref<Spy> spy;
    // Shared pointers are filled from "kind:name" text and refer to assets declared in the same
    // scene file.
    std::shared_ptr<Sound> sound;
    std::vector<std::shared_ptr<Sound>> sounds;
    std::vector<core::Ref<core::SceneObject>> group;
    std::shared_ptr<core::Template> spawnable;
    std::vector<Binding> onClick;
};

// Settings behind a setter that keeps a derived value in step, with ranges as data.
class Limited : public core::Behaviour {
    HM_COMPONENT(Limited)
public:
    float radius() const { return radius_; }
    // A refused value leaves radius_, area and sets as they were, so the three always agree. An
    // accepted 2 gives an area of 3 * 2 * 2 = 12 and raises sets by one.
    void setRadius(float r) {
        if (!acceptsValue("radius", r)) return;
        radius_ = r;
        area = 3.0f * r * r;
        ++sets;
    }
    int level = 1;
    glm::vec3 size{1.0f};
    // Matches the starting radius of 1, as 3 * 1 * 1 = 3, so the pair agrees before the setter has
    // ever run.
    float area = 3.0f;
    int sets = 0;

private:
    float radius_ = 1.0f;
};
// Each range applies to the field named just before it, so the order of these calls matters. For
// size the limits hold for each element. The unit is text shown in messages, as in "[0, 10] m".
inline const reflect::TypeInfo& Limited::staticType() {
    static const auto info = reflect::TypeBuilder<Limited>("Limited")
                                 .field("radius", &Limited::radius, &Limited::setRadius)
                                 .range(0.0, 10.0, "m")
                                 .field("level", &Limited::level)
                                 .range(1, 10)
                                 .field("size", &Limited::size)
                                 .range(0.001, 100.0, "m")
                                 .build();
    return info;
}

// The strings are the keys a scene file must use. A member left out here cannot be set from a
// scene: its key would be rejected as an unknown field.
inline const reflect::TypeInfo& Everything::staticType() {
    static const auto info = reflect::TypeBuilder<Everything>("Everything")
                                 .field("flag", &Everything::flag)
                                 .field("count", &Everything::count)
                                 .field("speed", &Everything::speed)
                                 .field("label", &Everything::label)
                                 .field("offset", &Everything::offset)
                                 .field("color", &Everything::color)
                                 .field("target", &Everything::target)
                                 .field("spy", &Everything::spy)
                                 .field("sound", &Everything::sound)
                                 .field("sounds", &Everything::sounds)
                                 .field("group", &Everything::group)
                                 .field("spawnable", &Everything::spawnable)
                                 .field("onClick", &Everything::onClick)
                                 .build();
    return info;
}

// "audio" becomes the prefix of asset keys, which makes "audio:Step0" a Sound. A key with an
// unregistered prefix is an error.
inline void registerTestTypes(core::World& w) {
    w.types().add<Spy>();
    w.types().add<Everything>();
    w.types().add<Limited>();
    w.types().addAsset<Sound>("audio");
}

} // namespace hm::test
