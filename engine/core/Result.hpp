#pragma once
// Result<T>: the value of an operation whose failure is normal (a parse, a download, a scene
// file), or the message a person can act on. libstdc++ 12 has no std::expected, so this is ours.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace hm::core {

/// The reason an operation failed, written for a person to read.
struct Error {
    std::string message;
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(data_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(data_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(data_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }

    const std::string& error() const {
        assert(!ok());
        return std::get<1>(data_).message;
    }

private:
    std::variant<T, Error> data_;
};

/// A result with no value: success, or an error message.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

inline Error fail(std::string message) {
    return Error{std::move(message)};
}

} // namespace hm::core
