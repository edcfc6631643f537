#include "framework/qt/own_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace vorn::fw::qt {

void register_own_scheme() {
    QWebEngineUrlScheme scheme(OWN_SCHEME);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // A local scheme's pages load their own files only with local access;
    // the profile still refuses them file: addresses.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void OwnSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QByteArray method = job->requestMethod();
    if (method != "GET" && method != "HEAD") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The raw path: percent-escapes are decoded by the serving rules.
    const std::string path = job->requestUrl().path(QUrl::FullyEncoded).toStdString();
    core::Result<OwnOriginResponse> response = core::fail("aucun contenu");
    try {
        if (serve_) response = serve_(path);
    } catch (...) {
        // Called from the web engine's event delivery: a failure fails the request.
        response = core::fail("contenu illisible");
    }
    if (!response) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // Qt 6.4 cannot send response headers: the policy of an HTML page
    // travels as the <meta http-equiv> element already in its body.
    auto* body = new QBuffer(job);
    body->setData(QByteArray::fromStdString(response->body));
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArray::fromStdString(response->content_type), body);
}

}  // namespace vorn::fw::qt
