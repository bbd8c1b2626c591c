#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

/// The empty argument record every event passes.
struct EventArgs {
    static const EventArgs Empty;
};
inline const EventArgs EventArgs::Empty{};

/// A cross-object notification. Handlers take (Sender, const EventArgs&) and are added and removed by
/// identity: the same object and the same member function. Adding twice calls twice; removing takes
/// away the last matching entry. Raising with no handler does nothing.
///
/// A handler may add or remove handlers while the event is raised: handlers added during a raise are
/// first called by the next raise, and a handler removed during a raise is not called again, not even
/// later in the same raise. A handler whose target object has been destroyed is skipped and dropped.
template <class Sender>
class Event {
public:
    using Fn = void (*)(void*, Sender, const EventArgs&);

    template <class T>
    void Add(T* target, void (T::*method)(Sender, const EventArgs&)) {
        auto h = std::make_shared<Entry>();
        h->target = target;
        h->type = std::type_index(typeid(method));
        static_assert(sizeof(method) <= sizeof(h->key));
        std::memcpy(h->key, &method, sizeof(method));
        h->call = [target, method](Sender s, const EventArgs& e) { (target->*method)(s, e); };
        if constexpr (std::is_base_of_v<Object, T>) h->guard = static_cast<const Object*>(target)->Handle();
        entries.push_back(std::move(h));
    }

    template <class T>
    void Remove(T* target, void (T::*method)(Sender, const EventArgs&)) {
        unsigned char key[sizeof(Entry::key)] = {};
        std::memcpy(key, &method, sizeof(method));
        const std::type_index type(typeid(method));
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            Entry& h = **it;
            if (h.target == target && h.type == type && std::memcmp(h.key, key, sizeof(key)) == 0) {
                h.removed = true;
                entries.erase(std::next(it).base());
                return;
            }
        }
    }

    /// Calls every handler in the order added.
    void Raise(Sender sender, const EventArgs& args = EventArgs::Empty) {
        if (entries.empty()) return;
        const std::vector<std::shared_ptr<Entry>> snapshot = entries;
        for (const auto& h : snapshot) {
            if (h->removed) continue;
            if (h->guard && !h->guard->object) {
                DropDead();
                continue;
            }
            h->call(sender, args);
        }
    }

    /// Number of handlers currently added.
    std::size_t Count() const { return entries.size(); }
    bool IsEmpty() const { return entries.empty(); }
    void Clear() {
        for (auto& h : entries) h->removed = true;
        entries.clear();
    }

private:
    struct Entry {
        const void* target = nullptr;
        std::type_index type = std::type_index(typeid(void));
        alignas(void*) unsigned char key[2 * sizeof(void*)] = {};
        std::function<void(Sender, const EventArgs&)> call;
        std::shared_ptr<ObjectHandle> guard;
        bool removed = false;
    };
    void DropDead() {
        std::erase_if(entries, [](const std::shared_ptr<Entry>& h) {
            if (h->guard && !h->guard->object) {
                h->removed = true;
                return true;
            }
            return false;
        });
    }
    std::vector<std::shared_ptr<Entry>> entries;
};

/// A list of actions run in the order added: button clicks, popup buttons.
class ActionList {
public:
    using Action = std::function<void()>;
    void AddListener(Action a) { actions.push_back(std::make_shared<Action>(std::move(a))); }
    void RemoveAllListeners() { actions.clear(); }
    /// Runs every action; actions added while running wait for the next invocation.
    void Invoke() const {
        const auto snapshot = actions;
        for (const auto& a : snapshot)
            if (*a) (*a)();
    }
    std::size_t Count() const { return actions.size(); }

private:
    std::vector<std::shared_ptr<Action>> actions;
};

}  // namespace engine
