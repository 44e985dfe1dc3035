#pragma once
// Methods a component offers by name: timed calls, animation end callbacks
// and bridge messages name them as text. Each class lists its own:
//
//   const rl::MethodTable& Methods() const override {
//       static const auto table = rl::MethodTable::Of<GameManager>({
//           {"InvokeFade", &GameManager::InvokeFade},
//           {"DelayedLoad", &GameManager::DelayedLoad},
//       });
//       return table;
//   }
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

class Component;

class MethodTable {
public:
    using Call = std::function<void(Component&, const std::string& arg)>;

    template <class T>
    struct Entry {
        std::string name;
        Call call;
        Entry(std::string n, void (T::*m)()) : name(std::move(n)), call([m](Component& c, const std::string&) { (static_cast<T&>(c).*m)(); }) {}
        Entry(std::string n, void (T::*m)(const std::string&))
            : name(std::move(n)), call([m](Component& c, const std::string& a) { (static_cast<T&>(c).*m)(a); }) {}
        Entry(std::string n, void (T::*m)(std::string))
            : name(std::move(n)), call([m](Component& c, const std::string& a) { (static_cast<T&>(c).*m)(a); }) {}
    };

    template <class T>
    static MethodTable Of(std::initializer_list<Entry<T>> entries, const MethodTable* base = nullptr) {
        MethodTable t;
        if (base) t.entries_ = base->entries_;
        for (auto& e : entries) t.entries_.push_back({e.name, e.call});
        return t;
    }

    const Call* Find(std::string_view name) const {
        for (auto& e : entries_)
            if (e.first == name) return &e.second;
        return nullptr;
    }
    bool Empty() const { return entries_.empty(); }

private:
    std::vector<std::pair<std::string, Call>> entries_;
};

}  // namespace rl
