#ifndef PLATFORM_PROPERTY_H
#define PLATFORM_PROPERTY_H

#include <concepts>
#include <functional>
#include <ostream>
#include <utility>

// A value with a change hook, so that `Bar->Position = 50` can both store the
// value and tell the window system, the way form-library properties do.
template <class T>
class Property {
public:
    using Changed = std::function<void()>;

    explicit Property(T initial = T{}, Changed changed = {})
        : value_(std::move(initial)), changed_(std::move(changed)) {}
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    // Assigning the value it already has is a no-op, so a hook never runs
    // (and a timer never restarts) without a real change.
    Property& operator=(T value) {
        if constexpr (std::equality_comparable<T>) {
            if (value == value_) return *this;
        }
        value_ = std::move(value);
        if (changed_) changed_();
        return *this;
    }

    operator const T&() const { return value_; }
    const T& Get() const { return value_; }

    // For the owning component: store a corrected value without notifying.
    void Store(T value) { value_ = std::move(value); }

    friend bool operator==(const Property& p, const T& v) { return p.value_ == v; }
    friend std::ostream& operator<<(std::ostream& os, const Property& p) { return os << p.value_; }

private:
    T value_;
    Changed changed_;
};

#endif
