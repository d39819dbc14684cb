/*
 * Ends the process through _Exit, skipping destructors and exit handlers, unless an installed hook
 * throws first.
 */
#include "ProcessExit.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::function<void(int)>& hook()
{
    static std::function<void(int)> h;
    return h;
}
}  // namespace

void EndProcess(int code)
{
    if (hook()) hook()(code);
    std::fflush(nullptr);
    std::_Exit(code);
}

void setEndProcessHook(std::function<void(int)> h) { hook() = std::move(h); }
