#pragma once
// Places a copy of an environment template at its own spot when it is created.
#include "platform/core/component.hpp"
#include "platform/core/object_template.hpp"

namespace cb::game {

class StartGame : public Component {
    CB_CLASS(StartGame)
    Handle<ObjectTemplate> Environment;

    void onCreate() override;
};

}  // namespace cb::game
