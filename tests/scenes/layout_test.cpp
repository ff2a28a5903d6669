// Every screen a player meets, at the window shapes from 4:3 to 21:9: no two things a finger can
// reach (buttons, sliders, the stick, hold controls, the radar, icon ads, the ad SDK's banners)
// overlap, none leaves the screen, and every text stands out from what is drawn behind it. The
// rectangles come through each canvas's own canvas-to-screen mapping and the SDK's own placement
// boxes, in the order the window paints them; colours through the window's own look rules.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontend/more_apps_ad_icon.hpp"
#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "levelflow/time_controller.hpp"
#include "platform/packages/joystick.hpp"
#include "platform/packages/minimap_radar.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/look.hpp"
#include "platform/ui/ui.hpp"
#include "platform/video/ui_renderer.hpp"
#include "scenes/scene_list.hpp"
#include "services/plexo_icon_ad.hpp"
#include "support/engine_fixture.hpp"
#include "vehicles/pointer_down_check.hpp"
#include "vehicles/reset_pos.hpp"

namespace {

using cb::SceneObject;
using cb::UiRect;

const struct Shape {
    const char* name;
    glm::vec2 size;
} kShapes[] = {{"4:3", {1440, 1080}}, {"16:10", {1728, 1080}}, {"16:9", {1920, 1080}}, {"21:9", {2520, 1080}}};

bool overlap(const UiRect& a, const UiRect& b) {
    return std::min(a.max.x, b.max.x) > std::max(a.min.x, b.min.x) + 0.5f &&
           std::min(a.max.y, b.max.y) > std::max(a.min.y, b.min.y) + 0.5f;
}
bool inside(const UiRect& inner, const UiRect& outer) {
    return inner.min.x >= outer.min.x - 0.5f && inner.min.y >= outer.min.y - 0.5f && inner.max.x <= outer.max.x + 0.5f &&
           inner.max.y <= outer.max.y + 0.5f;
}

// What the window paints, in its order: images (a colour, or a picture whose pixels may be
// anything), texts, and the ad SDK's boxes among the canvases.
struct Layer {
    enum Kind { Colour, Anything, Words } kind = Colour;
    const SceneObject* object = nullptr;  // null: an ad
    UiRect rect;                          // screen pixels, top-left origin
    glm::vec4 colour{0.0f};
    bool control = false;  // a finger can use it
    std::string name;
};

bool isControl(const SceneObject& o) {
    auto live = [](const cb::Component* c) { return c && c->isLive(); };
    return live(o.getComponent<cb::Button>()) || live(o.getComponent<cb::Slider>()) || live(o.getComponent<cb::Joystick>()) ||
           live(o.getComponent<cb::game::PointerDownCheck>()) || live(o.getComponent<cb::MinimapRadar>()) ||
           live(o.getComponent<cb::game::PlexoIconAd>()) || live(o.getComponent<cb::game::MoreAppsAdIcon>());
}

struct Painter {
    cb::Engine& engine;
    glm::vec2 screen;
    std::vector<Layer> layers;

    UiRect onScreen(const cb::Canvas& c, UiRect r) const {
        const glm::vec2 a = c.canvasToScreen({r.min.x, r.max.y}, screen), b = c.canvasToScreen({r.max.x, r.min.y}, screen);
        return {a, b};
    }
    void ads() {
        const auto& sdk = engine.service<cb::AdMediationSdk>();
        // The placeholder's rim and face; the SDK's own words are its business.
        for (auto r : {sdk.bannerRect(screen), sdk.nativeRect(screen)})
            if (r) {
                layers.push_back({Layer::Colour, nullptr, *r, {0.15f, 0.15f, 0.18f, 0.95f}, true, "ad banner"});
                layers.push_back({Layer::Colour, nullptr, {r->min + 2.0f, r->max - 2.0f}, {0.96f, 0.95f, 0.9f, 0.95f}, false, ""});
            }
    }
    void walk(const SceneObject& o, const cb::Canvas& canvas, bool dimmed) {
        if (!o.activeInHierarchy()) return;
        const auto* button = o.getComponent<cb::Button>();
        const bool disabled = button && button->isLive() && !button->interactable();
        const bool dim = dimmed || disabled;
        const auto* rect = o.getComponent<cb::RectTransform>();
        if (rect && !o.getComponent<cb::Canvas>()) {
            UiRect r = onScreen(canvas, rect->canvasRect());
            if (const auto* stick = o.getComponent<cb::Joystick>(); stick && stick->isLive()) {
                // A stick is used all over its reach.
                const float reach = static_cast<float>(stick->MovementRange) * canvas.scaleFactor(screen);
                r = {r.min - reach, r.max + reach};
            }
            const bool control = isControl(o);
            const auto* img = o.getComponent<cb::Image>();
            if (img && img->isLive()) {
                const glm::vec4 c = cb::drawnImageColour(img->color, button && button->isLive(), false, disabled, dim);
                const bool picture = img->sprite || img->fillMethod != cb::ImageFill::None ||
                                     engine.service<cb::AdMediationSdk>().iconShowing(o);
                if (c.a > 0.0f) layers.push_back({picture ? Layer::Anything : Layer::Colour, &o, r, c, control, o.name()});
                else if (control) layers.push_back({Layer::Colour, &o, r, c, true, o.name()});
            } else if (control) {
                layers.push_back({Layer::Colour, &o, r, glm::vec4(0.0f), true, o.name()});
            }
            if (const auto* t = o.getComponent<cb::Text>(); t && t->isLive() && !cb::plainText(t->text()).empty()) {
                for (const cb::TextRun& run : cb::parseRichText(t->text(), 1.0f, t->color))
                    layers.push_back({Layer::Words, &o, r, run.color * glm::vec4(1, 1, 1, cb::drawnTextAlpha(dim)), false,
                                      o.name()});
            }
        }
        for (const cb::Transform* c : o.transform().children()) walk(c->object(), canvas, dim);
    }
    Painter(cb::Engine& e, glm::vec2 size) : engine(e), screen(size) {
        std::vector<cb::Canvas*> canvases;
        cb::canvasesInOrder(engine, canvases);
        bool adsDone = false;
        for (const cb::Canvas* c : canvases) {
            if (!adsDone && c->sortOrder > cb::kAdsSortOrder) ads(), adsDone = true;
            walk(c->object(), *c, false);
        }
        if (!adsDone) ads();
    }
    // A control a later image covers whole is out of reach (an overlay's backdrop over the menu).
    bool covered(std::size_t k) const {
        for (std::size_t j = k + 1; j < layers.size(); ++j)
            if (layers[j].kind != Layer::Words && layers[j].colour.a > 0.0f && inside(layers[k].rect, layers[j].rect) &&
                !(layers[j].object && layers[k].object && layers[j].object->parent() == layers[k].object))
                return true;
        return false;
    }
};

// ---- contrast, by the relative luminance of the web's accessibility guidelines ----

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(glm::vec3 c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }
double contrast(glm::vec3 a, glm::vec3 b) {
    const double la = luminance(glm::clamp(a, 0.0f, 1.0f)), lb = luminance(glm::clamp(b, 0.0f, 1.0f));
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
glm::vec3 over(glm::vec4 top, glm::vec3 under) { return glm::vec3(top) * top.a + under * (1.0f - top.a); }

struct Reading {
    double worst = 21.0;  // over the points looked at and what lies behind
    double best = 1.0;
};

// A text's contrast at a point: composited as the window blends, over a bottom that is the
// cleared screen, or anything when a 3D view or a picture lies there (tried as black and white).
Reading readAt(const Painter& p, std::size_t text, glm::vec2 point, std::optional<glm::vec3> clearColour) {
    Reading out{21.0, 1.0};
    for (float extreme : {0.0f, 1.0f}) {
        glm::vec3 bg = clearColour.value_or(glm::vec3(extreme));
        glm::vec3 ink{0.0f};
        bool inkShown = false;
        for (std::size_t k = 0; k < p.layers.size(); ++k) {
            const Layer& l = p.layers[k];
            if (k != text && (l.kind == Layer::Words || !l.rect.contains(point))) continue;
            if (k == text) {
                ink = over(l.colour, bg);
                inkShown = true;
                continue;
            }
            if (l.kind == Layer::Anything) {
                // A picture over the text hides it; under it, it may be any colour.
                if (inkShown) return {1.0, 1.0};
                bg = glm::vec3(extreme);
            } else {
                bg = over(l.colour, bg);
                if (inkShown) ink = over(l.colour, ink);
            }
        }
        const double r = contrast(ink, bg);
        out.worst = std::min(out.worst, r);
        out.best = std::max(out.best, r);
    }
    return out;
}

// The placements the game ships, as a run loads them.
struct LayoutTest : cbtest::EngineFixture {
    LayoutTest() : EngineFixture({}, cb::AdSettings::load(std::filesystem::path(CELLBLOCK_SOURCE_ASSETS) / "ads.json")) {
        cb::scenes::addGameScenes(engine);
    }

    void load(const char* scene) {
        engine.loadScene(scene);
        engine.applySceneSwitch();
        frames(1);
    }
    void click(const std::string& name) {
        named(name).getComponent<cb::Button>()->click();
        frames(1);
    }
    cb::game::GameManager_KW3& manager() { return *cb::game::GameManager_KW3::instance; }
    // The states of a level's controls the hand-overs bring: what each story's last step shows.
    void handOver(int level) {
        if (level == 3) {
            named("Boarding Soldier").getComponent<cb::game::ResetPos>()->storyEnd();
        } else if (level == 8) {
            manager().planCanvas->setActive(true);
            manager().gamePlayButtons->setActive(true);
        } else if (level != 1) {
            manager().drvCanvas->setActive(true);
            manager().gamePlayButtons->setActive(true);
            manager().map->setLocalScale({0.7f, 0.7f, 1.0f});
        }
        frames(2);
    }

    // Every screen, in the order a player meets them; `check` looks at each.
    void everyScreen(const std::function<void(const std::string&)>& check) {
        // Start-up: the consent panels, then the splash with the banner it asks for.
        load("Startup");
        check("consent, unticked");
        click("Tick Button");
        check("consent, ticked");
        click("Consent OK Button");
        frames(2);
        check("splash");
        // The menu as the splash hands over to it (the facade and its banner kept), every mode and
        // level open to reach every panel.
        engine.prefs().setInt(cb::progress::kLevelLock, 10);
        engine.prefs().setInt(cb::progress::kModeSelection, 2);
        seconds(6.5);
        ASSERT_EQ(engine.activeSceneName(), "GUI");
        seconds(4.0);  // the buttons have slid in
        check("main menu");
        click("Exit Button");
        check("exit question");
        click("No Button");
        click("Settings Button");
        check("settings");
        click("Settings Close Button");
        click("Privacy Button");
        check("privacy policy");
        click("Privacy Close Button");
        click("Play Button");
        seconds(2.0);
        check("mode selection");
        for (int m = 1; m <= 2; ++m) {
            click("Mode " + std::to_string(m) + " Button");
            seconds(1.0);
            check("level selection " + std::to_string(m));
            click("Level Back Button " + std::to_string(m));
            seconds(2.0);
        }
        click("Mode 1 Button");
        click("Level 1 Button");
        frames(3);
        check("loading");

        // Each level's vehicle: its briefing, its controls, and on the jeep's level pause and the
        // three ends.
        for (int level : {1, 3, 5, 8}) {
            cb::progress::chooseLevel(engine.prefs(), level);
            load("GamePlay");
            frames(5);
            const std::string n = "level " + std::to_string(level);
            check(n + " briefing");
            click("Start Button");
            handOver(level);
            check(n + " controls");
            if (level == 3) {
                named("Submarine Up Button").getComponent<cb::Button>()->click();
                seconds(4.5);  // the down button's turn
                check(n + " controls, diving");
            }
        }
        cb::progress::chooseLevel(engine.prefs(), 1);
        load("GamePlay");
        frames(5);
        click("Start Button");
        click("Pause Button");
        check("paused");
        click("Resume Button");
        manager().Success();
        frames(2);
        check("mission complete");
        load("GamePlay");
        frames(5);
        click("Start Button");
        cb::game::TimeController::instance->timeToCompleteLevel = 0.05f;
        frames(10);
        check("time's up");
        seconds(5.5);
        ASSERT_TRUE(manager().failPannel->activeInHierarchy());
        check("mission failed");
    }
};

TEST_F(LayoutTest, NoTwoControlsOverlapAndNoneLeavesTheScreenAtAnyShape) {
    int screens = 0;
    everyScreen([&](const std::string& screen) {
        ++screens;
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(screen + " at " + shape.name);
            const Painter p(engine, shape.size);
            const UiRect whole{glm::vec2(0.0f), shape.size};
            std::vector<std::size_t> reachable;
            for (std::size_t k = 0; k < p.layers.size(); ++k)
                if (p.layers[k].control && !p.covered(k)) reachable.push_back(k);
            EXPECT_FALSE(reachable.empty());
            for (std::size_t i = 0; i < reachable.size(); ++i) {
                const Layer& a = p.layers[reachable[i]];
                EXPECT_TRUE(inside(a.rect, whole)) << a.name << " leaves the screen: " << a.rect.min.x << "," << a.rect.min.y
                                                   << " to " << a.rect.max.x << "," << a.rect.max.y;
                for (std::size_t j = i + 1; j < reachable.size(); ++j) {
                    const Layer& b = p.layers[reachable[j]];
                    EXPECT_FALSE(overlap(a.rect, b.rect)) << a.name << " and " << b.name << " overlap";
                }
            }
        }
    });
    EXPECT_EQ(screens, 24);
}

TEST_F(LayoutTest, EveryTextStandsOutFromWhatIsBehindIt) {
    everyScreen([&](const std::string& screen) {
        // The menu and the start-up screens clear to a colour; a level's 3D view may be anything.
        std::optional<glm::vec3> clearColour = glm::vec3(0.05f, 0.05f, 0.07f);
        for (cb::Component* cam : engine.findComponents(cb::Camera::staticType()))
            if (cam->isLive()) clearColour.reset();
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(screen + " at " + shape.name);
            const Painter p(engine, shape.size);
            for (std::size_t k = 0; k < p.layers.size(); ++k) {
                const Layer& t = p.layers[k];
                if (t.kind != Layer::Words) continue;
                // Where the glyphs lie: around the middle of the text's box.
                const glm::vec2 c = t.rect.center(), h = t.rect.size() * 0.25f;
                Reading r{21.0, 1.0};
                for (glm::vec2 d : {glm::vec2(0), glm::vec2(-h.x, 0), glm::vec2(h.x, 0), glm::vec2(0, -h.y), glm::vec2(0, h.y)}) {
                    const Reading at = readAt(p, k, c + d, clearColour);
                    r.worst = std::min(r.worst, at.worst);
                    r.best = std::max(r.best, at.best);
                }
                // Readable, or hidden whole beneath something drawn over it: never a ghost.
                if (r.best <= 1.01) continue;
                EXPECT_GE(r.worst, 4.5) << t.name << " reads at " << r.worst << ":1";
            }
        }
    });
}

}  // namespace
