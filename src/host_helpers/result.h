#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kestovar {

// Why something failed, in the words the page or the log shows.
struct Failure {
    std::string text;
};

// What converts to the value of a Result<T>: anything that converts to T, except a failure.
template <class U, class T>
concept value_for = std::convertible_to<U, T> && !std::same_as<std::remove_cvref_t<U>, Failure>;

// What a host function that can fail gives: its value, or the text of why it failed.
// A value converts to a success; `Failure{"..."}` to a failure.
template <class T>
class [[nodiscard]] Result {
public:
    template <value_for<T> U = T>
    Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const std::string& error() const& { return std::get<1>(state_).text; }
    std::string error() && { return std::get<1>(std::move(state_)).text; }

private:
    std::variant<T, Failure> state_;
};

// Nothing on success, or the text of why it failed.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure.text)) {}

    bool ok() const { return !failure_; }
    const std::string& error() const& { return failure_.value(); }
    std::string error() && { return std::move(failure_).value(); }

private:
    std::optional<std::string> failure_;
};

}  // namespace kestovar
