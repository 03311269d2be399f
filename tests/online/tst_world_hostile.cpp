// Servers that are no world table: garbage, a 100 MB answer, an answer that never ends, a
// refused connection, a redirect to elsewhere, answers of the wrong form. The game plays on
// and its outbox stays as it was.
#include "BestTimes.h"
#include "Outbox.h"
#include "RecordedGame.h"
#include "TestSupport.h"
#include "WorldTable.h"
#include "WorldTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {
// Sets the game's world table against loopback servers that misbehave, and checks that it calls
// them unanswering, keeps its outbox and lets games go on. HostileServer gathers whole requests
// and answers each by its Mode, while TlsServer tests trust with certificates made on the spot.
// The servers and the client share one thread, so nothing moves until a wait runs the event loop.
// WorldTable() is shared by all cases: each sets its BackOff before Configure() starts the
// attempts, and cleanup() configures it empty again.
enum class Mode {
    ClosesMidAnswer,
    Garbage,
    HugeWithLength,
    HugeUntilClosed,
    NeverEnds,
    Redirect,
    WrongForm,
    ErrorWithoutForm
};

// 104857600 bytes. It serves as the announced length, as the limit of what stream() writes, and as
// the bound the test holds the written bytes against.
constexpr qint64 kHuge = 100 * 1024 * 1024;

// A server of the suite's own on loopback that answers every request as its mode says.
class HostileServer : public QObject {
  public:
    explicit HostileServer(Mode mode, quint16 elsewhere = 0) : mode_(mode), elsewhere_(elsewhere) {
        // Port 0 lets the system choose a free port, so Url() is right only once this has run.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                ++connections;
                // The socket is also the context object, so the handler goes away together with
                // it.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }
    int connections = 0;
    int requests = 0;
    qint64 written = 0; // bytes of huge answers written, all connections together

  private:
    // Answers each whole request (its header and the body its Content-Length announces).
    void answer(QTcpSocket *socket) {
        // A request may arrive in pieces. What earlier reads left unfinished is kept in a property
        // of the socket and put in front of the new bytes.
        QByteArray got = socket->property("got").toByteArray() + socket->readAll();
        // One read may also hold several requests, so this goes on until no whole one is left.
        for (;;) {
            const qsizetype end = got.indexOf("\r\n\r\n");
            if (end < 0) break;
            // Header names may come in any case, so the search below runs on lower-case text.
            const QByteArray header = got.left(end).toLower();
            const qsizetype at = header.indexOf("content-length:");
            // 15 is the length of "content-length:". If that is the last header line, no '\r'
            // follows it, the computed length turns negative, and mid() takes everything to the
            // end. Without the header the body counts as empty.
            const qsizetype length = at < 0
                                         ? 0
                                         : header.mid(at + 15, header.indexOf('\r', at) - at - 15)
                                               .trimmed()
                                               .toLongLong();
            // With the blank line at 80 and a body of 12 bytes, the request is whole at 80 + 4 +
            // 12 = 96 bytes; until then it waits for the next read.
            if (got.size() < end + 4 + length) break;
            got.remove(0, end + 4 + length);
            ++requests;
            respond(socket);
        }
        // The socket still exists even if respond() hung up, because deleteLater() acts only once
        // control is back in the event loop.
        socket->setProperty("got", got);
    }
    void respond(QTcpSocket *socket) {
        switch (mode_) {
        case Mode::Garbage: {
            // Random bytes from 0 to 255, with no status line put in front, so the client's HTTP
            // parser is what meets them.
            QByteArray noise(4096, '\0');
            for (char &c : noise)
                c = char(QRandomGenerator::global()->bounded(256));
            socket->write(noise);
            // Qt sends what is still buffered before it closes, so the noise does get out.
            socket->disconnectFromHost();
            break;
        }
        case Mode::ClosesMidAnswer:
            // Announces 400 bytes and sends 12, then closes: the client has a good status and a
            // body cut short.
            socket->write("HTTP/1.1 201 Created\r\nContent-Length: 400\r\n\r\n{\"ticket\": \"");
            socket->disconnectFromHost();
            break;
        case Mode::HugeWithLength:
            // Here the client can tell from the header alone that the answer is too large.
            socket->write("HTTP/1.1 201 Created\r\nContent-Length: " + QByteArray::number(kHuge) +
                          "\r\n\r\n");
            stream(socket);
            break;
        case Mode::HugeUntilClosed:
            // Without a Content-Length only the closing marks the end, so the client has to count
            // what it receives.
            socket->write("HTTP/1.1 201 Created\r\nConnection: close\r\n\r\n");
            stream(socket);
            break;
        case Mode::NeverEnds:
            // 11 of the 100 announced bytes, and the connection stays open. No error ever arrives,
            // so the client's own timeout has to end the attempt.
            socket->write("HTTP/1.1 201 Created\r\nContent-Length: 100\r\n\r\n{\"ticket\": ");
            break;
        case Mode::Redirect:
            // A 307 asks for the same method and body to be sent again, so a client that followed
            // it would hand its request to the other port.
            socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: http://127.0.0.1:" +
                          QByteArray::number(elsewhere_) +
                          "/v1/players\r\nContent-Length: 0\r\n\r\n");
            break;
        case Mode::WrongForm:
            // Correct HTTP and correct JSON, but the fields have the wrong type or form, so only
            // the checks on the fields can refuse it.
            reply(socket, "201 Created", R"({"key": 5, "ticket": "zz", "seed": -1, "run": []})");
            break;
        case Mode::ErrorWithoutForm:
            reply(socket, "404 Not Found", "<html>nothing here</html>");
            break;
        }
    }
    // The length is taken from the body and the connection is left open, so further requests can
    // follow on it.
    static void reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &body) {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\n" +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    // Writes up to 100 MB as fast as the reader takes it, until it hangs up.
    void stream(QTcpSocket *socket) {
        const auto more = [this, socket] {
            qint64 &sent = *reinterpret_cast<qint64 *>(socket->property("sent").value<void *>());
            // At most about 1 MB waits unsent. Without this limit all 100 MB would be queued at
            // once, and the written count would say nothing about how much the client took. The
            // steps of 64 KB reach kHuge exactly, after 1600 of them.
            while (socket->bytesToWrite() < 1024 * 1024 && sent < kHuge) {
                socket->write(QByteArray(64 * 1024, 'x'));
                sent += 64 * 1024;
                written += 64 * 1024;
            }
        };
        // The counter has to outlive this call, since later bytesWritten signals go on using it.
        // It belongs to the socket and is deleted along with it.
        auto *sent = new qint64(0);
        connect(socket, &QObject::destroyed, [sent] { delete sent; });
        socket->setProperty("sent", QVariant::fromValue(static_cast<void *>(sent)));
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    QTcpServer server_;
    Mode mode_;
    quint16 elsewhere_;
};

// A certificate authority of the test's own (ca.pem) and a certificate it signed for
// 127.0.0.1 (server.pem, server.key), made by openssl in `folder`.
bool MakeCertificates(const QString &folder) {
    // Succeeds only if openssl ended within 20 seconds with exit code 0. A missing openssl counts
    // as failure too, and its output is shown only when something went wrong.
    const auto run = [&](const QStringList &arguments) {
        QProcess openssl;
        openssl.setWorkingDirectory(folder);
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start("openssl", arguments);
        const bool ended = openssl.waitForFinished(20000);
        if (!ended || openssl.exitCode() != 0) qInfo("%s", openssl.readAll().constData());
        return ended && openssl.exitCode() == 0;
    };
    // Has to exist before the last command, which reads it through -extfile. It puts the address
    // into the certificate's alternative names, where TLS clients look for the host.
    WriteFile(folder + "/server.ext", "subjectAltName=IP:127.0.0.1\n");
    // With -nodes the keys are stored unencrypted, so openssl asks for no passphrase and the
    // server can load its key without one.
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // The order matters: the last command signs server.csr with ca.pem and ca.key, which the first
    // two make. The first failure stops the chain.
    return run(QStringList{"req", "-x509"} + ec +
               QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                           "/CN=Morvane Test CA"}) &&
           run(QStringList{"req"} + ec +
               QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                           "/CN=127.0.0.1"}) &&
           run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
}

// A TLS server on loopback with that certificate, answering every request with nonsense.
class TlsServer : public QObject {
  public:
    explicit TlsServer(const QString &folder) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate::fromPath(folder + "/server.pem").value(0));
        QFile key(folder + "/server.key");
        key.open(QIODevice::ReadOnly);
        // The algorithm must be the one the key was made with, an elliptic curve in
        // MakeCertificates().
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        // The server asks for no client certificate; the test is about the client's check of the
        // server.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(tls);
        // Counted at the start of a handshake, so attempts the client breaks off over the
        // certificate are included.
        connect(&server_, &QSslServer::startedEncryptionHandshake, this, [this] { ++handshakes; });
        connect(&server_, &QSslServer::errorOccurred, this, [](QSslSocket *, auto) {});
        connect(&server_, &QSslServer::peerVerifyError, this, [](QSslSocket *, auto) {});
        connect(&server_, &QSslServer::sslErrors, this, [](QSslSocket *, auto) {});
        // QSslServer queues a connection here only after its handshake succeeded, so a refused
        // certificate never leads to a request.
        connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    ++requests;
                    // Valid JSON without a single field: the connection is good, yet the answer is
                    // of no use to the client.
                    socket->write("HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}");
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Listening comes last, when the certificate and the handlers are in place.
        server_.listen(QHostAddress::LocalHost, 0);
    }
    int Port() const { return server_.serverPort(); }
    int handshakes = 0;
    int requests = 0;

  private:
    QSslServer server_;
};

// Joins the names and contents of the outbox files, so one comparison notices a file changed,
// renamed, added or removed.
QByteArray outboxBytes() {
    QByteArray all;
    const QString folder = TBestTimes::Folder() + "/outbox/";
    for (const QString &name : OutboxFiles()) {
        QFile file(folder + name);
        file.open(QIODevice::ReadOnly);
        all += name.toLatin1() + file.readAll();
    }
    return all;
}
} // namespace

class TestWorldHostile : public StrictTest {
    Q_OBJECT

  private slots:
    // QTest calls this after every row, even one that a failed check ended early, so no attempts
    // run on into the next case.
    void cleanup() { WorldTable().Configure({}); }

    void theGamePlaysOn_data() {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("garbage") << Mode::Garbage;
        QTest::newRow("closes mid-answer") << Mode::ClosesMidAnswer;
        QTest::newRow("100 MB with its length") << Mode::HugeWithLength;
        QTest::newRow("100 MB until closed") << Mode::HugeUntilClosed;
        QTest::newRow("an answer that never ends") << Mode::NeverEnds;
        QTest::newRow("a redirect to elsewhere") << Mode::Redirect;
        QTest::newRow("answers of the wrong form") << Mode::WrongForm;
        QTest::newRow("an error of no server's form") << Mode::ErrorWithoutForm;
    }
    void theGamePlaysOn() {
        QFETCH(Mode, mode);
        const DataHome data;
        const ConfigHome config;
        // Nobody accepts on this port, so a redirect that was followed would show as a pending
        // connection.
        QTcpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress::LocalHost, 0));
        HostileServer server(mode, elsewhere.serverPort());
        // A run from an earlier session waits in the outbox.
        const QByteArray replay = RecordGame({});
        QString why;
        QCOMPARE(TOutbox(TBestTimes::Folder() + "/outbox")
                     .Put(TOutbox::Make(1, 3, {}, replay), 100ms, &why),
                 TOutbox::Written);
        // Taken before Configure(), as the attempts to send begin with it.
        const QByteArray before = outboxBytes();

        WorldTable().BackOff = [](int) { return 50ms; };
        // An answer that never ends costs about 300 ms plus the 50 ms pause, so three attempts
        // take roughly one second of the 20 allowed.
        WorldTable().RequestTimeout = 300ms;
        // Has to be announced before the warning can come. QTest also fails the case if it never
        // does.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not answer"));
        WorldTable().Configure({true, server.Url(), "Hostile Test", {}});
        // Tried again and again, and taken for a server that does not answer.
        QVERIFY2(WaitFor(
                     [&] {
                         // The count shows that the client keeps trying, and the status shows what
                         // the player is told; neither proves the other.
                         return server.requests >= 3 &&
                                WorldTable().Status().contains("does not answer");
                     },
                     20s),
                 qPrintable(WorldTable().Status()));
        QCOMPARE(outboxBytes(), before);
        QVERIFY(!WorldTable().HoldsTicket());
        // Only the two huge modes write counted bytes; in the others this is 0.
        QVERIFY(server.written < kHuge); // given up long before the end
        QVERIFY(!elsewhere.hasPendingConnections());

        // A game meanwhile plays as it does offline, and joins the outbox.
        RecordedGameOutcome outcome;
        RecordedGameOptions leaving;
        leaving.seed = 7; // another game than the one waiting
        leaving.end = RecordedGameOptions::End::Leave;
        leaving.endAtMs = 1500;
        RecordGame(leaving, &outcome);
        QVERIFY(outcome.lost);
        // The waiting run and the new one. Files are named after the replay's hash, so an
        // identical game would have shared the first one's name.
        QCOMPARE(OutboxFiles().size(), 2);
        // Done here as well because cleanup() runs only after the server and the folders of this
        // function are gone.
        WorldTable().Configure({});
    }

    void aRefusedConnection() {
        const DataHome data;
        const ConfigHome config;
        WorldTable().BackOff = [](int) { return 50ms; };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not answer"));
        WorldTable().Configure(
            {true, QString("http://127.0.0.1:%1").arg(FreePort()), "Nobody", {}});
        QVERIFY(WaitFor([] { return WorldTable().Status().contains("does not answer"); }));
        // God mode, and a game closed mid-way, are not for the world table.
        RecordedGameOptions god;
        god.godModeAtStart = true;
        god.end = RecordedGameOptions::End::Close;
        god.endAtMs = 1500;
        RecordGame(god);
        RecordedGameOptions closed;
        closed.end = RecordedGameOptions::End::Close;
        closed.endAtMs = 300;
        RecordGame(closed);
        RecordedGameOptions godLost;
        // God mode is on for only 100 ms of a game that is then lost in the ordinary way; even so
        // the run must stay out.
        godLost.godModeOnAtMs = 100;
        godLost.godModeOffAtMs = 200;
        godLost.end = RecordedGameOptions::End::Leave;
        godLost.endAtMs = 1500;
        RecordedGameOutcome lostWithGod;
        RecordGame(godLost, &lostWithGod);
        QVERIFY(lostWithGod.lost);
        // Checked before the ordinary game below, so that a file from one of these three cannot be
        // mistaken for its run.
        QVERIFY(OutboxFiles().isEmpty());
        RecordedGameOutcome outcome;
        RecordedGameOptions leaving;
        leaving.seed = 7; // another game than the one waiting
        leaving.end = RecordedGameOptions::End::Leave;
        leaving.endAtMs = 1500;
        RecordGame(leaving, &outcome);
        QVERIFY(outcome.lost);
        // At a pause of 50 ms this leaves room for several failed attempts, which must neither
        // drop the run nor store it twice.
        QTest::qWait(300); // tried again meanwhile
        QCOMPARE(OutboxFiles().size(), 1);
        WorldTable().Configure({});
    }

    // https:// trusts the system's certificate authorities, and a private one only once the
    // settings name its file.
    void aPrivateCertificateAuthority_data() {
        QTest::addColumn<bool>("named");
        QTest::newRow("named in the settings") << true;
        QTest::newRow("not named") << false;
    }
    void aPrivateCertificateAuthority() {
        QFETCH(bool, named);
        const DataHome data;
        const ConfigHome config;
        QTemporaryDir folder;
        QVERIFY(MakeCertificates(folder.path()));
        TlsServer server(folder.path());
        QVERIFY(server.Port() != 0);
        WorldTable().BackOff = [](int) { return 50ms; };
        WorldTable().RequestTimeout = 1000ms;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not answer"));
        // The last field is the file of the extra certificate authority; an empty one leaves the
        // system's own.
        WorldTable().Configure({true, QString("https://127.0.0.1:%1").arg(server.Port()), "Private",
                                named ? folder.filePath("ca.pem") : QString()});
        // Tried again and again: over one connection where the handshake succeeds, its answers
        // being nonsense; else a handshake at every try, and never a request.
        QVERIFY(WaitFor([&] {
            return (named ? server.requests : server.handshakes) >= 2 &&
                   WorldTable().Status().contains("does not answer");
        }));
        // The client has to break off during the handshake, before any part of a request goes out.
        if (!named) QCOMPARE(server.requests, 0);
    }

    // http:// leaves no computer unread but on loopback and private networks.
    void addressesTaken_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("taken");
        QTest::newRow("https anywhere") << "https://world.example.org" << true;
        QTest::newRow("http on loopback") << "http://127.0.0.1:8470" << true;
        QTest::newRow("http on ::1") << "http://[::1]:8470" << true;
        QTest::newRow("http on a private network") << "http://192.168.1.20:8470" << true;
        // Outside the loopback and private ranges, unlike the address in the row above.
        QTest::newRow("http on the internet") << "http://203.0.113.7" << false;
        // The same host is taken over https; with plain http a name is refused.
        QTest::newRow("http by a name") << "http://world.example.org" << false;
        QTest::newRow("another scheme") << "ftp://127.0.0.1" << false;
        // Only scheme, host and port may be given, since requests bring their own paths.
        QTest::newRow("with a path") << "https://world.example.org/v1/players" << false;
        QTest::newRow("not an address") << "::nonsense" << false;
    }
    void addressesTaken() {
        QFETCH(QString, address);
        QFETCH(bool, taken);
        const DataHome data;
        const ConfigHome config;
        if (!taken)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("address .* is not taken"));
        // Long enough that a failed first attempt is not repeated while the row runs.
        WorldTable().BackOff = [](int) { return 10s; };
        WorldTable().Configure({true, address, "Somebody", {}});
        // Asked straight after Configure() with no wait between, so the address alone decides and
        // no server has to answer.
        QCOMPARE(WorldTable().Active(), taken);
        WorldTable().Configure({});
    }
};

// Supplies main(). The moc output is included below because the class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_MAIN(TestWorldHostile)
#include "tst_world_hostile.moc"
