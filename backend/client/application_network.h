#pragma once

class QNetworkAccessManager;

namespace vek {

// The one network manager of the application, which every VekClient uses unless it is given
// another. It is made on first use as a child of the QCoreApplication instance and deleted as
// that instance's destructor begins, so that no screen has to carry it: the screens build
// clients from a base URL and a key only.
//
// Why the application object owns it: a reply destroyed with its manager never resumes the
// coroutine waiting for it, so the manager must outlive every client and every reply. The QML
// engine, and with it every screen and every client it holds, is destroyed before the
// application object (in main and in the test mains alike), so the application object is the
// one owner that is certainly still there. Tests that want to watch or control the traffic
// construct their clients with a manager of their own.
//
// Null when there is no QCoreApplication. Call it from the application's thread only.
QNetworkAccessManager *applicationNetwork();

} // namespace vek
