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
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace {
QByteArray nonce() {
    QByteArray bytes(16, '\0');
    randombytes_buf(bytes.data(), std::size_t(bytes.size()));
    return bytes.toHex();
}

// Gives a request up. One that has failed already ends by itself: aborting it would give it
// a second error, which Qt warns of.
void giveUp(QNetworkReply *reply) {
    if (reply->error() == QNetworkReply::NoError && !reply->isFinished()) reply->abort();
}

// The state of one request while it runs.
struct Flight {
    QByteArray body;
    QString failure;
    qint64 limit = 0;
    bool over = false;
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
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    http.setTransferTimeout(Timeout);
#else
    http.setTransferTimeout(int(Timeout.count()));
#endif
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

// Reads the answer as it comes, up to its bound, and hands it over once.
void TWorldHttp::watch(QNetworkReply *reply, qint64 limit, QPointer<QObject> context,
                       std::function<void(const TWorldAnswer &)> done) {
    replies_.append(reply);
    auto flight = std::make_shared<Flight>();
    flight->limit = limit;
    const auto tooLarge = [reply, flight] {
        flight->over = true;
        flight->failure = "the answer is too large";
        giveUp(reply);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, flight, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!flight->over && length.isValid() && length.toLongLong() > flight->limit) tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, flight, tooLarge] {
        if (flight->over) return;
        flight->body += reply->read(flight->limit + 1 - flight->body.size());
        if (flight->body.size() > flight->limit) tooLarge();
    });
    auto *whole = new QTimer(reply);
    whole->setSingleShot(true);
    connect(whole, &QTimer::timeout, reply, [reply, flight] {
        flight->over = true;
        flight->failure = "no whole answer in time";
        giveUp(reply);
    });
    whole->start(Timeout * 3);
    connect(reply, &QNetworkReply::finished, this, [this, reply, flight, context, done] {
        replies_.removeOne(reply);
        reply->deleteLater();
        if (!flight->over && reply->isOpen())
            flight->body += reply->read(flight->limit + 1 - flight->body.size());
        TWorldAnswer answer;
        answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.DateHeader = reply->rawHeader("Date");
        answer.Body = flight->body;
        answer.Failure = flight->failure;
        if (answer.Failure.isEmpty() && answer.Body.size() > flight->limit)
            answer.Failure = "the answer is too large";
        // An error status still brings its body; a connection that broke off, or a refused,
        // timed-out or aborted one, brings no answer.
        const QNetworkReply::NetworkError error = reply->error();
        if (answer.Failure.isEmpty() && error != QNetworkReply::NoError &&
            (answer.Status == 0 || error < QNetworkReply::ContentAccessDenied))
            answer.Failure = reply->errorString();
        if (answer.Failure.isEmpty() && answer.Status >= 300 && answer.Status < 400)
            answer.Failure = "the server sends elsewhere";
        if (context) done(answer);
    });
}

void TWorldHttp::AbortAll() {
    const QList<QNetworkReply *> replies = replies_;
    replies_.clear();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        giveUp(reply);
        reply->deleteLater();
    }
}
