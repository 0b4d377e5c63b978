// Type descriptions: the kind each C++ field type maps to, type-erased access to plain fields,
// lists, nested structs and setter fields, ranges and how they read, and operations by name.

#include "engine/reflect/Registry.hpp"
#include "engine/reflect/TypeInfo.hpp"

#include <gtest/gtest.h>

using namespace hm::reflect;

namespace {

// Has no kind of its own: a field of this type is described as Kind::Int.
enum class Mode { Walk, Run };

struct Inner {
    int n = 0;
    // Returns the same object on each call, built on the first one. A field of type Inner points
    // to this description, and the tests compare its address.
    static const TypeInfo& staticType() {
        static const auto info = TypeBuilder<Inner>("Inner").field("n", &Inner::n).build();
        return info;
    }
};

// Has at least one field for each kind the tests check, a value behind a getter and setter, and an
// operation for each kind of argument.
struct Sample {
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    glm::vec2 size2{0.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 color{0.0f};
    Mode mode = Mode::Walk;
    Value arg;
    std::vector<int> counts;
    std::vector<Inner> inners;
    Inner inner;

    float radius() const { return radius_; }
    // Keeps area in step with the radius: 2 gives 3 * 2 * 2 = 12. Writing radius_ directly would
    // leave area stale, so the description registers this pair instead of the member.
    void setRadius(float r) {
        radius_ = r;
        area = 3.0f * r * r;
    }
    float area = 0.0f;

    // Each operation adds a line here, so a test can check which ran, in what order and with what
    // argument.
    std::vector<std::string> calls;
    void stop() { calls.push_back("stop"); }
    void jump(int h) { calls.push_back("jump " + std::to_string(h)); }
    void say(const std::string& s) { calls.push_back("say " + s); }

private:
    float radius_ = 1.0f;
};

// The order of the chain carries meaning: range() and unit() apply to the field named just before
// them. Moving a field between another field and its range would hand the range to the wrong one.
const TypeInfo& sampleType() {
    static const auto info = TypeBuilder<Sample>("Sample")
                                 .field("flag", &Sample::flag)
                                 .field("count", &Sample::count)
                                 .range(0, 10)
                                 .field("speed", &Sample::speed)
                                 .range(0.0, 2.5, "m/s")
                                 .field("label", &Sample::label)
                                 .field("size2", &Sample::size2)
                                 .field("offset", &Sample::offset)
                                 .unit("m")
                                 .field("color", &Sample::color)
                                 .field("mode", &Sample::mode)
                                 .field("arg", &Sample::arg)
                                 .field("counts", &Sample::counts)
                                 .field("inners", &Sample::inners)
                                 .field("inner", &Sample::inner)
                                 .field("radius", &Sample::radius, &Sample::setRadius)
                                 .range(0.0, 10.0, "m")
                                 .operation("stop", &Sample::stop)
                                 .operation("jump", &Sample::jump)
                                 .operation("say", &Sample::say)
                                 .build();
    return info;
}

} // namespace

TEST(Reflect, EachFieldTypeHasItsKind) {
    const TypeInfo& t = sampleType();
    // The enum counts as Int. Both vectors are List whatever they hold; their element description
    // tells them apart.
    const std::pair<const char*, Kind> kinds[] = {
        {"flag", Kind::Bool},   {"count", Kind::Int},   {"speed", Kind::Float}, {"label", Kind::String},
        {"size2", Kind::Vec2},  {"offset", Kind::Vec3}, {"color", Kind::Vec4},  {"mode", Kind::Int},
        {"arg", Kind::Value},   {"counts", Kind::List}, {"inners", Kind::List}, {"inner", Kind::Struct},
        {"radius", Kind::Float}};
    for (const auto& [name, kind] : kinds) {
        const FieldInfo* f = t.findField(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->access.kind, kind) << name;
    }
    // An unknown name gives null, so callers can test for it.
    EXPECT_EQ(t.findField("nope"), nullptr);
    EXPECT_EQ(t.findField("counts")->access.element->kind, Kind::Int);
    EXPECT_EQ(t.findField("inners")->access.element->kind, Kind::Struct);
    // Compares addresses, so the field must refer to the one shared description and not to a copy.
    EXPECT_EQ(t.findField("inner")->access.structType, &Inner::staticType());
}

TEST(Reflect, FieldsAreReachedThroughTheirDescription) {
    const TypeInfo& t = sampleType();
    Sample s;
    // From here on the object is known only by its address. The kind of a field tells which type
    // the pointer has to be cast to.
    void* object = &s;
    *static_cast<int*>(t.findField("count")->address(object)) = 7;
    EXPECT_EQ(s.count, 7);

    const FieldAccess& counts = t.findField("counts")->access;
    void* list = t.findField("counts")->address(object);
    // New elements start at zero, so setting the last of three gives {0, 0, 5}.
    counts.resize(list, 3);
    *static_cast<int*>(counts.at(list, 2)) = 5;
    EXPECT_EQ(counts.size(list), 3u);
    EXPECT_EQ(s.counts, (std::vector<int>{0, 0, 5}));

    const FieldAccess& inners = t.findField("inners")->access;
    void* structs = t.findField("inners")->address(object);
    inners.resize(structs, 1);
    // Taken after the resize, because growing a vector may move its elements and leave older
    // pointers dangling.
    void* first = inners.at(structs, 0);
    *static_cast<int*>(inners.element->structType->findField("n")->address(first)) = 4;
    EXPECT_EQ(s.inners[0].n, 4);

    // A setter field has no address: values go in and out through the pair, so what the
    // setter keeps in step stays in step.
    const FieldInfo* radius = t.findField("radius");
    EXPECT_FALSE(radius->address);
    const float two = 2.0f;
    // Values are passed by address in both directions: set reads a float from the pointer and get
    // writes one to it. The area of 12 below shows that the call went through setRadius().
    radius->set(object, &two);
    EXPECT_EQ(s.radius(), 2.0f);
    EXPECT_EQ(s.area, 12.0f);
    float read = 0.0f;
    radius->get(object, &read);
    EXPECT_EQ(read, 2.0f);
}

TEST(Reflect, RangesHoldBothEndsAndReadAsAPersonWritesThem) {
    const TypeInfo& t = sampleType();
    const Range& speed = *t.findField("speed")->range;
    EXPECT_TRUE(speed.contains(0.0));
    EXPECT_TRUE(speed.contains(2.5));
    EXPECT_FALSE(speed.contains(-0.001));
    EXPECT_FALSE(speed.contains(2.5001));
    // The unit is kept on the field and not in the range, so it can stand alone.
    EXPECT_EQ(t.findField("offset")->unit, "m") << "a unit without a range";
    EXPECT_FALSE(t.findField("offset")->range);

    struct Case {
        std::optional<Range> range;
        const char* unit;
        const char* text;
    };
    // A third argument of true leaves the lower end out, shown by "(" in place of "[". An end
    // without limit reads "inf" and is closed by ")". Numbers are printed short, so 0.1 stays 0.1,
    // and an empty unit adds no trailing space. Without a range the text is empty, even when there
    // is a unit.
    const Case cases[] = {
        {Range{0, 10}, "m", "[0, 10] m"},
        {Range{0.001, 100}, "", "[0.001, 100]"},
        {Range{-3.5, 0.25}, "s", "[-3.5, 0.25] s"},
        {Range{1e-7, 1}, "", "[1e-07, 1]"},
        {Range{2700, 3500}, "", "[2700, 3500]"},
        {Range{0.1, 0.3}, "", "[0.1, 0.3]"},
        {Range{0, kNoLimit, true}, "kg", "(0, inf) kg"},
        {Range{0, kNoLimit}, "", "[0, inf)"},
        {std::nullopt, "m", ""},
    };
    for (const Case& c : cases) {
        // A bare field with just these two members set is enough for describeRange().
        FieldInfo f;
        f.range = c.range;
        f.unit = c.unit;
        EXPECT_EQ(f.describeRange(), c.text);
    }
}

TEST(Reflect, OperationsTakeTheirArgumentByKind) {
    const TypeInfo& t = sampleType();
    Sample s;
    EXPECT_EQ(t.findOperation("stop")->arg, ArgKind::None);
    EXPECT_EQ(t.findOperation("jump")->arg, ArgKind::Int);
    EXPECT_EQ(t.findOperation("say")->arg, ArgKind::String);
    EXPECT_EQ(t.findOperation("fly"), nullptr);
    // The operation takes no argument, so an empty value is passed.
    t.findOperation("stop")->invoke(&s, {});
    t.findOperation("jump")->invoke(&s, Value{3});
    t.findOperation("say")->invoke(&s, Value{std::string("hi")});
    // An argument of another kind (a button bound with the wrong one) gives the default.
    t.findOperation("jump")->invoke(&s, Value{std::string("high")});
    // The last entry comes from the text "high" given to jump: the operation still runs, with 0 as
    // its argument.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"stop", "jump 3", "say hi", "jump 0"}));
}

TEST(Reflect, ATypeInheritsItsBasesFieldsAndOperations) {
    struct Derived : Sample {
        int extra = 0;
    };
    const TypeInfo derived =
        TypeBuilder<Derived>("Derived").inherit(sampleType()).field("extra", &Derived::extra).build();
    // The inherited fields come first, followed by the type's own, which is why "extra" is the
    // last one.
    ASSERT_EQ(derived.fields.size(), sampleType().fields.size() + 1);
    EXPECT_EQ(derived.fields.back().name, "extra");
    EXPECT_NE(derived.findOperation("jump"), nullptr);
    // The registry hands back the address of the very description it was given, so that
    // description must outlive it. Declared earlier, derived is destroyed later.
    Registry registry;
    registry.addType(derived);
    EXPECT_EQ(registry.find("Derived"), &derived);
    // Registering a type doesn't register the type it inherits from.
    EXPECT_EQ(registry.find("Sample"), nullptr);
}
