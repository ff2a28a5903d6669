#include "startup/ads_consent_first_controller.hpp"

#include <memory>

#include "platform/render/sprite.hpp"
#include "platform/render/texture.hpp"
#include "platform/system/application.hpp"
#include "platform/system/file_request.hpp"
#include "platform/ui/image.hpp"
#include "services/plexo_ads.hpp"

namespace cb::game {

CB_REGISTER(AdsConsentFirstController, Component) {
    t.field("consentad_untickpanel", &AdsConsentFirstController::consentad_untickpanel);
    t.field("consenttad_tickpanel", &AdsConsentFirstController::consenttad_tickpanel);
    t.field("UserSplash", &AdsConsentFirstController::UserSplash);
    // A static member has no pointer-to-member for t.field, so it is exposed through a getter and
    // a setter.
    t.property("firstcount", [](const AdsConsentFirstController&) { return AdsConsentFirstController::firstcount; },
               [](AdsConsentFirstController&, std::int32_t v) { AdsConsentFirstController::firstcount = v; });
    t.field("imagePath1", &AdsConsentFirstController::imagePath1);
    t.field("imagePath2", &AdsConsentFirstController::imagePath2);
    t.op("On_tickbutton", &AdsConsentFirstController::On_tickbutton);
    t.op("On_Untickbutton", &AdsConsentFirstController::On_Untickbutton);
    t.op("On_consentokbutton", &AdsConsentFirstController::On_consentokbutton);
    t.op("On_withdraw", &AdsConsentFirstController::On_withdraw);
    t.op("On_consentokMainbutton", &AdsConsentFirstController::On_consentokMainbutton);
}

namespace {
constexpr std::string_view kConsentAd = "ConsentAd";
constexpr std::string_view kGameId = "GameId";
constexpr double kMenuWait = 6.0;
constexpr int kMenuBuildIndex = 1;
// The pictures fill the screen: 2048 on a side is sharp up to a 1440p screen and costs 16 MiB at most.
constexpr int kPictureSide = 2048;

// The error_code overload reports failure without throwing, and the path is then used as it was
// given.
std::filesystem::path absoluteFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(dir, ec);
    return ec ? dir : abs;
}
}  // namespace

// Only the folder is escaped; the identifier and the name are appended as they are, with no
// separator between them. On a phone, folder "/data/app", identifier "g7" and "UserSplash.jpg"
// give "/data/app/g7UserSplash.jpg".
std::string pictureLocation(Platform platform, const std::filesystem::path& dataDir, std::string_view gameId,
                            std::string_view fileName) {
    const std::string folder = absoluteFolder(dataDir).string();
    // A file address decodes percent escapes, so a folder named "50%off" must be escaped to survive.
    std::string out = platform == Platform::Phone ? folder : "file:///" + escapeForFileAddress(folder);
    out += '/';
    out += gameId;
    out += fileName;
    return out;
}

// The identifier becomes part of a file name: it must not reach another folder. '%' is refused
// too, since a file address decodes percent escapes into separators and dots.
std::optional<std::string> refusedGameId(std::string_view gameId) {
    for (char c : gameId) {
        // Plain char may be signed, and then a UTF-8 byte such as 0xC3 would be -61 and count as a
        // control character. As unsigned it is 195 and passes.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == '%' || u < 0x20 || u == 0x7f)
            return "game identifier \"" + std::string(gameId) + "\" refused: it holds a path separator or escape";
    }
    // Two dots together are refused anywhere, so "a..b" fails while "a.b" passes.
    if (gameId.find("..") != std::string_view::npos)
        return "game identifier \"" + std::string(gameId) + "\" refused: it holds \"..\"";
    return std::nullopt;
}

std::string AdsConsentFirstController::location(std::string_view fileName) const {
    return pictureLocation(engine().config().platform, engine().config().dataDir, engine().prefs().getText(kGameId),
                           fileName);
}

// Only swaps the two panels; the stored consent changes in the ok and withdraw handlers.
void AdsConsentFirstController::On_tickbutton() {
    consenttad_tickpanel->setActive(true);
    consentad_untickpanel->setActive(false);
}

void AdsConsentFirstController::On_Untickbutton() {
    consenttad_tickpanel->setActive(false);
    consentad_untickpanel->setActive(true);
}

void AdsConsentFirstController::On_consentokbutton() {
    UserSplash->setActive(true);
    consentad_untickpanel->setActive(false);
    consenttad_tickpanel->setActive(false);
    // Besides skipping the panels at the next start, this keeps a consent picture that finishes
    // loading late from bringing the unticked panel back, because loadPicture() reads the value
    // again at its end.
    engine().prefs().setInt(kConsentAd, 1);
    startRoutine(waitForMenu());
}

// Nothing on screen changes now; the next start shows the consent panels again.
void AdsConsentFirstController::On_withdraw() { engine().prefs().setInt(kConsentAd, 0); }

void AdsConsentFirstController::On_consentokMainbutton() { engine().prefs().setInt(kConsentAd, 1); }

void AdsConsentFirstController::onFirstFrame() {
    if (engine().prefs().getInt(kConsentAd) != 0) {
        consentad_untickpanel->setActive(false);
        startSplashPicture();
        startRoutine(waitForMenu());
    } else {
        // Loaded even though the next call hides the splash, so that its picture can be in place
        // when On_consentokbutton() shows it.
        startSplashPicture();
        startFirstConsentPicture();
        startSecondConsentPicture();
    }
}

void AdsConsentFirstController::startSplashPicture() {
    imagePath2 = location("UserSplash.jpg");
    startRoutine(loadPicture(imagePath2, UserSplash, false));
}

void AdsConsentFirstController::startFirstConsentPicture() {
    UserSplash->setActive(false);
    imagePath1 = location("ConsentS1.jpg");
    startRoutine(loadPicture(imagePath1, consentad_untickpanel, true));
}

void AdsConsentFirstController::startSecondConsentPicture() {
    imagePath2 = location("ConsentS2.jpg");
    startRoutine(loadPicture(imagePath2, consenttad_tickpanel, false));
}

// The location is a parameter, so a later change of imagePath2 leaves a running load alone.
Routine AdsConsentFirstController::loadPicture(std::string where, Handle<SceneObject> target, bool showUntickedPanel) {
    Texture& texture = object().scene().createAsset<Texture>("Picture " + where);
    texture.fill(512, 512, {0.0f, 0.0f, 0.0f, 0.0f});
    const Handle<Texture> picture(texture);

    const std::string refusal = refusedGameId(engine().prefs().getText(kGameId)).value_or(std::string());
    std::unique_ptr<FileRequest> request;
    if (refusal.empty()) {
        // Confined to the data folder as well, whatever the location spells.
        request = std::make_unique<FileRequest>(where, absoluteFolder(engine().config().dataDir));
        while (!request->done()) co_await NextFrame();
    }
    const std::string error = refusal.empty() ? request->error() : refusal;
    if (!error.empty()) {
        log::warning("filenotfound" + error);
        co_return;
    }
    // Refused from its header: decoding a huge picture would take gigabytes before failing.
    if (const std::string refused = Texture::sizeRefusal(request->bytes()); !refused.empty()) {
        log::warning("filenotfound" + where + ": " + refused);
        co_return;
    }
    // Kept no larger than the screen shows it: three 8192x4096 pictures took 406 MB.
    picture->decode(request->bytes(), kPictureSide);
    request.reset();

    SceneObject& shown = *target;
    if (Image* image = shown.getComponent<Image>()) {
        image->setEnabled(true);
        Sprite& sprite = shown.scene().createAsset<Sprite>(picture);
        sprite.name = where;
        sprite.rect = {0.0f, 0.0f, static_cast<float>(picture->width()), static_cast<float>(picture->height())};
        sprite.pivot = {0.5f, 0.5f};
        sprite.pixelsPerUnit = 128.0f;
        image->sprite = &sprite;
    }
    if (showUntickedPanel && engine().prefs().getInt(kConsentAd) == 0) consentad_untickpanel->setActive(true);
}

Routine AdsConsentFirstController::waitForMenu() {
    // The facade catches the SDK's failures itself; only a missing facade is this screen's to report.
    if (PlexoAds* ads = PlexoAds::Instance())
        ads->ShowBigBannerTopLeft();
    else
        log::warning("Pre Splash Screen Fail ShowBigBannerTopLeft");
    // Reached with or without a banner, so a failed ad does not hold the player back from the
    // menu.
    co_await WaitSeconds(kMenuWait);
    engine().loadScene(kMenuBuildIndex);
}

}  // namespace cb::game
