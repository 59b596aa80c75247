#pragma once

#include <cerrno>
#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace kestovar {

// Why something failed: the text the page or the log shows, and a code a caller can act on: an errno value, or one
// of a module's own reasons. Both are always given, so that no failure goes without a code.
struct Failure {
    Failure(std::string text, std::error_code code) : text(std::move(text)), code(code) {}

    // The same failure, naming `value` as `key` for the page's message of its reason (the entry at fault, ...).
    Failure&& naming(const std::string& key, std::string value) && {
        values[key] = std::move(value);
        return std::move(*this);
    }

    std::string text;
    std::error_code code;
    std::map<std::string, std::string> values;
};

// A failed system call: its errno value beside the text. An errno of 0 (a call that failed without setting it)
// would read as no error at all, so it becomes EIO.
inline Failure errno_failure(int error, std::string text) {
    return {std::move(text), std::error_code(error != 0 ? error : EIO, std::generic_category())};
}

// The category of a module's own reasons, an enum whose values start at 1. A module makes its enum a code with
// KESTOVAR_REASONS below, beside a `reason_text(E)` that says what each reason means (a switch over all of them,
// so that a reason added without its text fails to build).
template <class E>
requires std::is_enum_v<E>
const std::error_category& reasons_of(const char* module) {
    class Reasons final : public std::error_category {
    public:
        explicit Reasons(const char* module) : module_(module) {}
        const char* name() const noexcept override { return module_; }
        std::string message(int value) const override {
            const std::string_view text = reason_text(static_cast<E>(value));
            if (!text.empty()) return std::string(text);
            return std::string(module_) + " reason " + std::to_string(value);
        }

    private:
        const char* module_;
    };
    static const Reasons reasons(module);
    return reasons;
}

// What converts to the value of a Result<T>: anything that converts to T, except a failure.
template <class U, class T>
concept value_for = std::convertible_to<U, T> && !std::same_as<std::remove_cvref_t<U>, Failure>;

// What a host function that can fail gives: its value, or why it failed.
// A value converts to a success; a `Failure` to a failure.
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
    const Failure& failure() const& { return std::get<1>(state_); }
    Failure failure() && { return std::get<1>(std::move(state_)); }
    const std::string& error() const& { return failure().text; }
    std::string error() && { return std::get<1>(std::move(state_)).text; }
    const std::error_code& code() const { return failure().code; }

private:
    std::variant<T, Failure> state_;
};

// Nothing on success, or why it failed.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    const Failure& failure() const& { return failure_.value(); }
    Failure failure() && { return std::move(failure_).value(); }
    const std::string& error() const& { return failure_.value().text; }
    std::string error() && { return std::move(failure_).value().text; }
    const std::error_code& code() const { return failure_.value().code; }

private:
    std::optional<Failure> failure_;
};

}  // namespace kestovar

// Makes `Enum`, a module's own reasons in `Namespace`, an error code whose category is named `module`: the
// specialisation of std::is_error_code_enum and the `make_error_code` that the code's constructor finds. Stands outside
// every namespace.
#define KESTOVAR_REASONS(Namespace, Enum, module)                                \
    template <>                                                                  \
    struct std::is_error_code_enum<Namespace::Enum> : std::true_type {};         \
    namespace Namespace {                                                        \
    inline std::error_code make_error_code(Enum reason) {                        \
        return {static_cast<int>(reason), ::kestovar::reasons_of<Enum>(module)}; \
    }                                                                            \
    }

// Binds `name` to the value of the Result `expression`, or returns its failure from the function around it.
#define KESTOVAR_TRY(name, expression)                                          \
    auto name##_or_failure = (expression);                                      \
    if (!name##_or_failure.ok()) return std::move(name##_or_failure).failure(); \
    auto name = std::move(name##_or_failure).value()

// Returns the failure of the Result<void> `expression` from the function around it.
#define KESTOVAR_CHECK(expression)                                                           \
    do {                                                                                     \
        if (auto checked = (expression); !checked.ok()) return std::move(checked).failure(); \
    } while (false)
