// ZRCommon: the place search over a point-of-interest input-tips web service.
//
// The service is configured in the main settings file: "poi/endpoint" (scheme,
// host and optional port, such as "https://poi.example.com"), "poi/key" (the
// service's API key) and "poi/timeout_ms" (the longest wait for an answer,
// 10000 ms by default). Without an endpoint or a key no request is made. The key
// travels only in the request: it is never written to a log.
#include "UtilLog.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

const char* const kInputTipsPath = "/v3/assistant/inputtips";
// The search is biased toward this point: longitude, an encoded comma, latitude.
const char* const kBiasLocation = "116.43180230827696%2C39.9420065288222";
const int kDefaultTimeoutMs = 10000;
// Longest answer taken; a longer (or endless) one is broken off.
const qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

// The request URL, or an invalid URL when the service is not configured.
QUrl inputTipsUrl(const QString& keywords)
{
    const QString endpoint = ZRStringUtil::getSettingVal(QStringLiteral("poi/endpoint")).toString().trimmed();
    const QString key = ZRStringUtil::getSettingVal(QStringLiteral("poi/key")).toString().trimmed();
    if (endpoint.isEmpty() || key.isEmpty()) {
        return QUrl();
    }
    QUrl url(endpoint, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return QUrl();
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QLatin1String(kInputTipsPath));
    const QString query = QLatin1String("keywords=") + QString::fromLatin1(QUrl::toPercentEncoding(keywords)) +
                          QLatin1String("&location=") + QLatin1String(kBiasLocation) +
                          QLatin1String("&datatype=poi&key=") + QString::fromLatin1(QUrl::toPercentEncoding(key));
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

// Sends the request and waits, handling other events meanwhile, until the answer
// is complete or the time limit is reached. Returns false without an answer.
bool fetchAnswer(const QUrl& url, QString& answer)
{
    int timeoutMs = ZRStringUtil::getSettingVal(QStringLiteral("poi/timeout_ms"), kDefaultTimeoutMs).toInt();
    if (timeoutMs <= 0) {
        timeoutMs = kDefaultTimeoutMs;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }

    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooLong = false;
    QByteArray body;
    QObject::connect(reply, &QIODevice::readyRead, &loop, [&]() {
        body += reply->read(kMaxAnswerBytes + 1 - body.size());
        if (body.size() > kMaxAnswerBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&]() {
        timedOut = true;
        reply->abort();
    });
    timer.start(timeoutMs);
    if (!reply->isFinished()) {
        loop.exec();
    }
    timer.stop();

    // The error text names the URL, which holds the key: report the code only.
    const QNetworkReply::NetworkError error = reply->error();
    if (!tooLong) {
        body += reply->read(kMaxAnswerBytes + 1 - body.size());
        tooLong = body.size() > kMaxAnswerBytes;
    }
    reply->deleteLater();
    if (tooLong) {
        qCWarning(lcSupport, "Place search: the answer is longer than %lld bytes",
                  static_cast<long long>(kMaxAnswerBytes));
        return false;
    }
    if (timedOut) {
        qCWarning(lcSupport, "Place search: the service did not answer within %d ms", timeoutMs);
        return false;
    }
    if (error != QNetworkReply::NoError) {
        qCWarning(lcSupport, "Place search: the request failed (network error %d)", int(error));
        return false;
    }
    answer = QString::fromUtf8(body.constData());
    return true;
}

} // namespace

bool ZRCommon::getRegionInfo(QString keywords, QList<SearchRegionResult>& results, bool wholeNames)
{
    const QUrl url = inputTipsUrl(keywords);
    if (!url.isValid()) {
        qCWarning(lcSupport, "Place search: no service is configured (\"poi/endpoint\" and \"poi/key\")");
        return false;
    }
    QString answer;
    if (!fetchAnswer(url, answer)) {
        return false;
    }
    return getRegionInfoFromAnswer(answer, results, wholeNames);
}

bool ZRCommon::getRegionInfoFromAnswer(const QString& answer, QList<SearchRegionResult>& results, bool wholeNames)
{
    QStringList names, lngs, lats;
    if (!getLatLngsFromJson(answer, names, lngs, lats)) {
        return false;
    }
    if (names.isEmpty() || names.size() != lngs.size() || names.size() != lats.size()) {
        return false;
    }
    bool any = false;
    for (int i = 0; i < names.size(); ++i) {
        QString name = names.at(i);
        if (!wholeNames) {
            name = name.split(QLatin1Char(' '), Qt::KeepEmptyParts).first();
            name.remove(QStringLiteral("中国"));
        }
        // A tip without a usable location (none, not numbers, "nan,inf") is
        // no place: it is skipped.
        bool lonOk = false, latOk = false;
        const double lon = lngs.at(i).toDouble(&lonOk);
        const double lat = lats.at(i).toDouble(&latOk);
        if (!lonOk || !latOk || !std::isfinite(lon) || !std::isfinite(lat) || std::abs(lat) > 90.0 ||
            std::abs(lon) > 180.0) {
            continue;
        }
        // The service answers in GCJ-02: one reflection step back to WGS-84.
        double tLat = 0.0, tLon = 0.0;
        transform(lat, lon, tLat, tLon);
        SearchRegionResult result;
        result.name = name;
        result.lon = 2.0 * lon - tLon;
        result.lat = 2.0 * lat - tLat;
        results.append(result);
        any = true;
    }
    return any;
}
