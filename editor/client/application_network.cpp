#include "editor/client/application_network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

namespace vek {

QNetworkAccessManager *applicationNetwork()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    Q_ASSERT(QThread::currentThread() == application->thread());
    // A QPointer, so that a later application object (tests may make one after another) gets a
    // manager of its own instead of a dangling one.
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(application);
    return network;
}

} // namespace vek
