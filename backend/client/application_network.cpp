#include "backend/client/application_network.h"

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
    if (!network) {
        network = new QNetworkAccessManager(application);
        // Gone first thing in the application object's destructor, while the rest of Qt is still
        // there: left to the children's turn, its HTTP thread would close cached TLS connections
        // after the application object, and Qt warns about that on the way out.
        qAddPostRoutine([] { delete network.data(); });
    }
    return network;
}

} // namespace vek
