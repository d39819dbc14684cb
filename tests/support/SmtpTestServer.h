/*
 * Plays the receiving side of SMTP for mail tests and records what each client sent. The
 * constructor starts a thread that listens on a free port and handles the sessions in turn, adding
 * one Seen per session to a vector. The test points its client at port(), then calls wait() or
 * waitAll(), which join the thread before handing over the records. That join is the only guard on
 * the vector, so nothing may read it earlier.
 */
#pragma once
// A minimal SMTP server on 127.0.0.1 for the mail tests, run on its own
// thread: EHLO, optional STARTTLS, AUTH LOGIN, MAIL, RCPT, DATA, QUIT, for
// a given number of sessions one after the other (a second client waits in
// the listen queue). Also a self-signed certificate for it.

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>

#include <future>
#include <thread>
#include <vector>

class SmtpServer {
public:
    struct Seen {
        bool tlsAtAuth = false;
        bool authSeen = false;
        QByteArray user, password, data;
        QStringList recipients;
    };

    SmtpServer(bool offerStartTls, QString cert, QString key, int sessions = 1)
        : tls_(offerStartTls), cert_(std::move(cert)), key_(std::move(key)), sessions_(sessions)
    {
        // The promise carries the port out of the thread, so the constructor returns only once the
        // socket listens and a client can connect at once.
        std::promise<quint16> port;
        auto f = port.get_future();
        thread_ = std::thread([this, p = std::move(port)]() mutable { serve(p); });
        port_ = f.get();
    }
    ~SmtpServer()
    {
        // Without a client this blocks until serve() gives up after 20 seconds.
        if (thread_.joinable()) thread_.join();
    }
    quint16 port() const { return port_; }
    // The first session.
    Seen wait()
    {
        // Joins the thread, so call either this or waitAll(), and only once: a second join throws.
        // With several sessions it waits for them all, and without any it returns a default Seen.
        thread_.join();
        return all_.empty() ? Seen() : all_.front();
    }
    std::vector<Seen> waitAll()
    {
        thread_.join();
        return all_;
    }

    // A self-signed certificate for 127.0.0.1 and localhost; false without openssl.
    static bool makeCertificate(const QString& cert, const QString& key)
    {
        // -nodes leaves the key without a passphrase, so session() can load it as plain RSA.
        return QProcess::execute(QStringLiteral("openssl"),
                                 {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj",
                                  "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"}) == 0;
    }

private:
    class Server : public QTcpServer {
    protected:
        void incomingConnection(qintptr d) override
        {
            // QTcpServer would create a plain QTcpSocket here; STARTTLS needs a QSslSocket, and
            // the cast in serve() relies on it.
            auto* s = new QSslSocket(this);
            s->setSocketDescriptor(d);
            addPendingConnection(s);
        }
    };

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray line(QSslSocket& s)
    {
        // Empty means a blank line, a timeout or a closed connection; callers check the socket
        // state to detect the last.
        while (!s.canReadLine())
            if (!s.waitForReadyRead(10000)) return QByteArray();
        return s.readLine().trimmed();
    }
    static void say(QSslSocket& s, const QByteArray& text)
    {
        s.write(text + "\r\n");
        s.waitForBytesWritten(5000);
    }

    void serve(std::promise<quint16>& port)
    {
        Server server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        for (int i = 0; i < sessions_; ++i) {
            // One wait can accept several clients, so queued ones are taken first; waiting again
            // would need yet another connection.
            if (!server.hasPendingConnections() && !server.waitForNewConnection(20000)) return;
            auto* s = static_cast<QSslSocket*>(server.nextPendingConnection());
            all_.push_back(session(*s));
            s->disconnectFromHost();
            delete s;
        }
    }

    Seen session(QSslSocket& sock)
    {
        QSslSocket* s = &sock;
        Seen seen;
        say(*s, "220 localhost ESMTP test");
        for (;;) {
            const QByteArray l = line(*s);
            if (l.isEmpty() && s->state() != QAbstractSocket::ConnectedState) break;
            const QByteArray cmd = l.left(4).toUpper();
            if (cmd == "EHLO" || cmd == "HELO") {
                // STARTTLS is offered only until the connection is encrypted, so the EHLO repeated
                // after the handshake no longer lists it.
                if (tls_ && !s->isEncrypted()) say(*s, "250-localhost\r\n250-STARTTLS\r\n250 AUTH LOGIN PLAIN");
                else say(*s, "250-localhost\r\n250 AUTH LOGIN PLAIN");
            } else if (l.toUpper() == "STARTTLS" && tls_) {
                // This reply must leave in plain text before the handshake starts.
                say(*s, "220 go ahead");
                s->setLocalCertificate(QSslCertificate(readAll(cert_)));
                s->setPrivateKey(QSslKey(readAll(key_), QSsl::Rsa));
                s->startServerEncryption();
                if (!s->waitForEncrypted(10000)) break;
            } else if (l.toUpper().startsWith("AUTH LOGIN")) {
                seen.authSeen = true;
                seen.tlsAtAuth = s->isEncrypted();
                const QList<QByteArray> parts = l.split(' ');
                // The user name may come with the command: "AUTH LOGIN abc" splits into three
                // parts and parts[2] is used; with two parts it is asked for.
                if (parts.size() > 2) {
                    seen.user = QByteArray::fromBase64(parts[2]);
                } else {
                    say(*s, "334 VXNlcm5hbWU6");
                    seen.user = QByteArray::fromBase64(line(*s));
                }
                say(*s, "334 UGFzc3dvcmQ6");
                seen.password = QByteArray::fromBase64(line(*s));
                say(*s, "235 ok");
            } else if (cmd == "MAIL") {
                say(*s, "250 ok");
            } else if (cmd == "RCPT") {
                // Drops the eight characters of "RCPT TO:", so the angle brackets stay in the
                // recorded text.
                seen.recipients << QString::fromUtf8(l.mid(8));
                say(*s, "250 ok");
            } else if (cmd == "DATA") {
                say(*s, "354 go");
                for (;;) {
                    const QByteArray d = line(*s);
                    if (d == "." || (d.isEmpty() && s->state() != QAbstractSocket::ConnectedState)) break;
                    // line() has trimmed both ends, so the recorded body lacks indentation and
                    // ends its lines with "\n".
                    seen.data += d + "\n";
                }
                say(*s, "250 queued");
            } else if (cmd == "QUIT") {
                say(*s, "221 bye");
                break;
            } else {
                say(*s, "502 no");
            }
        }
        return seen;
    }

    bool tls_;
    QString cert_, key_;
    int sessions_;
    quint16 port_ = 0;
    std::vector<Seen> all_;
    std::thread thread_;
};
