#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"

namespace ads {

/// One SDK callback with its arguments. The SDK raises it on the main thread from its per-frame
/// delivery, never inside the call that caused it.
///
/// Handlers run in the order added. A handler added during a raise is first called by the next raise;
/// one removed during a raise is not called again. A member-function handler on an engine object is
/// skipped and dropped once that object is destroyed, so a component need not unsubscribe.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    /// Adds a handler; returns an id for `Remove`.
    int Add(Handler handler) { return AddEntry(std::move(handler), nullptr); }

    /// Adds `method` on `target`; guarded by the target's lifetime when it is an engine object.
    template <class T>
    int Add(T* target, void (T::*method)(Args...)) {
        std::shared_ptr<engine::ObjectHandle> guard;
        if constexpr (std::is_base_of_v<engine::Object, T>)
            guard = static_cast<const engine::Object*>(target)->Handle();
        return AddEntry([target, method](Args... args) { (target->*method)(args...); }, std::move(guard));
    }

    /// Removes the handler with this id; unknown ids are ignored.
    void Remove(int id) {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if ((*it)->id == id) {
                (*it)->removed = true;
                entries.erase(it);
                return;
            }
    }

    /// Calls every handler. Used by the SDK's delivery only.
    void Raise(Args... args) {
        if (entries.empty()) return;
        const std::vector<std::shared_ptr<Entry>> snapshot = entries;
        for (const auto& e : snapshot) {
            if (e->removed) continue;
            if (e->guard && !e->guard->object) {
                Remove(e->id);
                continue;
            }
            e->fn(args...);
        }
    }

    /// Number of handlers added and not removed.
    std::size_t Count() const { return entries.size(); }

private:
    struct Entry {
        int id = 0;
        Handler fn;
        std::shared_ptr<engine::ObjectHandle> guard;
        bool removed = false;
    };
    int AddEntry(Handler fn, std::shared_ptr<engine::ObjectHandle> guard) {
        auto e = std::make_shared<Entry>();
        e->id = nextId++;
        e->fn = std::move(fn);
        e->guard = std::move(guard);
        entries.push_back(std::move(e));
        return nextId - 1;
    }
    std::vector<std::shared_ptr<Entry>> entries;
    int nextId = 1;
};

}  // namespace ads
