#pragma once
// Stores the title's game identifier, which names the start-up screen's pictures.
#include <string>

#include "platform/core/component.hpp"

namespace cb::game {

class GameId : public Component {
    CB_CLASS(GameId)
    std::string gameid;

    void onCreate() override;
};

}  // namespace cb::game
