// The network module: TCP links and the adapters' addresses through Qt
// Network, opened by the program at its first connection (core/TcpLink.h).

#include "TcpLink.h"

#include <QNetworkInterface>
#include <QTcpSocket>

namespace {

// Works without an event loop in the calling thread: each waitFor call of QTcpSocket drives the
// socket itself and blocks until the event or the timeout.
class QtTcpLink : public TcpLink {
public:
    bool connectTo(const QString& host, quint16 port, int timeoutMs) override
    {
        socket_.connectToHost(host, port);
        return socket_.waitForConnected(timeoutMs);
    }
    bool isConnected() const override { return socket_.state() == QAbstractSocket::ConnectedState; }
    // The timeout bounds each wait, not the whole call, so a large block sent to a slow peer may
    // take several times timeoutMs. After false, part of the bytes may already have gone out.
    bool writeAll(const QByteArray& bytes, int timeoutMs) override
    {
        if (socket_.write(bytes) != bytes.size()) return false;
        while (socket_.bytesToWrite() > 0)
            if (!socket_.waitForBytesWritten(timeoutMs)) return false;
        return true;
    }
    qint64 bytesAvailable() const override { return socket_.bytesAvailable(); }
    bool waitForReadyRead(int timeoutMs) override { return socket_.waitForReadyRead(timeoutMs); }
    QByteArray read(qint64 most) override { return socket_.read(most); }
    void disconnect(int timeoutMs) override
    {
        socket_.disconnectFromHost();
        // With nothing left to send the socket can be unconnected at once, and waiting in that
        // state would only fail with a warning.
        if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.waitForDisconnected(timeoutMs);
    }
    void abort() override { socket_.abort(); }
    void moveToThread(QThread* thread) override { socket_.moveToThread(thread); }

private:
    QTcpSocket socket_;
};

}  // namespace

// The unmangled name lets the symbol be looked up at run time; the caller owns the returned link.
extern "C" __attribute__((visibility("default"))) TcpLink* qutovuMakeTcpLink() { return new QtTcpLink; }

// Addresses are joined without a separator, in the order Qt lists the adapters.
extern "C" __attribute__((visibility("default"))) QString qutovuEthernetAddresses()
{
    QString out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (i.type() != QNetworkInterface::Ethernet || (i.flags() & QNetworkInterface::IsLoopBack)) continue;
        const QString hw = i.hardwareAddress().toUpper();
        if (!hw.isEmpty() && hw != QStringLiteral("00:00:00:00:00:00")) out += hw;
    }
    return out;
}
