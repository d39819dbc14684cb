#pragma once
// A TCP connection used by blocking exchanges (the remote data client, the
// network receipt printer). The sockets come from the network module
// (libqutovu_network.so, beside the program), opened at the first
// connection: the program's start then does not load the network library.

#include <QByteArray>
#include <QString>

#include <memory>

class QThread;

class TcpLink {
public:
    virtual ~TcpLink() = default;
    // False when no connection is made within `timeoutMs`.
    virtual bool connectTo(const QString& host, quint16 port, int timeoutMs) = 0;
    virtual bool isConnected() const = 0;
    // Writes all of `bytes`; false when they are not all sent within
    // `timeoutMs` of each wait.
    virtual bool writeAll(const QByteArray& bytes, int timeoutMs) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual bool waitForReadyRead(int timeoutMs) = 0;
    virtual QByteArray read(qint64 most) = 0;
    // Ends the connection after what is written, waiting at most `timeoutMs`.
    virtual void disconnect(int timeoutMs) = 0;
    // Drops the connection at once.
    virtual void abort() = 0;
    // The thread whose exchanges use the link from now on.
    virtual void moveToThread(QThread* thread) = 0;
};

namespace TcpLinks {

// The module's file name and the names of what it exports.
inline constexpr const char* kFileName = "libqutovu_network.so";
using Maker = TcpLink* (*)();
using Addresses = QString (*)();

// A new unconnected link; null with a readable reason in `error` when the
// network module cannot be opened.
std::unique_ptr<TcpLink> make(QString* error = nullptr);
// The upper-case hardware addresses of the machine's Ethernet adapters (not
// loopback, not all zeros), one after another; empty when the module cannot
// be opened.
QString ethernetAddresses();
// Whether the module has been opened in this process.
bool loaded();

}  // namespace TcpLinks
