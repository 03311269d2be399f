#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class TPlayerKey;

// What came back for one request: a status and a body read up to its bound, or why nothing
// usable came (no connection, a time-out, a body beyond the bound, a redirect...).
struct TWorldAnswer {
    int Status = 0; // 0 when no answer came
    QByteArray Body;
    QString Failure; // empty when an answer came whole
    QByteArray DateHeader;
    bool Came() const { return Status > 0 && Failure.isEmpty(); }
};

// The world table's requests, on the GUI thread's event loop: nothing here ever blocks.
// Every answer is read up to a bound and aborted beyond it, every request is given up after
// a time without progress and after a longest time whole; redirects are not followed.
// Signed requests carry the player's key as the server's protocol has it.
class TWorldHttp : public QObject {
    Q_OBJECT

  public:
    explicit TWorldHttp(QObject *parent = nullptr);
    ~TWorldHttp() override;

    // The server (scheme, host, port) and a private certificate authority's file, if any.
    void SetServer(const QUrl &base, const QString &authorityFile);
    // The key for signed requests, and the seconds the server's clock is ahead of ours.
    void SetKey(const TPlayerKey *key) { key_ = key; }
    void SetClockOffset(qint64 seconds) { clockOffset_ = seconds; }

    std::chrono::milliseconds Timeout{20000};

    struct Request {
        QByteArray Method = "GET";
        QByteArray Target; // path and query, exactly as signed
        QByteArray Body;
        QByteArray ContentType;
        bool Signed = false;
        qint64 Limit = 64 * 1024;
    };
    // `done` is called once, on the event loop, unless `context` has gone or AbortAll came.
    void Send(const Request &request, QObject *context,
              std::function<void(const TWorldAnswer &)> done);
    // Every request in flight is given up, none of their `done` called.
    void AbortAll();
    int InFlight() const { return int(replies_.size()); }

  private:
    QByteArray authorization(const Request &request) const;
    void watch(QNetworkReply *reply, qint64 limit, QPointer<QObject> context,
               std::function<void(const TWorldAnswer &)> done);

    QNetworkAccessManager *manager();

    QNetworkAccessManager *manager_ = nullptr;
    QUrl base_;
    QString authorityFile_;
    const TPlayerKey *key_ = nullptr;
    qint64 clockOffset_ = 0;
    QList<QNetworkReply *> replies_;
};
