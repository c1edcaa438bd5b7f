#ifndef PLATFORM_EXCEPTION_H
#define PLATFORM_EXCEPTION_H

#include <exception>
#include <string>

// The one error type of the program: everything that fails raises this (or a
// subclass), and the application shows its Message in an error box.
class Exception : public std::exception {
public:
    explicit Exception(std::string Msg) : Message(std::move(Msg)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// Raised by TRegistry; the message names the value that failed.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// Builds "Failed to get data for 'MPInterval'" from "Failed to get data for '%s'".
std::string Format(const std::string& Pattern, const std::string& Arg);

#endif
