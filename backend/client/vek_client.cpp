#include "backend/client/vek_client.h"

#include "backend/client/answer_reading.h"
#include "backend/client/application_network.h"
#include "backend/client/graphql_response.h"
#include "backend/client/reply_watch.h"
#include "backend/client/request_body.h"
#include "core/failure.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <chrono>

#include <QCoroNetworkReply>

namespace vek {

namespace {

using Json = nlohmann::ordered_json;

const QString loginDocument = QStringLiteral("mutation Login($email: String, $password: String!) { "
                                             "login(email: $email, password: $password) { id token "
                                             "email corporationId name avatarUrl } }");

const QString projectsDocument = QStringLiteral("query { projects { id name } }");

#define VEK_CONTRACT_FIELDS                                                                                  \
    "id corporationId projectId repositoryId name kind source pathOrOperation requestShape responseShape "   \
    "active"
#define VEK_EXAMPLE_FIELDS "id contractId name requestExample responseExample statusCode"
#define VEK_TARGET_FIELDS                                                                                    \
    "id projectId repositoryId name kind baseUrl graphqlPath openapiPath lastSyncedAt lastSyncStatus "       \
    "lastSyncError active"

const QString contractsDocument = QStringLiteral(
    "query($projectId: ID, $global: Boolean) { contracts(projectId: $projectId, global: $global) "
    "{ " VEK_CONTRACT_FIELDS " } }");
const QString createContractDocument =
    QStringLiteral("mutation CreateContract($input: ContractInput!) { createContract(input: $input) "
                   "{ " VEK_CONTRACT_FIELDS " } }");
const QString updateContractDocument = QStringLiteral(
    "mutation UpdateContract($id: ID!, $input: ContractInput!) { updateContract(id: $id, input: "
    "$input) { " VEK_CONTRACT_FIELDS " } }");
const QString deleteContractDocument =
    QStringLiteral("mutation DeleteContract($id: ID!) { deleteContract(id: $id) { success } }");

const QString examplesDocument =
    QStringLiteral("query ContractExamples($contractId: ID!) { contractExamples(contractId: $contractId) "
                   "{ " VEK_EXAMPLE_FIELDS " } }");
// One alias of the examples of several contracts: %1 the alias's number.
const QString examplesOfField =
    QStringLiteral(" e%1: contractExamples(contractId: $c%1) { " VEK_EXAMPLE_FIELDS " }");
const QString createExampleDocument = QStringLiteral(
    "mutation CreateContractExample($contractId: ID!, $input: ContractExampleInput!) { "
    "createContractExample(contractId: $contractId, input: $input) { " VEK_EXAMPLE_FIELDS " } }");
const QString updateExampleDocument = QStringLiteral(
    "mutation UpdateContractExample($contractId: ID!, $exampleId: ID!, $input: ContractExampleInput!) { "
    "updateContractExample(contractId: $contractId, exampleId: $exampleId, input: $input) "
    "{ " VEK_EXAMPLE_FIELDS " } }");
const QString deleteExampleDocument =
    QStringLiteral("mutation DeleteContractExample($contractId: ID!, $exampleId: ID!) { "
                   "deleteContractExample(contractId: $contractId, exampleId: $exampleId) { success } }");

const QString syncTargetsDocument =
    QStringLiteral("query($projectId: ID) { syncTargets(projectId: $projectId) { " VEK_TARGET_FIELDS " } }");
const QString createSyncTargetDocument =
    QStringLiteral("mutation CreateSyncTarget($input: SyncTargetInput!) { createSyncTarget(input: $input) "
                   "{ " VEK_TARGET_FIELDS " } }");
const QString deleteSyncTargetDocument =
    QStringLiteral("mutation DeleteSyncTarget($id: ID!) { deleteSyncTarget(id: $id) { success } }");
const QString runSyncDocument =
    QStringLiteral("mutation RunSync($syncTargetId: ID!) { runSync(syncTargetId: $syncTargetId) { created "
                   "updated deactivated status error } }");

#undef VEK_CONTRACT_FIELDS
#undef VEK_EXAMPLE_FIELDS
#undef VEK_TARGET_FIELDS

Json text(const QString &s)
{
    return Json(s.toStdString());
}

Json text(const std::optional<QString> &s)
{
    return s ? text(*s) : Json(nullptr);
}

// An empty text converts to a null QByteArray, which QNetworkRequest takes as "remove the
// header"; an empty key or token must still be sent, with an empty value.
QByteArray headerValue(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    return bytes.isNull() ? QByteArray("") : bytes;
}

// The base URL followed by "/graphql", with exactly one slash between them: a base URL ending in
// "/" does not get a second one, which would reach another route on most servers. Nothing else
// about the user's URL changes (a path prefix stays, nothing is normalised).
QUrl graphqlUrl(const QString &baseUrl)
{
    const QString address =
        baseUrl + (baseUrl.endsWith(QLatin1Char('/')) ? QStringLiteral("graphql") : QStringLiteral("/graphql"));
    const QUrl url(address);
    if (!url.isValid())
        throw TransportFailure(QStringLiteral("Invalid URL: ") + url.errorString());
    // Anything else Qt would try to open locally (file:, qrc:, data:) or could not send at all.
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        throw TransportFailure(
            QStringLiteral("Invalid URL \"%1\": expected an http or https address with a host")
                .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    }
    return url;
}

// Errors that mean no complete HTTP answer arrived. The others (404, 500, …) come with a status
// and a body, which are what the caller gets to see.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code > 0 && code < 200) || error == QNetworkReply::ContentReSendError ||
           error == QNetworkReply::ProtocolUnknownError ||
           error == QNetworkReply::ProtocolInvalidOperationError || error == QNetworkReply::ProtocolFailure;
}

// What the user reads when the connection ended with no answer. Qt reports a refused resend
// (see RequestBody) in words about resending that nobody asked for; the cause is the
// connection, and the request may or may not have been acted on.
QString transportFailureText(const QNetworkReply &reply)
{
    if (reply.error() == QNetworkReply::ContentReSendError) {
        return QStringLiteral("The connection ended before an answer arrived; the request was not sent "
                              "again");
    }
    // A backend that keeps redirecting ends the reply either when Qt's limit of redirects is
    // reached, or earlier, while a redirect is being followed, with an error of no known kind;
    // Qt has no words for either ("Unknown error").
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() == QNetworkReply::TooManyRedirectsError ||
        (reply.error() == QNetworkReply::UnknownNetworkError && status >= 300 && status < 400)) {
        return QStringLiteral("O varnholt_bff redirecionou a requisição vezes demais; ela foi interrompida");
    }
    return reply.errorString();
}

// The reply belongs to the coroutine that sent the request: it is deleted when that coroutine
// ends, however it ends. Deleted later, since the coroutine resumes inside the reply's own
// finished() signal. A reply that already went with its manager is left alone.
class OwnedReply
{
public:
    explicit OwnedReply(QNetworkReply *reply) : m_reply(reply) {}
    OwnedReply(const OwnedReply &) = delete;
    OwnedReply &operator=(const OwnedReply &) = delete;
    ~OwnedReply()
    {
        if (m_reply)
            m_reply->deleteLater();
    }
    QNetworkReply *get() const { return m_reply; }
    QNetworkReply *operator->() const { return m_reply; }

private:
    QPointer<QNetworkReply> m_reply;
};

} // namespace

VekClient::VekClient() : m_idleTimeout(defaultIdleTimeout)
{}

VekClient::VekClient(QString baseUrl, QString varnholtKey, std::optional<QString> corporationId,
                     std::optional<QString> authToken, QNetworkAccessManager *httpClient)
    : m_baseUrl(std::move(baseUrl)), m_varnholtKey(std::move(varnholtKey)),
      m_corporationId(std::move(corporationId)), m_authToken(std::move(authToken)),
      m_http(httpClient ? httpClient : applicationNetwork()), m_idleTimeout(defaultIdleTimeout)
{}

QNetworkAccessManager *VekClient::httpClient() const
{
    return static_cast<QNetworkAccessManager *>(m_http.data());
}

VekClient VekClient::withSession(const VekSession &session) const
{
    VekClient bound(m_baseUrl, m_varnholtKey, session.corporationId, session.token, httpClient());
    bound.m_http = m_http; // the very same, even when it is gone
    bound.m_idleTimeout = m_idleTimeout;
    return bound;
}

VekClient VekClient::withIdleTimeout(std::chrono::milliseconds idleTimeout) const
{
    VekClient client = *this;
    client.m_idleTimeout = idleTimeout;
    return client;
}

VekClient::Headers VekClient::headers() const
{
    Headers result;
    result.reserve(4);
    result.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    result.append({QByteArrayLiteral("X-Varnholt-Key"), headerValue(m_varnholtKey)});
    if (m_corporationId)
        result.append({QByteArrayLiteral("X-Corporation-Id"), headerValue(*m_corporationId)});
    if (m_authToken)
        result.append({QByteArrayLiteral("X-Auth-Token"), headerValue(*m_authToken)});
    return result;
}

QCoro::Task<graphql::RawAnswer> VekClient::post(VekClient client, QString query, Json variables)
{
    QNetworkRequest request(graphqlUrl(client.m_baseUrl));
    for (const auto &[name, value] : client.headers()) {
        // A line break would end the header and start another one of the value's choosing.
        // The value itself may be a secret, so it stays out of the text.
        if (value.contains('\r') || value.contains('\n') || value.contains('\0')) {
            throw TransportFailure(QStringLiteral("Invalid value for header %1: it contains a line break")
                                       .arg(QString::fromLatin1(name)));
        }
        request.setRawHeader(name, value);
    }
    // Exactly the headers above: no cookie from an earlier answer rides along, whichever
    // session set it.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Qt re-sends a redirected POST with the same headers wherever the answer points; the key and
    // the token must never reach another host that way.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    Json body = Json::object();
    body["query"] = text(query);
    body["variables"] = std::move(variables);
    const std::string bytes = body.dump(-1, ' ', false, Json::error_handler_t::replace);

    QNetworkAccessManager *http = client.httpClient();
    if (!http)
        throw TransportFailure(QStringLiteral("This client has no HTTP client"));
    auto *payload = new RequestBody(QByteArray::fromStdString(bytes));
    const OwnedReply reply(http->post(request, payload));
    payload->attachTo(reply.get());
    const QPointer<ReplyWatch> watch = new ReplyWatch(reply.get(), client.m_idleTimeout);
    co_await reply.get();

    if (watch && !watch->failureText().isEmpty())
        throw TransportFailure(watch->failureText());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error()))
        throw TransportFailure(transportFailureText(*reply.get()));
    // The body came out of the reply as it arrived, in pieces: copying a large answer into one
    // buffer would hold the UI thread for the whole copy into fresh memory (over a hundred
    // milliseconds at tens of MB). The reader puts the pieces together.
    co_return graphql::RawAnswer{status.toInt(), reply->rawHeader("Content-Type"), {},
                                 watch ? watch->takeBody() : QList<QByteArray>()};
}

template <typename Record>
QCoro::Task<QList<Record>> VekClient::fetchList(VekClient client, QString query, Json variables,
                                                const char *member)
{
    graphql::RawAnswer raw = co_await post(std::move(client), std::move(query), std::move(variables));
    co_return co_await graphql::readAnswerAs(std::move(raw), [member](const graphql::Answer &answer) {
        return graphql::readList<Record>(answer, member);
    });
}

template <typename Record>
QCoro::Task<Record> VekClient::fetchObject(VekClient client, QString query, Json variables,
                                           const char *member)
{
    graphql::RawAnswer raw = co_await post(std::move(client), std::move(query), std::move(variables));
    co_return co_await graphql::readAnswerAs(std::move(raw), [member](const graphql::Answer &answer) {
        return graphql::readObject<Record>(answer, member);
    });
}

QCoro::Task<> VekClient::send(VekClient client, QString query, Json variables)
{
    // The answer (a "success" flag) is not read: an answer with data is the success.
    graphql::RawAnswer raw = co_await post(std::move(client), std::move(query), std::move(variables));
    co_await graphql::readAnswerAs(std::move(raw), [](const graphql::Answer &) { return true; });
}

// The public operations below are not coroutines themselves: they build the variables and hand
// a copy of the client to a static coroutine, which therefore never refers back to `this`.

QCoro::Task<VekSession> VekClient::login(QString email, QString password) const
{
    Json variables = Json::object();
    variables["email"] = text(email);
    variables["password"] = text(password);
    return fetchObject<VekSession>(*this, loginDocument, std::move(variables), "login");
}

QCoro::Task<QList<VekProject>> VekClient::getProjects() const
{
    return fetchList<VekProject>(*this, projectsDocument, Json::object(), "projects");
}

QCoro::Task<QList<Contract>> VekClient::getContracts(std::optional<QString> projectId, bool global) const
{
    Json variables = Json::object();
    variables["projectId"] = global ? Json(nullptr) : text(projectId);
    variables["global"] = global;
    return fetchList<Contract>(*this, contractsDocument, std::move(variables), "contracts");
}

QCoro::Task<Contract> VekClient::createContract(Contract contract) const
{
    Json variables = Json::object();
    variables["input"] = contract.toJson();
    return fetchObject<Contract>(*this, createContractDocument, std::move(variables), "createContract");
}

QCoro::Task<Contract> VekClient::updateContract(QString id, Contract contract) const
{
    Json variables = Json::object();
    variables["id"] = text(id);
    variables["input"] = contract.toJson();
    return fetchObject<Contract>(*this, updateContractDocument, std::move(variables), "updateContract");
}

QCoro::Task<> VekClient::deleteContract(QString id) const
{
    Json variables = Json::object();
    variables["id"] = text(id);
    return send(*this, deleteContractDocument, std::move(variables));
}

QCoro::Task<QList<ContractExample>> VekClient::getExamples(QString contractId) const
{
    Json variables = Json::object();
    variables["contractId"] = text(contractId);
    return fetchList<ContractExample>(*this, examplesDocument, std::move(variables), "contractExamples");
}

QCoro::Task<QList<QList<ContractExample>>> VekClient::getExamplesOf(QList<QString> contractIds) const
{
    if (contractIds.isEmpty())
        co_return QList<QList<ContractExample>>();
    // query ContractExamplesOf($c0: ID!, $c1: ID!) { e0: contractExamples(contractId: $c0) { … } e1: … }
    QString parameters;
    QString fields;
    Json variables = Json::object();
    for (qsizetype i = 0; i < contractIds.size(); ++i) {
        const QString n = QString::number(i);
        parameters += (i ? QStringLiteral(", $c") : QStringLiteral("$c")) + n + QStringLiteral(": ID!");
        fields += examplesOfField.arg(n);
        variables["c" + n.toStdString()] = text(contractIds.at(i));
    }
    const QString document = QStringLiteral("query ContractExamplesOf(%1) {%2 }").arg(parameters, fields);
    graphql::RawAnswer raw = co_await post(*this, document, std::move(variables));
    const qsizetype count = contractIds.size();
    co_return co_await graphql::readAnswerAs(std::move(raw), [count](const graphql::Answer &answer) {
        QList<QList<ContractExample>> lists;
        lists.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            const std::string alias = "e" + std::to_string(i);
            lists.append(graphql::readList<ContractExample>(answer, alias.c_str()));
        }
        return lists;
    });
}

QCoro::Task<ContractExample> VekClient::createExample(QString contractId, ContractExample example) const
{
    Json variables = Json::object();
    variables["contractId"] = text(contractId);
    variables["input"] = example.toJson();
    return fetchObject<ContractExample>(*this, createExampleDocument, std::move(variables),
                                        "createContractExample");
}

QCoro::Task<ContractExample> VekClient::updateExample(QString contractId, QString exampleId,
                                                      ContractExample example) const
{
    Json variables = Json::object();
    variables["contractId"] = text(contractId);
    variables["exampleId"] = text(exampleId);
    variables["input"] = example.toJson();
    return fetchObject<ContractExample>(*this, updateExampleDocument, std::move(variables),
                                        "updateContractExample");
}

QCoro::Task<> VekClient::deleteExample(QString contractId, QString exampleId) const
{
    Json variables = Json::object();
    variables["contractId"] = text(contractId);
    variables["exampleId"] = text(exampleId);
    return send(*this, deleteExampleDocument, std::move(variables));
}

QCoro::Task<QList<SyncTarget>> VekClient::getSyncTargets(QString projectId) const
{
    Json variables = Json::object();
    variables["projectId"] = text(projectId);
    return fetchList<SyncTarget>(*this, syncTargetsDocument, std::move(variables), "syncTargets");
}

QCoro::Task<SyncTarget> VekClient::createSyncTarget(SyncTarget target, std::optional<QString> authHeaderName,
                                                    std::optional<QString> authHeaderValue) const
{
    Json variables = Json::object();
    variables["input"] = target.toJson(std::move(authHeaderName), std::move(authHeaderValue));
    return fetchObject<SyncTarget>(*this, createSyncTargetDocument, std::move(variables), "createSyncTarget");
}

QCoro::Task<> VekClient::deleteSyncTarget(QString id) const
{
    Json variables = Json::object();
    variables["id"] = text(id);
    return send(*this, deleteSyncTargetDocument, std::move(variables));
}

QCoro::Task<SyncResult> VekClient::runSync(QString syncTargetId) const
{
    Json variables = Json::object();
    variables["syncTargetId"] = text(syncTargetId);
    return fetchObject<SyncResult>(*this, runSyncDocument, std::move(variables), "runSync");
}

} // namespace vek
