#pragma once
// Ending the process at once after a fatal start-up or session failure (the
// message has been shown already). Tests install a hook that throws
// ProcessEnded, so that "the program ends" can be observed.

#include <exception>
#include <functional>

struct ProcessEnded : std::exception {
    explicit ProcessEnded(int c) : code(c) {}
    int code;
    const char* what() const noexcept override { return "process ended"; }
};

// Calls the hook when one is set (a hook that returns still ends the
// process); otherwise flushes the standard streams and ends at once.
[[noreturn]] void EndProcess(int code = 1);
// Empty restores the real end.
void setEndProcessHook(std::function<void(int)> hook);
