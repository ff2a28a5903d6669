// Every story component's trigger table in one table: the contact (matched by tag or by name), and
// all that must change. Whatever a row does not list must stay as it was.
#include <functional>
#include <set>
#include <sstream>

#include "story/end_point.hpp"
#include "story/ms8_prision.hpp"
#include "story/ms8_soldier1.hpp"
#include "story/ms8_soldier2.hpp"
#include "story/new_soldier.hpp"
#include "story/prison1.hpp"
#include "story/prison1_ms5.hpp"
#include "story/prison2_ms5.hpp"
#include "story/prison3_ms5.hpp"
#include "story/prison_controller.hpp"
#include "story/prison_end_point.hpp"
#include "story/prison_level4.hpp"
#include "story/soldier1_ms5.hpp"
#include "story/soldier2.hpp"
#include "story/soldier2_ms5.hpp"
#include "story/soldier_level4.hpp"
#include "story/soldier_level4_end.hpp"
#include "story/soldiers.hpp"
#include "story/success_point.hpp"
#include "story_fixture.hpp"

namespace storytest {

namespace {

using namespace cb::game;

// One contact and its expected outcome. Some components match the tag and others the name, and the
// comparison is exact, so many rows put the right word in the wrong place or change its case and
// expect no effect.
struct Row {
    // Must be a key of the table in rigByName, since the test builds the component from this text.
    const char* component;
    const char* tag;   // of the entering object
    const char* name;  // of the entering object
    // "+x" / "-x": x shown / hidden after (it starts the other way); "~x": x's animation controller
    // switched on; "success"; "timeCheck"; "log:T"; "paused" (own mover); "state:S" (own
    // animation); "rot0" / "otherRot0": own / the entering object's rotation is (0, 0, 0);
    // "offset:x,y,z": the prison camera's follower offset.
    const char* effects;
};

// An empty effects string is a full expectation: nothing watched may change. Effects can also be
// split between rows: prisonController resets its rotation on all three of its contacts, but logs,
// idles and pauses only for the tag "Prison1". Effects that come after a delay are not listed,
// such as the door that Soldiers opens a tenth of a second later.
const Row kRows[] = {
    {"Prison1", "prisontrigger1", "Contact", "+prisonSit -self"},
    {"Prison1", "Untagged", "prisontrigger1", ""},
    {"Prison1MS5", "Untagged", "PrisonSitPoint", "-self +dummy"},
    {"Prison1MS5", "Player", "PrisonStandPoint", "-self +dummy1 ~Door"},
    {"Prison1MS5", "PrisonSitPoint", "Contact", ""},
    {"Prison1MS5", "Untagged", "PrisonSitPoint1", ""},
    {"Prison2MS5", "Untagged", "PrisonSitPoint1", "-self +dummy"},
    {"Prison2MS5", "Untagged", "PrisonStandPoint1", "-self +dummy1 ~Door success"},
    {"Prison2MS5", "PrisonStandPoint1", "Contact", ""},
    {"Prison2MS5", "Untagged", "PrisonStandPoint", ""},
    {"Prison3MS5", "Untagged", "PrisonSitPoint2", "-self +dummy"},
    {"Prison3MS5", "Untagged", "PrisonStandPoint2", "-self +dummy1 ~Door"},
    {"Prison3MS5", "Untagged", "prisonsitpoint2", ""},
    {"PrisonEndPoint", "Untagged", "PrisonTrigger", "+prison -self success"},
    {"PrisonEndPoint", "Untagged", "SoldierTrigger1", "+prison -self"},
    {"PrisonEndPoint", "Untagged", "SoldierTrigger", "+prison -self ~jailDoor"},
    {"PrisonEndPoint", "PrisonTrigger", "Contact", ""},
    {"PrisonLevel4", "PrisonLevel4", "Contact", "-set1 +set2"},
    {"PrisonLevel4", "cameraSetting", "Contact", "offset:-10,5,2"},
    {"PrisonLevel4", "Untagged", "PrisonLevel4", ""},
    {"prisonController", "Prison1", "Contact", "rot0 log:wait state:Idle1 paused"},
    {"prisonController", "Untagged", "Prison1", "rot0"},
    {"prisonController", "prison1", "Contact", "rot0"},
    {"MS8_Prision", "cameraSetting", "Contact", "offset:1,1.5,2"},
    {"MS8_Prision", "MS8_Prison_1", "Contact",
     "+prison -set1 +plane -helicopter -prisonCamera +HeliCamera +planCanvas -dummies +gamePlayButtons timeCheck"},
    {"MS8_Prision", "Untagged", "MS8_Prison_1", ""},
    {"endPoint", "Prison1", "Contact", "-Cam1 +Cam2 otherRot0 log:hi"},
    {"endPoint", "soldier", "Contact", "-Cam1 +Cam2 otherRot0 log:hi"},
    {"endPoint", "soldier1", "Contact", "-Cam1 +Cam2 otherRot0 log:hi"},
    {"endPoint", "Soldier", "Contact", ""},
    {"successPoint", "Level3", "Contact", "log:success success"},
    {"successPoint", "Untagged", "Level3", ""},
    {"Soldier1MS5", "Untagged", "SoldierSitPoint", "-self +dummy ~Door ~Door1"},
    {"Soldier1MS5", "SoldierSitPoint", "Contact", ""},
    {"Soldier2MS5", "Untagged", "SoldierSitPoint1", "-self +dummy"},
    {"Soldier2MS5", "SoldierSitPoint1", "Contact", ""},
    {"SoldierLevel4", "changeCam", "Contact", "-cam1 +cam2"},
    {"SoldierLevel4", "Untagged", "changeCam", ""},
    {"SoldierLevel4_End", "soldier", "Contact", ""},
    {"Soldiers", "soldier", "Contact", "paused state:OpenDoor"},
    {"Soldiers", "soldier1", "Contact", ""},
    {"NewSoldier", "soldiertrigger1", "Contact", "+soldiersit -self"},
    {"NewSoldier", "Untagged", "soldiertrigger1", ""},
    {"soldier2", "soldier1", "Contact", "state:Idle paused"},
    {"soldier2", "soldier", "Contact", ""},
    {"MS8_Soldier1", "MS8_Soldier_1", "Contact", "+soldier -self"},
    {"MS8_Soldier1", "MS8_Soldier_2", "Contact", ""},
    {"MS8_Soldier2", "MS8_Soldier_2", "Contact", "+soldier -self"},
    {"MS8_Soldier2", "MS8_Soldier_1", "Contact", ""},
};

// Turns the text of a row into a rigged component and the set of objects to watch.
struct TriggerTables : StoryFixture {
    // The manager's shared objects a row may name.
    std::map<std::string, cb::SceneObject*> shared() {
        // The keys are the names used in effects. No row lists drvCanvas or jeep; they are watched
        // so that a contact which hides them is caught.
        return {{"plane", gm->plane.get()},         {"HeliCamera", gm->HeliCamera.get()},
                {"planCanvas", gm->planCanvas.get()}, {"gamePlayButtons", gm->gamePlayButtons.get()},
                {"drvCanvas", gm->drvCanvas.get()},   {"jeep", gm->jeep.get()}};
    }
    // The component type is a template argument of rig() and a row has only its name, so this
    // table links the two. The map is built once and shared by all fixtures, which is why each
    // entry takes the fixture as a parameter instead of capturing it. The result is left in self
    // and objects.
    void rigByName(const std::string& name) {
        static const std::map<std::string, std::function<void(TriggerTables&)>> adders = {
            {"Prison1", [](TriggerTables& f) { f.rig<Prison1>(); }},
            {"Prison1MS5", [](TriggerTables& f) { f.rig<Prison1MS5>(); }},
            {"Prison2MS5", [](TriggerTables& f) { f.rig<Prison2MS5>(); }},
            {"Prison3MS5", [](TriggerTables& f) { f.rig<Prison3MS5>(); }},
            {"PrisonEndPoint", [](TriggerTables& f) { f.rig<PrisonEndPoint>(); }},
            {"PrisonLevel4", [](TriggerTables& f) { f.rig<PrisonLevel4>(); }},
            {"prisonController", [](TriggerTables& f) { f.rig<prisonController>(); }},
            {"MS8_Prision", [](TriggerTables& f) { f.rig<MS8_Prision>(); }},
            {"endPoint", [](TriggerTables& f) { f.rig<endPoint>(); }},
            {"successPoint", [](TriggerTables& f) { f.rig<successPoint>(); }},
            {"Soldier1MS5", [](TriggerTables& f) { f.rig<Soldier1MS5>(); }},
            {"Soldier2MS5", [](TriggerTables& f) { f.rig<Soldier2MS5>(); }},
            {"SoldierLevel4", [](TriggerTables& f) { f.rig<SoldierLevel4>(); }},
            {"SoldierLevel4_End", [](TriggerTables& f) { f.rig<SoldierLevel4_End>(); }},
            {"Soldiers", [](TriggerTables& f) { f.rig<Soldiers>(); }},
            {"NewSoldier", [](TriggerTables& f) { f.rig<NewSoldier>(); }},
            {"soldier2", [](TriggerTables& f) { f.rig<soldier2>(); }},
            {"MS8_Soldier1", [](TriggerTables& f) { f.rig<MS8_Soldier1>(); }},
            {"MS8_Soldier2", [](TriggerTables& f) { f.rig<MS8_Soldier2>(); }},
        };
        // An unknown name throws here, so a misspelt row cannot pass by testing nothing.
        adders.at(name)(*this);
    }
};

// Splits on whitespace: "-self +dummy" gives the two entries "-self" and "+dummy", and an empty
// string gives an empty set. Order and repeats are lost, which is fine because the effects are
// only looked up.
std::set<std::string> tokens(const char* effects) {
    std::istringstream in(effects);
    std::set<std::string> out;
    for (std::string t; in >> t;) out.insert(t);
    return out;
}

// Reads the part after "offset:", so "-10,5,2" becomes (-10, 5, 2). All three numbers must be
// present, with commas between them.
glm::vec3 parseVec(const std::string& text) {
    glm::vec3 v;
    std::sscanf(text.c_str(), "%f,%f,%f", &v.x, &v.y, &v.z);
    return v;
}

}  // namespace

TEST_F(TriggerTables, EachContactDoesWhatItsRowSaysAndNothingElse) {
    // The scene is loaded once for all rows. Each row gets a new "Self" with new field objects,
    // but the manager and its objects carry over, so their state is set again inside the loop.
    play(1);
    for (const Row& row : kRows) {
        SCOPED_TRACE(std::string(row.component) + " tag=" + row.tag + " name=" + row.name);
        const std::set<std::string> fx = tokens(row.effects);
        // Compares whole entries, so "+dummy" does not match "+dummy1".
        auto has = [&](const std::string& t) { return fx.count(t) > 0; };
        rigByName(row.component);
        // A copy, because the manager's objects and self are added for the visibility checks only;
        // objects itself must keep just the rigged fields for the animation check.
        std::map<std::string, cb::SceneObject*> watched = objects;
        // If a field has the same name as a shared object, the manager's object takes its place
        // here, and the row's effect is then expected on that one.
        for (auto& [k, o] : shared()) watched[k] = o;
        watched["self"] = self;
        // Each watched object starts the other way from what the row expects, shown otherwise.
        for (auto& [k, o] : watched) o->setActive(!has("+" + k));
        // An earlier row may have shown the success panel, set the timer flag or logged one of the
        // lines checked below.
        gm->successPannel->setActive(false);
        gm->timeCheck = false;
        cb::Logger::instance().clearCapture();

        // No frame is stepped between the contact and the checks, so only immediate effects are
        // seen.
        cb::SceneObject& other = touch(row.tag, row.name);

        // With the start above this covers three cases: "+x" goes from hidden to shown, "-x" from
        // shown to hidden, and an unlisted object must stay shown.
        for (auto& [k, o] : watched) EXPECT_EQ(o->activeSelf(), !has("-" + k)) << k;
        // rig() adds these controllers disabled, so an enabled one was switched on by the contact.
        // The loop keeps to rigged objects because anim() needs a controller to be there.
        for (auto& [k, o] : objects)
            EXPECT_EQ(anim(*o).enabled(), has("~" + k)) << "animation controller of " << k;
        // The panel and the log line are separate effects: successPoint has both, while
        // PrisonEndPoint shows the panel and must not log "success".
        EXPECT_EQ(gm->successPannel->activeSelf(), has("success"));
        EXPECT_EQ(gm->timeCheck, has("timeCheck"));
        for (const char* line : {"wait", "hi", "success"}) EXPECT_EQ(logged(line), has(std::string("log:") + line)) << line;
        EXPECT_EQ(self->getComponent<cb::WaypointMover>()->isPaused(), has("paused"));
        // The state rig() starts, expected whenever the row names no other.
        std::string state = "Walk";
        // Only an entry that begins with "state:" counts; "state:OpenDoor" without its first 6
        // characters is "OpenDoor".
        for (const std::string& t : fx)
            if (t.rfind("state:", 0) == 0) state = t.substr(6);
        EXPECT_EQ(anim(*self).state(), state);
        // rig() turns the component's object to 40 degrees and touch() turns the entering one to
        // 70, so the two resets can be told apart and neither passes by default.
        EXPECT_NEAR(self->transform().eulerAngles().y, has("rot0") ? 0.0f : 40.0f, 1e-3f);
        EXPECT_NEAR(other.transform().eulerAngles().y, has("otherRot0") ? 0.0f : 70.0f, 1e-3f);
        // The offset rig() gives each follower, which must survive unless the row names another.
        // MS8_Prision changes only the middle number, from 7.5 to 1.5.
        glm::vec3 offset{1.0f, 7.5f, 2.0f};
        for (const std::string& t : fx)
            if (t.rfind("offset:", 0) == 0) offset = parseVec(t.substr(7));
        // Most components have no such field, and indexing the map without this test would insert
        // a null pointer and then dereference it.
        if (objects.count("prisonCamera")) {
            const glm::vec3 got = objects["prisonCamera"]->getComponent<cb::TargetFollower>()->offset;
            EXPECT_TRUE(got == offset) << got.x << "," << got.y << "," << got.z;
        }
        // Put back before the next row, whose rig() steps a frame.
        engine.setTimeScale(1.0);  // a success stopped time
    }
}

}  // namespace storytest
