#pragma once

// For a window test's teardown. A request a screen left open resumes its coroutine only from the
// event loop, and after an executable's last test nothing turns that loop again: the coroutine's
// frame would outlive the run and fail the sanitizer's leak check, depending on whether the answer
// happened to come before the test ended.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace vektest {

// Turns the event loop until every reply of network has ended and been deleted (each request's
// coroutine deletes its reply as it ends), for at most timeoutMs. False if some reply is still
// there then.
inline bool awaitOpenReplies(QNetworkAccessManager *network, int timeoutMs = 10000)
{
    if (!network)
        return true;
    return QTest::qWaitFor([network] { return network->findChildren<QNetworkReply *>().isEmpty(); }, timeoutMs);
}

} // namespace vektest
