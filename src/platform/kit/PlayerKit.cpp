/*
 * Passes one type registry to the Register function of each player component, so a single call
 * makes them available to scene data; a component added to the kit needs its own line here.
 */
#include "platform/kit/PlayerKit.h"

#include "platform/kit/GunComponent.h"
#include "platform/kit/InputLocks.h"
#include "platform/kit/LookController.h"
#include "platform/kit/OriginShifter.h"
#include "platform/kit/PlayerArsenal.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/SightsZoom.h"

namespace kit {

void RegisterPlayerKit(engine::TypeRegistry& types) {
    PlayerCharacter::Register(types);
    PlayerMover::Register(types);
    PlayerArsenal::Register(types);
    GunComponent::Register(types);
    InputLocks::Register(types);
    LookController::Register(types);
    SightsZoom::Register(types);
    OriginShifter::Register(types);
}

}  // namespace kit
