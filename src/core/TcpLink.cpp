#include "TcpLink.h"

#include "SystemLibrary.h"

#include <atomic>

namespace TcpLinks {

namespace {

std::atomic<bool> opened{false};

struct Module {
    Maker make = nullptr;
    Addresses addresses = nullptr;
};

// The module's functions, opened at the first call; a failed opening is
// tried again at the next.
const Module* module(QString* error)
{
    static QMutex mutex;
    static Module table;
    QMutexLocker lock(&mutex);
    if (table.make) return &table;
    const char* const names[] = {"qutovuMakeTcpLink", "qutovuEthernetAddresses"};
    void* addresses[2] = {};
    QString reason;
    if (!SystemLibrary::loadModule(kFileName, SystemLibrary::moduleFolders(), names, addresses, 2, &reason)) {
        if (error) *error = QStringLiteral("无法加载网络组件：%1").arg(reason);
        return nullptr;
    }
    table.addresses = reinterpret_cast<Addresses>(addresses[1]);
    table.make = reinterpret_cast<Maker>(addresses[0]);
    opened = true;
    return &table;
}

}  // namespace

std::unique_ptr<TcpLink> make(QString* error)
{
    const Module* m = module(error);
    return m ? std::unique_ptr<TcpLink>(m->make()) : nullptr;
}

QString ethernetAddresses()
{
    const Module* m = module(nullptr);
    return m ? m->addresses() : QString();
}

bool loaded() { return opened; }

}  // namespace TcpLinks
