#pragma once
// The local ad-mediation SDK. The game reaches it only through its ads facade. It keeps a record
// of every call for tests and scenarios; headless it draws nothing (the window shows banners).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/engine.hpp"
#include "platform/ui/canvas.hpp"

namespace cb {

enum class AdType { Banner, Interstitial, Rewarded, Native, Icon };
enum class AdSize { Smart, Standard, Large, Rectangle, FullScreen };
enum class ScreenCorner { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

struct AdPlacement {
    AdType type = AdType::Banner;
    AdSize size = AdSize::Smart;
    ScreenCorner corner = ScreenCorner::BottomCenter;
    friend bool operator==(const AdPlacement&, const AdPlacement&) = default;
};

// Where a placement shows on a screen of that size in pixels (top-left origin, y down): its size
// in density-independent pixels, a 540 of them to the screen's height, at its corner. A smart
// banner spans the width, a full-screen one the whole screen.
UiRect adPlacementRect(const AdPlacement& placement, glm::vec2 screen);
// The native ad's box: the placement's corner, 300 x 120.
UiRect nativeAdRect(const AdPlacement& placement, glm::vec2 screen);
inline float adDensity(glm::vec2 screen) { return screen.y / 540.0f; }

// What the SDK reports on its own, after the call that caused it (on the next frame).
enum class AdNotice {
    Initialized,
    InterstitialShown,
    InterstitialClicked,
    VideoShown,
    VideoClicked,
    RewardedShown,
    RewardedCompleted,
    RewardedClicked,
    PopupShown,
    NativeLoaded,
    NativeFailedToLoad,
};
const char* adNoticeName(AdNotice notice);

// Thrown by every call while the failure switch is on.
class AdSdkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The placement table and the store links, from assets/ads.json.
struct AdSettings {
    std::map<int, AdPlacement> placements;
    AdPlacement fallback;  // for placement indexes the table does not list
    std::string rateLink;
    std::string moreGamesLink;

    // A file past either cap is refused whole, before it is parsed into memory.
    static constexpr std::size_t kMaxBytes = 64u << 10;
    static constexpr int kMaxDepth = 16;  // the table itself needs 3

    static AdSettings defaults();
    // Defaults for whatever is missing; a damaged text gives the defaults and `error` set.
    static AdSettings parse(std::string_view json, std::string& error);
    // A missing or damaged file is logged as a warning and gives the defaults.
    static AdSettings load(const std::filesystem::path& file);
};

class AdMediationSdk : public Service, public System {
public:
    static constexpr std::size_t kRecordKept = 512;

    // With an engine, notices are delivered once per frame; without one, by deliverNotices().
    explicit AdMediationSdk(AdSettings settings = AdSettings::defaults(), Engine* engine = nullptr);
    ~AdMediationSdk() override;

    // ---- what the facade calls ----
    void initialize(bool consent);
    void loadRewardedVideo(int placement);
    bool isRewardedVideoAvailable(int placement);
    void showBanner(int placement);
    void hideBanner();
    void showInterstitial(int placement);
    void showRewardedVideo(int placement);
    void showNativeAd(SceneObject& panel, int placement);
    void hideNativeAd(int placement);
    void showIconAd(SceneObject& icon, int placement);
    void destroyIconAd(SceneObject& icon, int placement);
    std::string rateLink();
    std::string moreGamesLink();

    // ---- notices ----
    using NoticeHandler = std::function<void(AdNotice)>;
    // With an owner, the subscription ends by itself once the owner is destroyed.
    int subscribe(NoticeHandler handler, Handle<Entity> owner = {});
    void unsubscribe(int token);
    // Queues a notice as if the network had sent it (a player's click on an ad, for tests).
    void post(AdNotice notice) { pending_.push_back(notice); }
    void deliverNotices();
    void frameUpdate(double) override { deliverNotices(); }

    // ---- for tests, scenarios and the window ----
    void setFailing(bool failing) { failing_ = failing; }
    bool failing() const { return failing_; }
    // Calls refused by the failure switch, so a run can be held to one log line per failure.
    std::uint64_t refused() const { return refused_; }
    // One text per call that went through, e.g. "show-banner 3"; failed calls are not recorded.
    // Holds at least the last kRecordKept calls, never much more, so a long run does not grow it.
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    const AdSettings& settings() const { return settings_; }
    const AdPlacement& placement(int index) const;
    bool initialized() const { return initialized_; }
    std::optional<bool> consent() const { return consent_; }
    std::optional<int> bannerShowing() const { return banner_; }
    // Where the banner and the native ad that are up show on a screen of that size.
    std::optional<UiRect> bannerRect(glm::vec2 screen) const;
    std::optional<UiRect> nativeRect(glm::vec2 screen) const;
    std::optional<int> nativeShowing() const { return native_; }
    bool iconShowing(const SceneObject& icon) const;

private:
    void enter(const std::string& call);

    AdSettings settings_;
    Engine* engine_;
    bool failing_ = false;
    std::uint64_t refused_ = 0;
    bool initialized_ = false;
    std::optional<bool> consent_;
    std::optional<int> banner_;
    std::optional<int> native_;
    std::set<int> rewardedReady_;
    std::vector<Handle<SceneObject>> icons_;
    std::vector<std::string> calls_;
    std::vector<AdNotice> pending_;
    std::vector<AdNotice> delivering_;
    struct Subscription {
        int token;
        NoticeHandler handler;
        Handle<Entity> owner;
        bool owned;
    };
    std::vector<Subscription> subscriptions_;
    int nextToken_ = 1;
};

}  // namespace cb
