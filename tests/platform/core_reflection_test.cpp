/*
 * Checks that a component's fields and operations can be reached by name through its class table,
 * with cb::Value carrying data in and out. Tabled holds members of many kinds, and its
 * registration block ties them to names. The fixture puts one Tabled into a loaded scene; the
 * tests go through its type() and then compare the plain C++ members. Field writes report a
 * refusal as text, with an empty string for success, while a call with a wrong argument throws.
 * The death test at the end needs the name Tabled to be taken already.
 */
#include "support/engine_fixture.hpp"

namespace {

enum class Mood { Calm, Angry };

}  // namespace

// The order must match the enumerators, since "Angry" has to become Mood::Angry. A specialization
// of a cb template cannot sit inside the unnamed namespace, so that is closed around it, and it
// must come before the registration that uses Mood.
template <> struct cb::EnumNames<Mood> {
    static std::vector<std::string> names() { return {"Calm", "Angry"}; }
};

namespace {

class Tabled : public cb::Component {
    CB_CLASS(Tabled)
    bool flag = false;
    int count = 0;
    float speed = 1.5f;
    double exact = 0.25;
    std::string label;
    glm::vec3 offset{0, 7.5f, 0};
    glm::vec2 aim{0.25f, -1.0f};
    cb::Handle<cb::SceneObject> target;
    Mood mood = Mood::Calm;
    std::vector<int> limits{1, 2, 3};
    // Has no entry in the table; the operations write their name and arguments here so that a test
    // can see which overload ran.
    std::string lastCall;

    void Say() { lastCall = "Say()"; }
    void Say(float pace, std::string text) { lastCall = fmt::format("Say({}, {})", pace, text); }
    void Add(int a, bool b) { lastCall = fmt::format("Add({}, {})", a, b); }
};

CB_REGISTER(Tabled, cb::Component) {
    t.field("flag", &Tabled::flag);
    t.field("count", &Tabled::count);
    t.field("speed", &Tabled::speed);
    t.field("exact", &Tabled::exact);
    t.field("label", &Tabled::label);
    t.field("offset", &Tabled::offset);
    t.field("aim", &Tabled::aim);
    t.field("target", &Tabled::target);
    t.field("mood", &Tabled::mood);
    t.field("limits", &Tabled::limits);
    // &Tabled::Say alone is ambiguous, so the cast picks the overload. Add has just one form and
    // needs no cast.
    t.op("Say", static_cast<void (Tabled::*)()>(&Tabled::Say));
    t.op("Say", static_cast<void (Tabled::*)(float, std::string)>(&Tabled::Say));
    t.op("Add", &Tabled::Add);
}

struct Reflection : cbtest::EngineFixture {
    Tabled* c = nullptr;
    Reflection() {
        start([this](cb::Scene& s) { c = &s.createObject("t").addComponent<Tabled>(); });
    }
};

TEST_F(Reflection, FieldsReadAndWriteByName) {
    const cb::TypeInfo& type = c->type();
    EXPECT_EQ(cb::TypeInfo::byName("Tabled"), &type);
    EXPECT_EQ(type.field("speed")->kind, cb::ValueKind::Float);
    EXPECT_EQ(type.field("exact")->kind, cb::ValueKind::Double);
    EXPECT_EQ(type.field("enabled")->kind, cb::ValueKind::Bool);  // from the base table
    // A whole number is converted for a float field, while text for the bool below is refused and
    // leaves flag as it was.
    EXPECT_EQ(type.field("speed")->set(*c, cb::Value::ofInt(3)), "");
    EXPECT_EQ(c->speed, 3.0f);
    EXPECT_EQ(type.field("mood")->set(*c, cb::Value::ofText("Angry")), "");
    EXPECT_EQ(c->mood, Mood::Angry);
    EXPECT_EQ(type.field("mood")->get(*c).s, "Angry");
    EXPECT_EQ(type.field("offset")->get(*c).v, glm::vec3(0, 7.5f, 0));
    EXPECT_NE(type.field("flag")->set(*c, cb::Value::ofText("yes")), "");
    EXPECT_FALSE(c->flag);
}

TEST_F(Reflection, TwoVectorsAreTheirOwnKind) {
    const cb::FieldInfo& aim = *c->type().field("aim");
    EXPECT_EQ(aim.kind, cb::ValueKind::Vec2);
    EXPECT_EQ(aim.get(*c).toString(), "(0.25,-1)");
    EXPECT_EQ(aim.set(*c, cb::Value::ofVec2({3.0f, 4.0f})), "");
    EXPECT_EQ(c->aim, glm::vec2(3.0f, 4.0f));
    // A vector of three is refused rather than cut down, and the field keeps its value.
    EXPECT_EQ(aim.set(*c, cb::Value::ofVec3({1.0f, 2.0f, 3.0f})), "expected 2-vector");
    EXPECT_EQ(c->aim, glm::vec2(3.0f, 4.0f));
    EXPECT_NE(c->type().field("offset")->set(*c, cb::Value::ofVec2({1.0f, 2.0f})), "");
}

TEST_F(Reflection, ListsAndHandles) {
    const cb::FieldInfo& limits = *c->type().field("limits");
    EXPECT_EQ(limits.size(*c), 3u);
    EXPECT_EQ(limits.setAt(*c, 1, cb::Value::ofInt(9)), "");
    EXPECT_EQ(c->limits[1], 9);
    // Index 5 is outside the three elements, so setAt() answers with an error text.
    EXPECT_NE(limits.setAt(*c, 5, cb::Value::ofInt(9)), "");
    const cb::FieldInfo& target = *c->type().field("target");
    EXPECT_EQ(target.set(*c, cb::Value::ofRef(c->object().id())), "");
    EXPECT_EQ(c->target.get(), &c->object());
    // A reference of the wrong kind is refused.
    EXPECT_NE(target.set(*c, cb::Value::ofRef(c->id())), "");
}

TEST_F(Reflection, OverloadsDifferByArgumentCount) {
    const cb::TypeInfo& type = c->type();
    EXPECT_EQ(type.operations("Say").size(), 2u);
    // The second argument of operation() is the argument count, which selects between overloads of
    // one name.
    type.operation("Say", 0)->invoke(*c, {});
    EXPECT_EQ(c->lastCall, "Say()");
    // The value must stay a float on its way in: widened to double, 0.1f would no longer print as
    // 0.1.
    const cb::Value args[] = {cb::Value::ofFloat(0.1f), cb::Value::ofText("go")};
    type.operation("Say", 2)->invoke(*c, args);
    EXPECT_EQ(c->lastCall, "Say(0.1, go)");
    const cb::Value bad[] = {cb::Value::ofText("x"), cb::Value::ofBool(true)};
    EXPECT_THROW(type.operation("Add", 2)->invoke(*c, bad), std::invalid_argument);
    // No Say takes one argument, and the look-up gives null instead of the nearest match.
    EXPECT_EQ(type.operation("Say", 1), nullptr);
}

}  // namespace

namespace {

// A second class under a taken name would borrow the first one's table.
TEST(ReflectionDeath, ASecondClassUnderATakenNameStopsTheProgram) {
    // The statement runs in a child process, so the abort does not end the test run.
    EXPECT_DEATH(cb::registerType(std::make_unique<cb::TypeInfo>("Tabled", nullptr)),
                 "class name registered twice: Tabled");
}

}  // namespace
