#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Debian's nginx in front of a server on loopback, configured from the example site the
// package ships, over HTTPS with a certificate authority of its own. It reaches the server
// from 127.0.0.2, the address the server is told to trust as its proxy; it takes clients on
// 127.0.0.1 only.
class TlsProxy {
  public:
    // The programs it needs that are not installed (nginx, openssl), empty when all are.
    static QString Missing();
    // A new authority's key and certificate, `name.key` and `name.pem` in `folder`.
    static bool MakeAuthority(const QString &folder, const QString &name, QString &why);

    explicit TlsProxy(int serverPort);
    ~TlsProxy();
    TlsProxy(const TlsProxy &) = delete;
    TlsProxy &operator=(const TlsProxy &) = delete;

    // The authority, the server's certificate it signs (localhost, 127.0.0.1), nginx.conf
    // from the example site; starts nginx and waits (up to 20 s) until it takes connections.
    bool Start(QString &why);
    void Stop();

    int HttpsPort() const { return httpsPort_; }
    int HttpPort() const { return httpPort_; }
    QString Https(const QString &path = {}) const;
    // The authority's certificate (PEM), and the folder of the proxy's files.
    QString Authority() const { return folder_.path() + "/ca.pem"; }
    QString Folder() const { return folder_.path(); }
    // The requests nginx passed on so far, a line each: "HTTP/2.0 POST /v1/runs 201".
    QStringList AccessLog() const;
    // What nginx wrote in its error log so far.
    QByteArray ErrorLog() const;

  private:
    bool makeCertificates(QString &why);
    bool writeConfig(QString &why);

    QTemporaryDir folder_;
    QProcess nginx_;
    int serverPort_ = 0, httpsPort_ = 0, httpPort_ = 0;
};
