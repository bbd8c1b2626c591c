#include "menus/WeaponPresenter.h"

#include "platform/engine/Reflect.h"

namespace menus {

void WeaponPresenter::Register(engine::TypeRegistry& types) {
    engine::RegisterComponent<WeaponPresenter>(types, "WeaponPresenter")
        .Field("rotationSpeed", &WeaponPresenter::rotationSpeed);
}

void WeaponPresenter::Update() {
    // The down axis times the turn of this frame, in the object's own space.
    transform().Rotate(math::Vector3(0.0f, -(rotationSpeed * world().time.DeltaTime()), 0.0f));
}

}  // namespace menus
