/*
 * Runs a text script against a live engine, one command per line, and counts what passed and
 * failed. `run` splits each line into tokens and hands them to `execute`, which finds the command
 * in a table, checks the argument count and calls the matching member. Paths are resolved afresh
 * for each command, since a frame or scene change may destroy what an earlier line named. A failed
 * check is reported and the script goes on, while a line that does not parse throws `Malformed`
 * and ends it.
 */
#include "app/scenario_runner.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <span>
#include <sstream>

#include <fmt/format.h>

#include "app/game.hpp"
#include "app/headless_session.hpp"
#include "app/scenario_compare.hpp"
#include "app/scenario_path.hpp"
#include "app/scenario_script.hpp"
#include "app/scenario_test_scene.hpp"
#include "platform/sdk/ad_mediation.hpp"
#include "platform/sdk/analytics.hpp"
#include "platform/system/file_request.hpp"

namespace cb::app {

using scenario::Node;
using scenario::Path;
using scenario::Token;

namespace {

// Thrown for a line that does not parse: the script stops there with status 2.
struct Malformed {
    std::string why;
};

std::string quoted(const std::string& s) { return fmt::format("\"{}\"", s); }

std::string joinQuoted(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) {
        if (!out.empty()) out += ' ';
        out += quoted(s);
    }
    return out.empty() ? "(none)" : out;
}

}  // namespace

// Holds the state one script carries from line to line: the frame duration, the counts, the line
// number and the contacts begun so far. The engine and the output stream are references, so both
// must outlive the runner.
struct ScenarioRunner::Impl {
    Engine& engine;
    std::ostream& out;
    // Seconds passed to `engine.frame` for one step; the `dt` command replaces it for the lines
    // that follow.
    double dt;
    int passed = 0;
    int failed = 0;
    // Becomes 1 once the first line is read and counts blank lines too, so messages match an
    // editor's numbering.
    int line = 0;

    // A contact begun by `enter`, kept so that a later `exit` can end it with the same other
    // object. Handles are used because either object may be destroyed in between.
    struct OpenContact {
        Handle<SceneObject> target;
        Handle<SceneObject> other;
        // As given on the `enter` line, empty when left out; `exit` must repeat them to match.
        std::string tag, name;
        // Cleared by the first matching `exit`, so each `enter` is ended at most once.
        bool open = true;
    };
    std::vector<OpenContact> contacts;

    Impl(Engine& e, std::ostream& o, double frameDuration) : engine(e), out(o), dt(frameDuration) {}

    // ---------------------------------------------------------------- reporting
    void pass() { ++passed; }
    // A failed line does not stop the script; it only turns the exit status to 1, unless a
    // malformed line makes it 2.
    void fail(const std::string& text) {
        ++failed;
        out << "line " << line << ": " << text << "\n";
    }
    void expectResult(bool ok, const std::string& text) { ok ? pass() : fail(text); }

    // ---------------------------------------------------------------- operands
    Path pathOf(const Token& t) {
        std::string error;
        auto p = scenario::parsePath(t.text, error);
        if (!p) throw Malformed{error};
        return *p;
    }

    // The value a VALUE token stands for; a token that starts with a target is read from that path.
    bool operand(const Token& t, Value& v, std::string& error) {
        // The order of these tests is the grammar. Quoting comes first, so a quoted "true" or "12"
        // stays text, and a bare word is taken as text only after the other forms have been ruled
        // out.
        if (t.quoted) {
            v = Value::ofText(t.text);
            return true;
        }
        if (t.text == "true" || t.text == "false") {
            v = Value::ofBool(t.text == "true");
            return true;
        }
        if (t.text == "none") {
            v = Value{};
            return true;
        }
        if (auto n = numberOf(t)) {
            v = *n;
            return true;
        }
        if (t.text.front() == '(') {
            std::string why;
            auto vec = scenario::parseVectorValue(t.text, why);
            if (!vec) throw Malformed{why.empty() ? "expected a vector (x,y,z) or (x,y), got " + t.text : why};
            v = *vec;
            return true;
        }
        if (scenario::startsWithTarget(t)) {
            Node n;
            // A path that does not parse throws, while one that parses but finds nothing returns
            // false, so the caller can fail the line with its own wording.
            error = scenario::resolve(engine, pathOf(t), n);
            if (!error.empty()) return false;
            v = n.asValue();
            return true;
        }
        v = Value::ofText(scenario::unquote(t.text));  // a bare word: an enumeration name or a text
        return true;
    }

    // Fits a value to the kind a field or parameter holds, where the script's form is looser.
    static Value fitTo(ValueKind want, const Value& v, const Token& written) {
        // Kinds without a case here, and values that do not convert, come back unchanged; the
        // caller's later checks or the setter decide about them.
        switch (want) {
        case ValueKind::Float:
            if (v.isNumber()) return Value::ofFloat(static_cast<float>(v.number()));
            break;
        case ValueKind::Double:
            if (v.isNumber()) return Value::ofDouble(v.number());
            break;
        case ValueKind::Text:
            // Keeps the script's spelling: a bare 1.50 given to a text field becomes "1.50", not a
            // number printed again.
            if (v.kind != ValueKind::Text && !written.quoted && v.kind != ValueKind::Ref) return Value::ofText(written.text);
            break;
        default: break;
        }
        return v;
    }

    // A value that does not fit where it goes: a malformed line when the script wrote it, a failed
    // one when it was read from a path.
    bool inRange(ValueKind want, const Value& v, const Token& written, const std::string& what) {
        // A literal out of range leaves by the exception; false comes back only for a value read
        // from a path, after the failure has been counted.
        std::string e = scenario::rangeError(want, v);
        if (e.empty()) return true;
        outOfRange(written, what + ": " + e);
        return false;
    }
    void outOfRange(const Token& written, const std::string& why) {
        if (!scenario::startsWithTarget(written)) throw Malformed{why};
        fail(why);
    }

    // ---------------------------------------------------------------- comparing
    void expectValue(const std::vector<Token>& t, bool exact) {
        Path path = pathOf(t[1]);
        const std::string what = fmt::format("{} {}", t[0].text, path.text);
        Node n;
        if (std::string e = scenario::resolve(engine, path, n); !e.empty()) return fail(what + ": " + e);
        Value expected;
        std::string error;
        if (!operand(t[2], expected, error)) return fail(what + ": the expected value " + t[2].text + ": " + error);
        const Value found = n.asValue();
        // Checked against the kind that was found: an out-of-range number would otherwise look
        // like an ordinary mismatch.
        if (!inRange(found.kind, expected, t[2], what)) return;
        const std::string shown = t[2].quoted ? quoted(t[2].text) : t[2].text;
        expectResult(scenario::same(found, expected, t[2], exact),
                     fmt::format("{}: expected {}, found {}", what, shown, found.toString()));
    }

    // ---------------------------------------------------------------- commands
    // A number written on the line; one past what any number holds is malformed.
    static std::optional<Value> numberOf(const Token& t) {
        if (t.quoted) return std::nullopt;
        std::string error;
        auto n = scenario::parseNumber(t.text, error);
        if (!error.empty()) throw Malformed{error};
        return n;
    }
    double number(const Token& t, const char* what) {
        auto n = numberOf(t);
        if (!n) throw Malformed{fmt::format("expected {} (a plain decimal), got {}", what, t.text)};
        return n->number();
    }
    std::int32_t int32(const Token& t) {
        auto n = numberOf(t);
        if (!n || n->kind != ValueKind::Int) throw Malformed{"expected a whole number, got " + t.text};
        // The range check must come before the cast, which would otherwise drop the high bits of a
        // larger number.
        if (std::string e = scenario::rangeError(ValueKind::Int, *n); !e.empty()) throw Malformed{e};
        return static_cast<std::int32_t>(n->i);
    }
    bool onOff(const Token& t) {
        if (t.text == "on") return true;
        if (t.text == "off") return false;
        throw Malformed{"expected on or off, got " + t.text};
    }
    static std::string text(const Token& t) { return t.quoted ? t.text : scenario::unquote(t.text); }

    // Background reads end within the frame that started them, so scripts repeat exactly.
    void step() {
        engine.frame(dt);
        FileRequest::settleAll();
    }
    void runFrames(std::int64_t n) {
        for (std::int64_t k = 0; k < n; ++k) step();
    }
    void frames(const Token& t) {
        const double n = number(t, "a frame count");
        // `number` gives a double, so a fraction is caught by comparing with its floor: 2.5 is
        // refused, and 0 runs nothing.
        if (n < 0 || std::floor(n) != n) throw Malformed{"frames takes a whole number of frames"};
        // Checked before the cast to an integer, which is undefined for a double out of its range.
        if (n > static_cast<double>(scenario::kMaxWhole))
            throw Malformed{fmt::format("frames {} is out of range (at most {})", t.text, scenario::kMaxWhole)};
        runFrames(static_cast<std::int64_t>(n));
    }
    void seconds(const Token& t) {
        const double s = number(t, "seconds");
        if (s < 0) throw Malformed{"seconds cannot be negative"};
        // Rounds up to cover the time asked for: 0.05 s at 0.02 s a frame is 2.5, so 3 frames. The
        // small amount taken off absorbs division noise, so a quotient of 30.000000000000004 gives
        // 30 and not 31.
        const double n = std::ceil(s / dt - 1e-9);
        if (n > static_cast<double>(scenario::kMaxWhole))
            throw Malformed{fmt::format("seconds {} is out of range: more than {} frames of {:g} s", t.text, scenario::kMaxWhole, dt)};
        runFrames(static_cast<std::int64_t>(n));
    }
    void frameDuration(const Token& t) {
        const double s = number(t, "a frame duration");
        // Zero must be refused here, since `seconds` divides by `dt`.
        if (s <= 0 || s > 1) throw Malformed{"dt takes a frame duration above 0 and at most 1 second"};
        dt = s;
    }
    void timeScale(const Token& t) {
        const double x = number(t, "a time scale");
        if (x < 0) throw Malformed{"timescale cannot be negative"};
        // The game steps by frame duration times the scale, in floats.
        if (std::string e = scenario::rangeError(ValueKind::Float, Value::ofDouble(x)); !e.empty()) throw Malformed{"timescale: " + e};
        engine.setTimeScale(x);
    }

    void load(const Token& t) {
        // A whole number is an index into the build list, and anything else, a quoted number
        // included, is a scene name.
        auto n = numberOf(t);
        int index = -1;
        if (n && n->kind == ValueKind::Int) {
            if (std::string e = scenario::rangeError(ValueKind::Int, *n); !e.empty()) throw Malformed{"load: " + e};
            // The bounds are tested on the wide integer before it is narrowed; -1 marks an index
            // outside the list.
            index = n->i >= 0 && n->i < engine.sceneCount() ? static_cast<int>(n->i) : -1;
            if (index < 0) return fail(fmt::format("load {}: the build list has {} scenes", t.text, engine.sceneCount()));
        } else {
            index = engine.sceneIndex(t.text);
            if (index < 0) return fail(fmt::format("load {}: no scene of that name in the build list", t.text));
        }
        engine.loadScene(index);
        // Nothing loaded yet: nothing to run a frame for.
        if (!engine.activeScene()) engine.applySceneSwitch();
        // Runs frames until the switch is done, with 1000 as the limit so a scene that does not
        // activate fails the line instead of hanging the script. A pending switch is tested as
        // well as the index, because reloading the active scene leaves the index already right.
        for (int k = 0; k < 1000 && (engine.sceneSwitchPending() || engine.activeSceneIndex() != index); ++k) step();
        if (engine.activeSceneIndex() != index) fail(fmt::format("load {}: the scene did not become active", t.text));
    }

    // Null means the failure has already been reported, so callers just return.
    SceneObject* objectTarget(const Token& t, const std::string& what) {
        Path path = pathOf(t);
        Node n;
        if (std::string e = scenario::resolve(engine, path, n); !e.empty()) {
            fail(what + " " + path.text + ": " + e);
            return nullptr;
        }
        // A path may end on a component, a transform or a field that refers to one; each leads to
        // the object it belongs to.
        SceneObject* o = n.owningObject();
        if (!o) fail(what + " " + path.text + ": not a scene object or a component on one");
        return o;
    }

    // Delivered as input is: an inactive object, or a button that is not interactable, ignores it.
    void pointer(const std::vector<Token>& t, Engine::PointerKind kind) {
        if (SceneObject* o = objectTarget(t[1], t[0].text)) engine.deliverPointer(kind, *o);
    }

    void call(const std::vector<Token>& t) {
        Path path = pathOf(t[1]);
        const std::string& opName = t[2].text;
        const std::string what = fmt::format("call {} {}", path.text, opName);
        std::vector<Value> args;
        // Arguments start at token 3, after the command, target and operation, so `k - 2` numbers
        // them from 1.
        for (std::size_t k = 3; k < t.size(); ++k) {
            Value v;
            std::string error;
            if (!operand(t[k], v, error)) return fail(fmt::format("{}: argument {}: {}", what, k - 2, error));
            args.push_back(std::move(v));
        }
        Node n;
        if (std::string e = scenario::resolve(engine, path, n); !e.empty()) return fail(what + ": " + e);
        // On a scene object, the first component that has the operation.
        std::vector<Entity*> candidates;
        if (n.kind == Node::Kind::Object) {
            for (auto& c : n.object->components()) candidates.push_back(c.get());
        } else if (n.kind == Node::Kind::Entity) {
            candidates.push_back(n.entity);
        } else if (n.value.kind == ValueKind::Ref && Entity::find(n.value.ref)) {
            // A value is accepted when it is a live reference, so a field that points at a
            // component can be the target.
            candidates.push_back(Entity::find(n.value.ref));
        } else {
            return fail(what + ": the target is a " + std::string(kindName(n.value.kind)) + ", not a component");
        }
        std::string rangeWhy;  // an argument out of range for an operation that would take it otherwise
        const Token* rangeToken = nullptr;
        // The first candidate and overload whose parameter count and kinds fit is invoked, and the
        // search ends there. Component order and the order of `operations` therefore decide
        // between overloads that both fit.
        for (Entity* e : candidates) {
            for (const OperationInfo* op : e->type().operations(opName)) {
                if (op->params.size() != args.size()) continue;
                std::vector<Value> fitted;
                bool fits = true;
                for (std::size_t k = 0; k < args.size() && fits; ++k) {
                    // Range is judged on the value as given, before `fitTo` converts it. A failure
                    // only rules out this overload; its reason is kept in case no other one fits.
                    if (std::string why = scenario::rangeError(op->params[k], args[k]); !why.empty()) {
                        rangeWhy = fmt::format("{}: argument {}: {}", what, k + 1, why);
                        rangeToken = &t[k + 3];
                        fits = false;
                        break;
                    }
                    Value v = fitTo(op->params[k], args[k], t[k + 3]);
                    const ValueKind want = op->params[k];
                    // Enumerations take a name or a whole number and references take none; the
                    // operation receives these unconverted.
                    fits = v.kind == want || (want == ValueKind::Enum && (v.kind == ValueKind::Text || v.kind == ValueKind::Int)) ||
                           (want == ValueKind::Ref && v.kind == ValueKind::None);
                    fitted.push_back(std::move(v));
                }
                if (!fits) continue;
                invoke(*e, *op, fitted);
                return;
            }
        }
        // A range failure explains more than the general message below, and for a literal it makes
        // the line malformed.
        if (rangeToken) return outOfRange(*rangeToken, rangeWhy);
        fail(fmt::format("{}: no operation {} taking {} argument(s) of those kinds", what, opName, args.size()));
    }

    void invoke(Entity& e, const OperationInfo& op, const std::vector<Value>& args) {
        // Faults inside the game's code are logged the way the engine logs hook faults.
        if (auto* c = dynamic_cast<Component*>(&e)) {
            const std::string hook = "call " + op.name;
            engine.guard(*c, hook.c_str(), [&] { op.invoke(e, args); });
            return;
        }
        // A fault is logged and goes no further, so the line is not counted as failed; a script
        // that cares must check the log or the state afterwards.
        try {
            op.invoke(e, args);
        } catch (const std::exception& ex) {
            log::errorf("{} failed in {}: {}", op.name, e.describe(), ex.what());
        }
    }

    void set(const std::vector<Token>& t) {
        Path path = pathOf(t[1]);
        const std::string what = "set " + path.text;
        Node n;
        if (std::string e = scenario::resolve(engine, path, n); !e.empty()) return fail(what + ": " + e);
        if (n.kind != Node::Kind::Value || !n.write) return fail(what + ": it cannot be written");
        Value v;
        std::string error;
        if (!operand(t[2], v, error)) return fail(what + ": the value " + t[2].text + ": " + error);
        // The kind now held stands for the kind the field accepts, so range and conversion are
        // judged against it.
        if (!inRange(n.value.kind, v, t[2], what)) return;
        v = fitTo(n.value.kind, v, t[2]);
        std::string e = guardedWrite(n, v);
        // A handle given the wrong one of an object, its transform and its components: try the others.
        if (!e.empty() && v.kind == ValueKind::Ref)
            if (SceneObject* o = scenario::objectOf(Entity::find(v.ref))) {
                // The object is tried first, then the transform, then each component in order,
                // until a write returns no error. The one already refused is skipped. When all
                // refuse, the message is that of the last attempt.
                std::vector<EntityId> others{o->id(), o->transform().id()};
                for (auto& c : o->components()) others.push_back(c->id());
                for (std::size_t k = 0; k < others.size() && !e.empty(); ++k)
                    if (others[k] != v.ref) e = guardedWrite(n, Value::ofRef(others[k]));
            }
        if (!e.empty()) fail(what + ": " + e);
    }

    // A setter's own fault (a listener reaching an empty reference) is logged as the engine logs hook
    // faults; the value it stored stays.
    std::string guardedWrite(const Node& n, const Value& v) {
        try {
            return n.write(v);
        } catch (const std::exception& ex) {
            log::errorf("scenario line {}: a setter failed: {}", line, ex.what());
            // An empty text here means the write counts as done, so `set` does not go on to try
            // other handles.
            return {};
        }
    }

    void contact(const std::vector<Token>& t, bool begin) {
        std::optional<std::string> tag, name;
        for (std::size_t k = 2; k < t.size(); ++k) {
            const std::string& s = t[k].text;
            // `rfind` at position 0 is a prefix test. The `!tag` and `!name` tests make a repeated
            // option malformed instead of letting the last one win.
            if (!t[k].quoted && s.rfind("tag=", 0) == 0 && !tag)
                tag = scenario::unquote(s.substr(4));
            else if (!t[k].quoted && s.rfind("name=", 0) == 0 && !name)
                name = scenario::unquote(s.substr(5));
            else
                throw Malformed{fmt::format("{}: expected tag=T or name=N, got {}", t[0].text, s)};
        }
        SceneObject* target = objectTarget(t[1], t[0].text);
        if (!target) return;
        const std::string tagText = tag.value_or(""), nameText = name.value_or("");
        SceneObject* other = nullptr;
        if (begin) {
            Scene* scene = engine.activeScene();
            if (!scene) return fail("enter: no scene is loaded");
            // Each `enter` makes a new object at the target's position to play the other side. The
            // name Contact is only a default for the object and is not recorded, so a plain `exit`
            // matches a plain `enter`.
            other = &scene->createObject(name ? *name : "Contact");
            if (tag) other->setTag(*tag);
            other->transform().setPosition(target->transform().position());
            // Recorded before the activity test below, so an `exit` still finds a contact that
            // began on an inactive target.
            contacts.push_back({Handle<SceneObject>(target), Handle<SceneObject>(other), tagText, nameText});
        } else {
            // Newest first, so nested contacts with the same tag and name end in reverse order.
            for (auto it = contacts.rbegin(); it != contacts.rend(); ++it)
                if (it->open && it->target.get() == target && it->tag == tagText && it->name == nameText) {
                    other = it->other.get();
                    it->open = false;
                    break;
                }
            if (!other) return fail(fmt::format("exit {}: no contact began with tag=\"{}\" name=\"{}\"", t[1].text, tagText, nameText));
        }
        // Physics delivers contacts only to objects that are active.
        if (!target->activeInHierarchy()) {
            // An undelivered contact is a warning, not a failure, and its record stays opened or
            // closed as set above.
            log::warningf("scenario line {}: {} {}: {} is inactive, no contact delivered", line, t[0].text, t[1].text, target->describe());
            return;
        }
        engine.sendContact(*target, begin ? ContactKind::TriggerBegin : ContactKind::TriggerEnd, *other);
    }

    void dumpObject(const SceneObject& o, int depth) {
        out << std::string(2 * depth + 2, ' ') << o.name();
        // An object can be switched on itself yet idle because of a parent; the three labels keep
        // those cases apart.
        if (!o.activeSelf())
            out << " [inactive]";
        else if (!o.activeInHierarchy())
            out << " [active, parent inactive]";
        else
            out << " [active]";
        if (o.tag() != "Untagged") out << " tag=" << o.tag();
        // The separator starts as a colon and becomes a comma after the first component, so an
        // object without components prints neither.
        const char* sep = ": ";
        for (auto& c : o.components()) {
            out << sep << c->type().name() << (c->enabled() ? "" : " (disabled)");
            sep = ", ";
        }
        out << "\n";
        // Objects waiting to be destroyed are left out with their whole subtree.
        for (std::size_t k = 0; k < o.childCount(); ++k)
            if (const SceneObject* c = o.child(k); c && !c->markedForDestroy()) dumpObject(*c, depth + 1);
    }

    void dump(const std::vector<Token>& t) {
        if (t.size() == 2) {
            if (SceneObject* o = objectTarget(t[1], "dump")) dumpObject(*o, 0);
            return;
        }
        for (Scene* s : {&engine.persistentScene(), engine.activeScene()}) {
            // The persistent scene comes first and is left out while empty; an empty active scene
            // still prints its heading.
            if (!s || (s == &engine.persistentScene() && s->roots().empty())) continue;
            out << "scene \"" << s->name() << "\"" << (s->buildIndex() >= 0 ? fmt::format(" (build index {})", s->buildIndex()) : "")
                << "\n";
            for (SceneObject* o : s->roots())
                if (!o->markedForDestroy()) dumpObject(*o, 0);
        }
    }

    std::vector<std::string> texts(const std::vector<Token>& t, std::size_t from) {
        std::vector<std::string> out;
        for (std::size_t k = from; k < t.size(); ++k) out.push_back(text(t[k]));
        return out;
    }

    // ---------------------------------------------------------------- records
    void expectPref(const std::vector<Token>& t) {
        const std::int32_t want = int32(t[2]);
        const std::int32_t got = engine.prefs().getInt(t[1].text);
        // The value alone decides; whether the key was set only adds a note to the message.
        expectResult(got == want, fmt::format("expect-pref {}: expected {}, found {}{}", t[1].text, want, got,
                                              engine.prefs().hasInt(t[1].text) ? "" : " (not set)"));
    }
    void expectPrefText(const std::vector<Token>& t) {
        const std::string want = text(t[2]), got = engine.prefs().getText(t[1].text);
        expectResult(got == want, fmt::format("expect-pref-text {}: expected {}, found {}{}", t[1].text, quoted(want), quoted(got),
                                              engine.prefs().hasText(t[1].text) ? "" : " (not set)"));
    }
    void expectNoPref(const std::vector<Token>& t) {
        Prefs& p = engine.prefs();
        const std::string& key = t[1].text;
        // The key must be free of both kinds. When it holds both, the message shows the integer.
        expectResult(!p.hasInt(key) && !p.hasText(key),
                     fmt::format("expect-no-pref {}: expected no value, found {}", key,
                                 p.hasInt(key) ? std::to_string(p.getInt(key)) : quoted(p.getText(key))));
    }

    void expectLog(const std::vector<Token>& t, bool part) {
        const auto& lines = Logger::instance().lines();
        const std::string want = text(t[1]);
        // Looks at the captured lines whatever their position, so an old line can satisfy the
        // check until `clear-log` empties the capture.
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
            return part ? l.text.find(want) != std::string::npos : l.text == want;
        });
        expectResult(found, fmt::format("{}: expected a log line {}{}, found none among {} lines since clear-log", t[0].text,
                                        part ? "containing " : "", quoted(want), lines.size()));
    }
    void expectNoLog(const std::vector<Token>& t) {
        const auto& lines = Logger::instance().lines();
        const std::string want = text(t[1]);
        // Whole lines only: a line that merely contains the text does not fail this check.
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.text == want; });
        expectResult(!found, fmt::format("expect-no-log: expected no log line {}, found one", quoted(want)));
    }
    void expectLogSeq(const std::vector<Token>& t) {
        const auto want = texts(t, 1);
        // `k` is the next wanted line, and one pass over the log moves it on at each match. Other
        // lines may lie between: A, X, B satisfies A B, while B, A stops at 1.
        std::size_t k = 0;
        for (const auto& l : Logger::instance().lines())
            if (k < want.size() && l.text == want[k]) ++k;
        expectResult(k == want.size(), fmt::format("expect-log-seq: expected the log lines {} in this order, found only the first {}",
                                                   joinQuoted(want), k));
    }

    // A missing service fails the line here, so callers only test for null.
    template <class S> S* sdk(const std::vector<Token>& t) {
        S* s = engine.findService<S>();
        if (!s) fail(t[0].text + ": the engine has no such SDK");
        return s;
    }
    void expectEvent(const std::vector<Token>& t, bool wanted) {
        auto* a = sdk<AnalyticsSdk>(t);
        if (!a) return;
        const std::string want = text(t[1]);
        // One occurrence anywhere in the record is enough; `expectEvents` is the one that checks
        // order and count.
        const bool found = std::find(a->events().begin(), a->events().end(), want) != a->events().end();
        if (wanted)
            expectResult(found, fmt::format("expect-event: expected the event {}, found {}", quoted(want), joinQuoted(a->events())));
        else
            expectResult(!found, fmt::format("expect-no-event: expected no event {}, found one", quoted(want)));
    }
    void expectEvents(const std::vector<Token>& t) {
        auto* a = sdk<AnalyticsSdk>(t);
        if (!a) return;
        const auto want = texts(t, 1);
        // The whole record must match in order and length, so with no names given it must be
        // empty.
        expectResult(a->events() == want, fmt::format("expect-events: expected {}, found {}", joinQuoted(want), joinQuoted(a->events())));
    }
    void expectAds(const std::vector<Token>& t) {
        auto* ads = sdk<AdMediationSdk>(t);
        if (!ads) return;
        const auto want = texts(t, 1);
        expectResult(ads->calls() == want, fmt::format("expect-ads: expected {}, found {}", joinQuoted(want), joinQuoted(ads->calls())));
    }

    void expectScene(const std::vector<Token>& t) {
        const std::string want = text(t[1]);
        std::string error;
        auto n = scenario::parseNumber(want, error);
        if (!error.empty()) throw Malformed{error};
        const bool ok = n && n->kind == ValueKind::Int ? engine.activeSceneIndex() == n->i : engine.activeSceneName() == want;
        expectResult(ok, fmt::format("expect-scene: expected {}, found {}", want,
                                     engine.activeScene() ? quoted(engine.activeSceneName()) : "no scene"));
    }

    // ---------------------------------------------------------------- the commands
    using Line = std::vector<Token>;  // the command word, then its arguments
    // One row of the command table: the argument limits `execute` enforces, and the function it
    // calls once they hold. The functions may index tokens up to `minArgs` without checking.
    struct Command {
        const char* name;
        std::size_t minArgs, maxArgs;
        const char* usage;  // the arguments as docs/scenarios.md writes them
        // A plain function pointer, which a lambda without captures converts to; that is why the
        // runner is passed as a parameter.
        void (*run)(Impl&, const Line&);
    };
    static constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

    static std::span<const Command> commands() {
        // Built once and kept for the life of the program, so the span handed out stays valid. A
        // new command is a new row, which also puts it in `commandForms`.
        static const Command table[] = {
            {"load", 1, 1, "NAME-or-INDEX", [](Impl& r, const Line& t) { r.load(t[1]); }},
            {"frames", 1, 1, "N", [](Impl& r, const Line& t) { r.frames(t[1]); }},
            {"seconds", 1, 1, "S", [](Impl& r, const Line& t) { r.seconds(t[1]); }},
            {"dt", 1, 1, "S", [](Impl& r, const Line& t) { r.frameDuration(t[1]); }},
            {"timescale", 1, 1, "X", [](Impl& r, const Line& t) { r.timeScale(t[1]); }},
            {"call", 2, kAny, "TARGET OP [ARG ...]", [](Impl& r, const Line& t) { r.call(t); }},
            {"click", 1, 1, "TARGET[.FIELD...]", [](Impl& r, const Line& t) { r.pointer(t, Engine::PointerKind::Click); }},
            {"press", 1, 1, "TARGET[.FIELD...]", [](Impl& r, const Line& t) { r.pointer(t, Engine::PointerKind::Press); }},
            {"release", 1, 1, "TARGET[.FIELD...]", [](Impl& r, const Line& t) { r.pointer(t, Engine::PointerKind::Release); }},
            {"set", 2, 2, "TARGET.PATH VALUE", [](Impl& r, const Line& t) { r.set(t); }},
            {"expect", 2, 2, "TARGET.PATH VALUE", [](Impl& r, const Line& t) { r.expectValue(t, false); }},
            {"expect-exact", 2, 2, "TARGET.PATH VALUE", [](Impl& r, const Line& t) { r.expectValue(t, true); }},
            {"set-pref", 2, 2, "KEY INT", [](Impl& r, const Line& t) { r.engine.prefs().setInt(t[1].text, r.int32(t[2])); }},
            {"set-pref-text", 2, 2, "KEY TEXT", [](Impl& r, const Line& t) { r.engine.prefs().setText(t[1].text, r.text(t[2])); }},
            {"expect-pref", 2, 2, "KEY INT", [](Impl& r, const Line& t) { r.expectPref(t); }},
            {"expect-pref-text", 2, 2, "KEY TEXT", [](Impl& r, const Line& t) { r.expectPrefText(t); }},
            {"expect-no-pref", 1, 1, "KEY", [](Impl& r, const Line& t) { r.expectNoPref(t); }},
            {"expect-log", 1, 1, "TEXT", [](Impl& r, const Line& t) { r.expectLog(t, false); }},
            {"expect-log-part", 1, 1, "TEXT", [](Impl& r, const Line& t) { r.expectLog(t, true); }},
            {"expect-no-log", 1, 1, "TEXT", [](Impl& r, const Line& t) { r.expectNoLog(t); }},
            {"expect-log-seq", 1, kAny, "TEXT TEXT ...", [](Impl& r, const Line& t) { r.expectLogSeq(t); }},
            {"clear-log", 0, 0, "", [](Impl&, const Line&) { Logger::instance().clearCapture(); }},
            {"expect-event", 1, 1, "NAME", [](Impl& r, const Line& t) { r.expectEvent(t, true); }},
            {"expect-no-event", 1, 1, "NAME", [](Impl& r, const Line& t) { r.expectEvent(t, false); }},
            {"expect-events", 0, kAny, "[NAME ...]", [](Impl& r, const Line& t) { r.expectEvents(t); }},
            {"clear-events", 0, 0, "",
             [](Impl& r, const Line& t) {
                 if (auto* a = r.sdk<AnalyticsSdk>(t)) a->clearEvents();
             }},
            {"expect-ads", 0, kAny, "[CALL ...]", [](Impl& r, const Line& t) { r.expectAds(t); }},
            {"clear-ads", 0, 0, "",
             [](Impl& r, const Line& t) {
                 if (auto* ads = r.sdk<AdMediationSdk>(t)) ads->clearCalls();
             }},
            {"ads-fail", 1, 1, "on/off",
             [](Impl& r, const Line& t) {
                 // Read before the SDK is looked up, so a wrong word is malformed whether or not
                 // the SDK exists.
                 const bool on = r.onOff(t[1]);
                 if (auto* ads = r.sdk<AdMediationSdk>(t)) ads->setFailing(on);
             }},
            {"analytics-fail", 1, 1, "on/off",
             [](Impl& r, const Line& t) {
                 const bool on = r.onOff(t[1]);
                 if (auto* a = r.sdk<AnalyticsSdk>(t)) a->setFailing(on);
             }},
            {"expect-scene", 1, 1, "NAME-or-INDEX", [](Impl& r, const Line& t) { r.expectScene(t); }},
            {"enter", 1, 3, "TARGET [tag=T] [name=N]", [](Impl& r, const Line& t) { r.contact(t, true); }},
            {"exit", 1, 3, "TARGET [tag=T] [name=N]", [](Impl& r, const Line& t) { r.contact(t, false); }},
            {"dump", 0, 1, "[TARGET]", [](Impl& r, const Line& t) { r.dump(t); }},
        };
        return table;
    }

    // ---------------------------------------------------------------- one line
    void execute(const Line& t) {
        // `t` must hold at least the command word; `run` skips empty lines before calling.
        if (t[0].quoted) throw Malformed{"a command cannot be quoted"};
        const auto all = commands();
        const auto c = std::find_if(all.begin(), all.end(), [&](const Command& k) { return t[0].text == k.name; });
        if (c == all.end()) throw Malformed{"unknown command \"" + t[0].text + "\""};
        const std::size_t args = t.size() - 1;
        if (args < c->minArgs || args > c->maxArgs)
            throw Malformed{fmt::format("{} takes {}", c->name, *c->usage ? c->usage : "no arguments")};
        c->run(*this, t);
    }

    int run(std::istream& script) {
        std::string text;
        int status = 0;
        while (std::getline(script, text)) {
            ++line;
            std::string error;
            auto tokens = scenario::tokenize(text, error);
            // `Malformed` does not derive from std::exception, so the two handlers cannot take
            // each other's faults.
            try {
                if (!tokens) throw Malformed{error};
                if (tokens->empty()) continue;
                execute(*tokens);
            } catch (const Malformed& m) {
                // Stops the script: the lines after it are not run, but the totals are still
                // printed.
                out << "line " << line << ": malformed: " << m.why << "\n";
                status = 2;
                break;
            } catch (const std::exception& e) {
                // Game code failing while a path is read: logged, and the line cannot pass.
                log::errorf("scenario line {}: {}", line, e.what());
                fail(fmt::format("{}: {}", (*tokens)[0].text, e.what()));
            }
        }
        out << passed << " passed, " << failed << " failed\n";
        out.flush();
        // A malformed line wins over failures: 2 for it, else 1 when a line failed, else 0.
        return status ? status : failed ? 1 : 0;
    }
};

ScenarioRunner::ScenarioRunner(Engine& engine, std::ostream& out, double frameDuration)
    : impl_(std::make_unique<Impl>(engine, out, frameDuration)) {}
ScenarioRunner::~ScenarioRunner() = default;
// Counts and line number carry on from an earlier call on the same runner.
int ScenarioRunner::run(std::istream& script) { return impl_->run(script); }
int ScenarioRunner::passed() const { return impl_->passed; }
int ScenarioRunner::failed() const { return impl_->failed; }

std::vector<std::string> ScenarioRunner::commandForms() {
    std::vector<std::string> out;
    for (const auto& c : Impl::commands()) out.push_back(*c.usage ? fmt::format("{} {}", c.name, c.usage) : c.name);
    return out;
}

int runScenario(const Options& options, const char* argv0) {
    std::ifstream file;
    const bool fromStdin = options.scenario == "-";
    // The script is opened before the session begins, so an unreadable one ends with 2 without
    // starting the engine.
    if (!fromStdin) {
        file.open(options.scenario);
        if (!file) {
            std::fprintf(stderr, "cellblock: cannot read the scenario %s\n", options.scenario.c_str());
            return 2;
        }
    }
    return runHeadlessSession(options, argv0, "scenario", 2, [&](Engine& engine) {
        // Called before the runner reads a line, so whatever it adds to the engine is there from
        // the first command.
        addRunnerTestScene(engine);
        ScenarioRunner runner(engine, std::cout, options.dt);
        return runner.run(fromStdin ? std::cin : file);
    });
}

}  // namespace cb::app
