/*
 * Reaches the network module through one shared table of function addresses, opened by the first
 * call that needs it.
 */
#include "TcpLink.h"

#include "SystemLibrary.h"

namespace TcpLinks {

namespace {

SystemLibrary::Module& module()
{
    // The order of these names fixes the indexes used below: f[0] makes a link, f[1] lists
    // addresses.
    static SystemLibrary::Module m(kFileName, "网络", {"qutovuMakeTcpLink", "qutovuEthernetAddresses"});
    return m;
}

}  // namespace

std::unique_ptr<TcpLink> make(QString* error)
{
    void* const* f = module().functions(error);
    if (!f) return nullptr;
    return std::unique_ptr<TcpLink>(reinterpret_cast<Maker>(f[0])());
}

QString ethernetAddresses()
{
    void* const* f = module().functions(nullptr);
    return f ? reinterpret_cast<Addresses>(f[1])() : QString();
}

bool loaded() { return module().opened(); }

}  // namespace TcpLinks
