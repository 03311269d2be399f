#include "WorldHttp.h"

#include "PlayerKey.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>
#include <sodium.h>
#include <utility>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace {
QByteArray nonce() {
    QByteArray bytes(16, '\0');
    randombytes_buf(bytes.data(), std::size_t(bytes.size()));
    return bytes.toHex();
}

// The state of one request while it runs.
struct Flight {
    QByteArray body;
    qint64 limit = 0;
    bool settled = false; // handed over, or given up: once
};
} // namespace

TWorldHttp::TWorldHttp(QObject *parent) : QObject(parent) {}

// Made at the first request: a player who does not take part never loads the network.
QNetworkAccessManager *TWorldHttp::manager() {
    if (!manager_) {
        manager_ = new QNetworkAccessManager(this);
        manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return manager_;
}

TWorldHttp::~TWorldHttp() {
    AbortAll();
}

void TWorldHttp::SetServer(const QUrl &base, const QString &authorityFile) {
    // The manager keeps its connections open for the next request to the same host and port,
    // whatever authority it asks for: one made under the old authority would still be used.
    if (manager_ && (base != base_ || authorityFile != authorityFile_)) {
        AbortAll();
        manager_->deleteLater();
        manager_ = nullptr;
    }
    base_ = base;
    authorityFile_ = authorityFile;
}

QByteArray TWorldHttp::authorization(const Request &request) const {
    const QByteArray time = QByteArray::number(QDateTime::currentSecsSinceEpoch() + clockOffset_);
    const QByteArray once = nonce();
    const QByteArray message =
        "morvane-request-v1\n" + request.Method + "\n" + request.Target + "\n" + time + "\n" +
        once + "\n" + QCryptographicHash::hash(request.Body, QCryptographicHash::Sha256).toHex();
    return "Morvane-Ed25519 key=" + key_->PublicHex() + ", time=" + time + ", nonce=" + once +
           ", signature=" + key_->SignHex(message);
}

void TWorldHttp::Send(const Request &request, QObject *context,
                      std::function<void(const TWorldAnswer &)> done) {
    const QPointer<QObject> guard(context);
    const auto fail = [guard, done](const QString &why) {
        QTimer::singleShot(0, guard, [done, why] { done({0, {}, why, {}}); });
    };
    if (!base_.isValid()) return fail("no server");
    if (request.Signed && (!key_ || !key_->Usable())) return fail("no key");
    QUrl url = base_;
    const qsizetype query = request.Target.indexOf('?');
    url.setPath(QString::fromLatin1(query < 0 ? request.Target : request.Target.left(query)));
    if (query >= 0) url.setQuery(QString::fromLatin1(request.Target.mid(query + 1)));
    QNetworkRequest http(url);
    http.setAttribute(QNetworkRequest::Http2AllowedAttribute, url.scheme() == "https");
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!request.ContentType.isEmpty())
        http.setHeader(QNetworkRequest::ContentTypeHeader, request.ContentType);
    if (request.Signed) http.setRawHeader("Authorization", authorization(request));
#if QT_CONFIG(ssl)
    if (url.scheme() == "https" && !authorityFile_.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(authorityFile_);
        http.setSslConfiguration(tls);
    }
#endif
    QNetworkReply *reply = request.Method == "GET"
                               ? manager()->get(http)
                               : manager()->sendCustomRequest(http, request.Method, request.Body);
    watch(reply, request.Limit, guard, std::move(done));
}

namespace {
// What a finished reply brought.
TWorldAnswer answerOf(QNetworkReply *reply, Flight &flight) {
    if (reply->isOpen()) flight.body += reply->read(flight.limit + 1 - flight.body.size());
    TWorldAnswer answer;
    answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.DateHeader = reply->rawHeader("Date");
    answer.Body = flight.body;
    if (answer.Body.size() > flight.limit) answer.Failure = "the answer is too large";
    // An error status still brings its body; a connection that broke off, or a refused or
    // timed-out one, brings no answer.
    const QNetworkReply::NetworkError error = reply->error();
    if (answer.Failure.isEmpty() && error != QNetworkReply::NoError &&
        (answer.Status == 0 || error < QNetworkReply::ContentAccessDenied))
        answer.Failure = reply->errorString();
    if (answer.Failure.isEmpty() && answer.Status >= 300 && answer.Status < 400)
        answer.Failure = "the server sends elsewhere";
    return answer;
}
} // namespace

// Reads the answer as it comes, up to its bound, and hands it over once: when it has come,
// or when it is given up (too large, no progress for Timeout, not whole in three times that).
// A reply given up is dropped, not aborted: aborting one whose failure is on its way from
// Qt's network thread gives it a second error, which Qt warns of.
void TWorldHttp::watch(QNetworkReply *reply, qint64 limit, QPointer<QObject> context,
                       std::function<void(const TWorldAnswer &)> done) {
    replies_.append(reply);
    auto flight = std::make_shared<Flight>();
    flight->limit = limit;
    const auto settle = [this, reply, flight, context, done](const TWorldAnswer &answer) {
        if (std::exchange(flight->settled, true)) return;
        replies_.removeOne(reply);
        reply->disconnect(this);
        reply->deleteLater();
        if (context) done(answer);
    };
    const auto giveUp = [settle](const QString &why) { settle({0, {}, why, {}}); };
    auto *idle = new QTimer(reply);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, this, [giveUp] { giveUp("no answer in time"); });
    idle->start(Timeout);
    auto *whole = new QTimer(reply);
    whole->setSingleShot(true);
    connect(whole, &QTimer::timeout, this, [giveUp] { giveUp("no whole answer in time"); });
    whole->start(Timeout * 3);
    connect(reply, &QNetworkReply::uploadProgress, this, [idle, this] { idle->start(Timeout); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, flight, giveUp] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > flight->limit)
            giveUp("the answer is too large");
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, flight, idle, giveUp] {
        idle->start(Timeout);
        flight->body += reply->read(flight->limit + 1 - flight->body.size());
        if (flight->body.size() > flight->limit) giveUp("the answer is too large");
    });
    connect(reply, &QNetworkReply::finished, this,
            [reply, flight, settle] { settle(answerOf(reply, *flight)); });
}

void TWorldHttp::AbortAll() {
    const QList<QNetworkReply *> replies = replies_;
    replies_.clear();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->deleteLater(); // dropped, not aborted (see watch)
    }
}
