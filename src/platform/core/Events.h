#pragma once
// Typed notices of what happens in a run (a haptic tap, a level won), for
// whatever follows the run as it goes, such as play's report. The facility
// calls (CallRecorder) are the run's record by name, read afterwards by
// dumps, reports and tests; a notice carries the same news as a value of its
// own type, so a listener reads fields instead of comparing names.
//
// A notice goes to the listeners of its type as it is sent, in the order
// they started listening, and nobody keeps it: one that nobody listens for
// costs a look-up. Listeners are added and dropped between sends, not from
// inside one.

#include <functional>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace throng {

class Events {
public:
    Events() = default;
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

    // Hears from the events while it lives; stops when dropped or reset.
    class Listening {
    public:
        Listening() = default;
        Listening(Listening&& o) noexcept : events_(std::exchange(o.events_, nullptr)), id_(o.id_) {}
        Listening& operator=(Listening&& o) noexcept {
            if (this != &o) {
                reset();
                events_ = std::exchange(o.events_, nullptr);
                id_ = o.id_;
            }
            return *this;
        }
        ~Listening() { reset(); }
        void reset() {
            if (events_) std::exchange(events_, nullptr)->drop(id_);
        }

    private:
        friend class Events;
        Listening(Events* events, std::size_t id) : events_(events), id_(id) {}
        Events* events_ = nullptr;
        std::size_t id_ = 0;
    };

    template <class E>
    void send(const E& notice) const {
        const auto it = listeners_.find(std::type_index(typeid(E)));
        if (it == listeners_.end()) return;
        for (const Listener& l : it->second) l.hear(&notice);
    }

    // `hear` is called with every E sent until the result is dropped, which
    // must happen before these events go.
    template <class E>
    [[nodiscard]] Listening listen(std::function<void(const E&)> hear) {
        const std::size_t id = ++lastId_;
        listeners_[std::type_index(typeid(E))].push_back(
            {id, [hear = std::move(hear)](const void* notice) { hear(*static_cast<const E*>(notice)); }});
        return Listening(this, id);
    }

private:
    struct Listener {
        std::size_t id;
        std::function<void(const void*)> hear;
    };

    void drop(std::size_t id) {
        for (auto& [type, list] : listeners_) std::erase_if(list, [id](const Listener& l) { return l.id == id; });
    }

    std::unordered_map<std::type_index, std::vector<Listener>> listeners_;
    std::size_t lastId_ = 0;
};

}  // namespace throng
