#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

// Stands between the client and a real server on 127.0.0.1 and passes every request on, but for the fault it
// is told to make: answering every PUT with 507 (the server's storage is full), or cutting the connection
// half-way through the answer to each request from the n-th on (the network is lost). Runs on the test's
// event loop, which the client's requests keep turning.
class FaultProxy {
public:
    enum class Fault { None, FullStorage, DropAnswer };

    explicit FaultProxy(quint16 serverPort) : serverPort_(serverPort) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection())
                Serve(client);
        });
    }

    quint16 Port() const { return server_.serverPort(); }
    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(Port())); }
    // The fault from the `request`-th request on (counted from 1 after this call).
    void Make(Fault fault, int request = 1) {
        fault_ = fault;
        at_ = request;
        requests_ = 0;
    }
    int Requests() const { return requests_; }

private:
    struct Connection {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray pending;
        bool cut = false;
    };

    void Serve(QTcpSocket* client) {
        auto connection = std::make_shared<Connection>();
        connection->client = client;
        auto* upstream = new QTcpSocket(client);
        connection->upstream = upstream;
        upstream->connectToHost(QHostAddress::LocalHost, serverPort_);
        QObject::connect(client, &QTcpSocket::readyRead, client,
                         [this, connection] { FromClient(*connection); });
        QObject::connect(upstream, &QTcpSocket::readyRead, client, [connection] {
            if (!connection->client || !connection->upstream)
                return;
            const QByteArray data = connection->upstream->readAll();
            if (!connection->cut) {
                connection->client->write(data);
                return;
            }
            connection->client->write(data.left(data.size() / 2));
            connection->client->flush();
            connection->client->abort();
            connection->upstream->abort();
        });
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [connection] {
            if (connection->client)
                connection->client->disconnectFromHost();
        });
        QObject::connect(client, &QTcpSocket::disconnected, client, [client] { client->deleteLater(); });
    }

    void FromClient(Connection& c) {
        if (!c.client || !c.upstream)
            return;
        c.pending += c.client->readAll();
        for (;;) {
            const qsizetype headerEnd = c.pending.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            qsizetype length = 0;
            for (const QByteArray& line : c.pending.left(headerEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            const qsizetype total = headerEnd + 4 + length;
            if (c.pending.size() < total)
                return;
            const QByteArray request = c.pending.left(total);
            c.pending.remove(0, total);
            ++requests_;
            const bool faulty = requests_ >= at_;
            if (faulty && fault_ == Fault::FullStorage && request.startsWith("PUT ")) {
                c.client->write("HTTP/1.1 507 Insufficient Storage\r\nContent-Length: 0\r\n\r\n");
                continue;
            }
            if (faulty && fault_ == Fault::DropAnswer)
                c.cut = true;
            c.upstream->write(request);
        }
    }

    QTcpServer server_;
    quint16 serverPort_;
    Fault fault_ = Fault::None;
    int at_ = 1;
    int requests_ = 0;
};
