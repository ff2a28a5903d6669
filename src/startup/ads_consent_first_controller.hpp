#pragma once
// The start-up screen: a splash and, until the player agrees to ads, the consent panels. The
// pictures are files in the read-only data folder named by the stored game identifier. Once
// consent is given it waits 6 seconds under a big banner and loads the main menu (build index 1).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

// Where picture `fileName` of game `gameId` lives: the data folder, "/", the identifier, the name,
// with "file:///" in front except on phones.
std::string pictureLocation(Platform platform, const std::filesystem::path& dataDir, std::string_view gameId,
                            std::string_view fileName);
// Why an identifier may not name files (it would leave the data folder), or nothing when it may.
std::optional<std::string> refusedGameId(std::string_view gameId);

class AdsConsentFirstController : public Component {
    CB_CLASS(AdsConsentFirstController)
    Handle<SceneObject> consentad_untickpanel;  // shows "ConsentS1.jpg"
    Handle<SceneObject> consenttad_tickpanel;   // shows "ConsentS2.jpg"
    Handle<SceneObject> UserSplash;             // shows "UserSplash.jpg"
    static inline std::int32_t firstcount = 0;  // kept for the scene's sake; nothing reads it
    std::string imagePath1;
    std::string imagePath2;

    void On_tickbutton();
    void On_Untickbutton();
    void On_consentokbutton();
    void On_withdraw();
    void On_consentokMainbutton();

    void onFirstFrame() override;

private:
    std::string location(std::string_view fileName) const;
    void startSplashPicture();
    void startFirstConsentPicture();
    void startSecondConsentPicture();
    Routine loadPicture(std::string location, Handle<SceneObject> target, bool showUntickedPanel);
    Routine waitForMenu();
};

}  // namespace cb::game
