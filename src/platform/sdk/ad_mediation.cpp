/*
 * Simulates an ad SDK in memory and works out where its ads sit on the screen. Settings come from
 * JSON laid over built-in values, so a bad part of the file loses only itself. The SDK-style calls
 * start with enter(), which either records the call or throws before any state has changed. What
 * is on show is kept as plain state, which the rectangle queries combine with the settings.
 * Notices waiting in pending_ reach subscribers only when deliverNotices() runs.
 */
#include "platform/sdk/ad_mediation.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/bounded_json.hpp"

namespace cb {

namespace {
// The position in the table becomes the enum value: "rectangle" is entry 3 of kSizeNames, so it
// gives static_cast<AdSize>(3). The match is exact, including case, and without one `out` keeps
// its old value.
template <class E, std::size_t N> bool lookUp(const char* const (&names)[N], const std::string& text, E& out) {
    for (std::size_t k = 0; k < N; ++k)
        if (text == names[k]) {
            out = static_cast<E>(k);
            return true;
        }
    return false;
}
// These three tables must stay in the order of their enums' values, because lookUp() casts the
// index. A name inserted in the middle would silently shift the meaning of those after it.
const char* const kTypeNames[] = {"banner", "interstitial", "rewarded", "native", "icon"};
const char* const kSizeNames[] = {"smart", "standard", "large", "rectangle", "fullscreen"};
const char* const kCornerNames[] = {"top-left", "top-center", "top-right", "bottom-left", "bottom-center", "bottom-right", "center"};

// Names a bad member without dumping it: a hostile value can be huge or nested without end.
std::string describeBad(const nlohmann::json& v) {
    // An array gives "(an array, not a text)", a number "(a number, not a text)".
    if (!v.is_string()) return std::string(v.is_array() || v.is_object() ? "(an " : "(a ") + v.type_name() + ", not a text)";
    const std::string& text = v.get_ref<const std::string&>();
    constexpr std::size_t kShown = 40;
    // The limit counts bytes, not characters. Going back through a JSON value makes dump() add
    // quotes and escape control characters, so a line break in the text cannot split the log line.
    const nlohmann::json shown = text.size() > kShown ? text.substr(0, kShown) : text;
    // The cut may split a character; replace it rather than throw.
    return shown.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + (text.size() > kShown ? "..." : "");
}

// Reads one placement over `base`; returns an error text for the first bad member.
std::string readPlacement(const nlohmann::json& j, AdPlacement& p) {
    // Members are written into `p` as they are read, so an error at "corner" can leave a new type
    // and size behind. Callers therefore pass a copy and keep it only when the returned text is
    // empty. Absent members keep what `p` already held.
    if (!j.is_object()) return "a placement must be an object";
    // The is_string() test has to come first, since get<std::string>() throws on any other kind of
    // value.
    if (auto it = j.find("type"); it != j.end())
        if (!it->is_string() || !lookUp(kTypeNames, it->get<std::string>(), p.type)) return "unknown ad type " + describeBad(*it);
    if (auto it = j.find("size"); it != j.end())
        if (!it->is_string() || !lookUp(kSizeNames, it->get<std::string>(), p.size)) return "unknown ad size " + describeBad(*it);
    if (auto it = j.find("corner"); it != j.end())
        if (!it->is_string() || !lookUp(kCornerNames, it->get<std::string>(), p.corner)) return "unknown screen corner " + describeBad(*it);
    return {};
}
// Y grows downwards from the top edge. A 320x50 box at BottomCenter of an 800x600 screen starts at
// x = (800 - 320) / 2 = 240 and y = 600 - 50 = 550, and ends at 560, 600.
UiRect boxAt(ScreenCorner corner, glm::vec2 size, glm::vec2 screen) {
    // Without this cut, a box larger than the screen would get a negative start at the right,
    // bottom and centred positions.
    size = glm::min(size, screen);
    glm::vec2 at(0.0f);
    switch (corner) {
        case ScreenCorner::TopLeft: at = {0, 0}; break;
        case ScreenCorner::TopCenter: at = {(screen.x - size.x) * 0.5f, 0}; break;
        case ScreenCorner::TopRight: at = {screen.x - size.x, 0}; break;
        case ScreenCorner::BottomLeft: at = {0, screen.y - size.y}; break;
        case ScreenCorner::BottomCenter: at = {(screen.x - size.x) * 0.5f, screen.y - size.y}; break;
        case ScreenCorner::BottomRight: at = screen - size; break;
        case ScreenCorner::Center: at = (screen - size) * 0.5f; break;
    }
    return {at, at + size};
}
}  // namespace

// Sizes are chosen in density-independent units and multiplied by the density only at the end.
UiRect adPlacementRect(const AdPlacement& p, glm::vec2 screen) {
    const float dp = adDensity(screen);
    glm::vec2 size(320, 50);
    switch (p.size) {
        // Divided here because the final step multiplies again, which leaves the full screen
        // width. With a density of 2 and a screen 800 wide, 400x50 becomes 800x100.
        case AdSize::Smart: size = {screen.x / dp, 50}; break;
        case AdSize::Standard: size = {320, 50}; break;
        case AdSize::Large: size = {320, 100}; break;
        case AdSize::Rectangle: size = {300, 250}; break;
        // Returns early, so neither the density nor the corner plays a part.
        case AdSize::FullScreen: return {glm::vec2(0.0f), screen};
    }
    return boxAt(p.corner, size * dp, screen);
}

// Only the corner of the placement counts here; its type and size are ignored in favour of a fixed
// 300x120 box.
UiRect nativeAdRect(const AdPlacement& p, glm::vec2 screen) { return boxAt(p.corner, glm::vec2(300, 120) * adDensity(screen), screen); }

const char* adNoticeName(AdNotice notice) {
    switch (notice) {
    case AdNotice::Initialized: return "initialized";
    case AdNotice::InterstitialShown: return "interstitial-shown";
    case AdNotice::InterstitialClicked: return "interstitial-clicked";
    case AdNotice::VideoShown: return "video-shown";
    case AdNotice::VideoClicked: return "video-clicked";
    case AdNotice::RewardedShown: return "rewarded-shown";
    case AdNotice::RewardedCompleted: return "rewarded-completed";
    case AdNotice::RewardedClicked: return "rewarded-clicked";
    case AdNotice::PopupShown: return "popup-shown";
    case AdNotice::NativeLoaded: return "native-loaded";
    case AdNotice::NativeFailedToLoad: return "native-failed-to-load";
    }
    // Reached only by a value that matches none of the cases. The switch has no default, so a
    // compiler that checks enum switches can point out a missing one.
    return "?";
}

// Placements 0 and 1 are the big banners of the menus, and 1 is the menu's own smart banner too
// (its build index): both keep to a bottom corner, which no menu panel's controls use. Every
// other screen gets a smart banner along the bottom.
AdSettings AdSettings::defaults() {
    AdSettings s;
    s.placements[0] = {AdType::Banner, AdSize::Large, ScreenCorner::BottomLeft};
    s.placements[1] = {AdType::Banner, AdSize::Large, ScreenCorner::BottomRight};
    // The level's: between the pedals, should a level ever ask for one.
    s.placements[2] = {AdType::Banner, AdSize::Standard, ScreenCorner::BottomCenter};
    // Serves any index without an entry of its own, and is also the base on which parse() builds
    // new placements.
    s.fallback = {AdType::Banner, AdSize::Smart, ScreenCorner::BottomCenter};
    s.rateLink = "https://play.google.com/store/apps/details?id=com.cellblock.run";
    s.moreGamesLink = "https://play.google.com/store/apps/developer?id=Cellblock+Games";
    return s;
}

// The result is usable even when `error` is set: reading goes on past a bad member, and only the
// first problem is reported.
AdSettings AdSettings::parse(std::string_view text, std::string& error) {
    error.clear();
    AdSettings s = defaults();
    // Refused unread past the cap, and while parsing a value nested deeper than the table can ever need.
    nlohmann::json j = parseBoundedJson(text, kMaxBytes, kMaxDepth, error);
    if (j.is_discarded()) return defaults();
    if (!j.is_object()) {
        error = "the top level must be an object";
        return defaults();
    }
    auto readLink = [&](const char* key, std::string& out) {
        if (auto it = j.find(key); it != j.end()) {
            if (it->is_string())
                out = it->get<std::string>();
            else if (error.empty())
                error = std::string(key) + " must be a text";
        }
    };
    readLink("rateLink", s.rateLink);
    readLink("moreGamesLink", s.moreGamesLink);
    // Must be read before "placements", whose new indices start from s.fallback. If the default
    // sets corner "top-center" and placement 7 only sets size "large", then 7 becomes a large
    // banner at the top centre.
    if (auto it = j.find("default"); it != j.end()) {
        AdPlacement p = s.fallback;
        if (std::string e = readPlacement(*it, p); e.empty())
            s.fallback = p;
        else if (error.empty())
            error = "default: " + e;
    }
    if (auto it = j.find("placements"); it != j.end()) {
        if (!it->is_object()) {
            if (error.empty()) error = "placements must be an object of index: placement";
        } else {
            for (auto& [key, value] : it->items()) {
                int index = 0;
                std::istringstream in(key);
                // The eof() test refuses keys with something left over: "12" is read to its end,
                // while "1.5" stops at the point. An empty or overflowing number fails the
                // extraction itself, and "-1" fails the sign test.
                if (!(in >> index) || !in.eof() || index < 0) {
                    if (error.empty()) error = "placement index " + describeBad(key) + " is not a whole number";
                    continue;
                }
                AdPlacement p = s.fallback;
                // An index that already has a placement is changed member by member, so a file can
                // move built-in placement 0 to another corner without repeating its size.
                if (auto old = s.placements.find(index); old != s.placements.end()) p = old->second;
                if (std::string e = readPlacement(value, p); e.empty())
                    s.placements[index] = p;
                else if (error.empty())
                    error = "placement " + key + ": " + e;
            }
        }
    }
    return s;
}

AdSettings AdSettings::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::warningf("ads: no settings at {}: using the built-in placements", file.string());
        return defaults();
    }
    // One byte past the cap is enough for parse() to refuse it; a huge file is never read whole.
    std::string text(kMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the stream's fail state, so the length comes from
    // gcount(). Without this resize, parse() would be given the zero bytes that pad the buffer.
    text.resize(static_cast<std::size_t>(in.gcount()));
    std::string error;
    AdSettings s = parse(text, error);
    if (!error.empty()) log::warningf("ads: {} is damaged ({}): its bad parts use the built-in values", file.string(), error);
    return s;
}

// `engine` may be null; the object is then not registered as a system.
AdMediationSdk::AdMediationSdk(AdSettings settings, Engine* engine) : settings_(std::move(settings)), engine_(engine) {
    // Both lists get room because deliverNotices() swaps them, so each takes its turn as the
    // queue.
    pending_.reserve(16);
    delivering_.reserve(16);
    if (engine_) engine_->addSystem(*this);
}

AdMediationSdk::~AdMediationSdk() {
    if (engine_) engine_->removeSystem(*this);
    if (refused_ > 0) log::infof("ads: the failure switch refused {} calls", refused_);
}

// Callers run this before touching their own state, so a refused call changes nothing but the
// refusal count and is missing from the record.
void AdMediationSdk::enter(const std::string& call) {
    if (failing_) {
        ++refused_;
        throw AdSdkError("ad SDK failure (switched on): " + call);
    }
    // Trimmed by halves: the oldest go in one move, not one by one on every call.
    if (calls_.size() >= 2 * kRecordKept) calls_.erase(calls_.begin(), calls_.begin() + kRecordKept);
    // The record holds at most 2 * kRecordKept calls, and a trim still leaves the latest
    // kRecordKept before this one is added.
    calls_.push_back(call);
}

void AdMediationSdk::initialize(bool consent) {
    enter(std::string("init consent=") + (consent ? "true" : "false"));
    initialized_ = true;
    consent_ = consent;
    post(AdNotice::Initialized);
}

void AdMediationSdk::loadRewardedVideo(int placement) {
    enter("load-rewarded " + std::to_string(placement));
    rewardedReady_.insert(placement);
}

// Even this query is recorded and can throw while the failure switch is on.
bool AdMediationSdk::isRewardedVideoAvailable(int placement) {
    enter("rewarded-available " + std::to_string(placement));
    return rewardedReady_.count(placement) > 0;
}

void AdMediationSdk::showBanner(int placement) {
    enter("show-banner " + std::to_string(placement));
    // There is one banner at a time: showing another placement replaces it, which is why
    // hideBanner() needs no index.
    banner_ = placement;
}

void AdMediationSdk::hideBanner() {
    enter("hide-banner");
    banner_.reset();
}

void AdMediationSdk::showInterstitial(int placement) {
    enter("show-interstitial " + std::to_string(placement));
    post(AdNotice::InterstitialShown);
}

void AdMediationSdk::showRewardedVideo(int placement) {
    enter("show-rewarded " + std::to_string(placement));
    // A video plays only once it was loaded; watching it uses it up.
    if (rewardedReady_.erase(placement) == 0) return;
    // Shown is posted ahead of completed, both within this call. A placement that was not loaded
    // posts neither.
    post(AdNotice::RewardedShown);
    post(AdNotice::RewardedCompleted);
}

void AdMediationSdk::showNativeAd(SceneObject&, int placement) {
    enter("show-native " + std::to_string(placement));
    native_ = placement;
    post(AdNotice::NativeLoaded);
}

void AdMediationSdk::hideNativeAd(int placement) {
    enter("hide-native " + std::to_string(placement));
    native_.reset();
}

void AdMediationSdk::showIconAd(SceneObject& icon, int placement) {
    enter("show-icon " + std::to_string(placement));
    // Drops handles whose object is gone, so the list does not collect dead entries as icons come
    // and go.
    std::erase_if(icons_, [](const Handle<SceneObject>& h) { return !h; });
    if (!iconShowing(icon)) icons_.emplace_back(icon);
}

void AdMediationSdk::destroyIconAd(SceneObject& icon, int placement) {
    enter("destroy-icon " + std::to_string(placement));
    std::erase_if(icons_, [&](const Handle<SceneObject>& h) { return !h || h.get() == &icon; });
}

// Computed afresh on each call, so the rectangle follows a change of screen size; empty while no
// banner is up.
std::optional<UiRect> AdMediationSdk::bannerRect(glm::vec2 screen) const {
    if (!banner_) return std::nullopt;
    return adPlacementRect(placement(*banner_), screen);
}

std::optional<UiRect> AdMediationSdk::nativeRect(glm::vec2 screen) const {
    if (!native_) return std::nullopt;
    return nativeAdRect(placement(*native_), screen);
}

bool AdMediationSdk::iconShowing(const SceneObject& icon) const {
    return std::any_of(icons_.begin(), icons_.end(), [&](const Handle<SceneObject>& h) { return h.get() == &icon; });
}

std::string AdMediationSdk::rateLink() {
    enter("rate-link");
    return settings_.rateLink;
}

std::string AdMediationSdk::moreGamesLink() {
    enter("more-link");
    return settings_.moreGamesLink;
}

// Never fails, as an unlisted index gets the fallback. The reference points into settings_, so it
// must not be kept across a change to them.
const AdPlacement& AdMediationSdk::placement(int index) const {
    auto it = settings_.placements.find(index);
    return it == settings_.placements.end() ? settings_.fallback : it->second;
}

int AdMediationSdk::subscribe(NoticeHandler handler, Handle<Entity> owner) {
    // Remembered now because later an empty handle and one whose owner has died would look the
    // same. Only an owned subscription ends with its owner.
    const bool owned = owner.id().index != 0;
    subscriptions_.push_back({nextToken_, std::move(handler), owner, owned});
    return nextToken_++;
}

void AdMediationSdk::unsubscribe(int token) {
    for (auto& s : subscriptions_)
        if (s.token == token) s.handler = nullptr;  // removed after delivery, never mid-iteration
}

void AdMediationSdk::deliverNotices() {
    // Also skips the clean-up at the end, so cancelled subscriptions stay in the list until a
    // delivery with notices.
    if (pending_.empty()) return;
    // Handlers run over a separate list, so a notice added to pending_ meanwhile waits for the
    // next call and cannot disturb this loop. The swap also hands pending_ an emptied vector that
    // keeps its capacity.
    delivering_.swap(pending_);
    for (AdNotice n : delivering_) {
        // Handlers may subscribe while running: index, never iterators.
        for (std::size_t k = 0; k < subscriptions_.size(); ++k) {
            // The size is read again on each pass, so a handler added during a notice still
            // receives that same notice.
            auto& s = subscriptions_[k];
            if (!s.handler || (s.owned && !s.owner)) continue;
            // Called through a copy: the handler may subscribe, which can reallocate the list and
            // leave `s` dangling, or unsubscribe itself, which would clear the function while it
            // runs.
            NoticeHandler h = s.handler;
            try {
                h(n);
            } catch (const std::exception& e) {
                log::errorf("ads: a handler of {} failed: {}", adNoticeName(n), e.what());
            }
        }
    }
    delivering_.clear();
    // Erasing waits until the loops are done, because removing an entry earlier would shift the
    // indices and skip a subscriber.
    std::erase_if(subscriptions_, [](const Subscription& s) { return !s.handler || (s.owned && !s.owner); });
}

}  // namespace cb
