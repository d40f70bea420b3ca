/*
 * Holds the text of the example form while it is edited and turns it into a record at the end.
 * begin() fills the fields, the setters take what the inputs send back, and submit() hands
 * result() to QML as a variant. The status stays raw text until result() parses it, so a
 * half-typed value is kept as it is. begin() has to come first: it supplies the contract id and
 * the existing example whose id the record carries.
 */
#include "editor/contracts/forms/example_form_state.h"

#include "core/form_text.h"
#include "core/record_variants.h"

#include <limits>

namespace vek {

namespace {

// An empty view is refused, so a bare "-" or "0x" never reaches the number conversion.
bool onlyDigitsOf(QStringView digits, int base)
{
    if (digits.isEmpty())
        return false;
    for (const QChar ch : digits) {
        const char16_t c = ch.unicode();
        const bool decimal = c >= u'0' && c <= u'9';
        const bool hex = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!decimal && !(base == 16 && hex))
            return false;
    }
    return true;
}

} // namespace

ExampleFormState::ExampleFormState(QObject *parent) : FormState(parent)
{}

void ExampleFormState::begin(QString contractId, std::optional<ContractExample> existing,
                             const std::optional<ContractExample> &typed, std::optional<QString> failure)
{
    m_contractId = std::move(contractId);
    m_existing = std::move(existing);
    // typed changes only what the fields show. m_existing still decides editing() and the id in
    // result(), so an edit opened again after a refusal stays an edit of the same example.
    const std::optional<ContractExample> &shown = typed ? typed : m_existing;
    m_name = shown ? shown->name : QString();
    // A new example and one stored without a status code both start at "200".
    m_status = shown && shown->statusCode ? QString::number(*shown->statusCode) : QStringLiteral("200");
    m_request = shown ? shown->requestExample.value_or(QString()) : QString();
    m_response = shown ? shown->responseExample.value_or(QString()) : QString();
    setError(std::move(failure));
    // Emitted once all fields are set, so a handler that reads several properties sees no mix of
    // old and new values.
    emit begun();
    emit nameChanged();
    emit statusChanged();
    emit requestChanged();
    emit responseChanged();
}

void ExampleFormState::begin(const QString &contractId, const QVariant &existing, const QVariant &typed,
                             const QString &failure)
{
    begin(contractId, recordFromVariant<ContractExample>(existing), recordFromVariant<ContractExample>(typed),
          failure.isEmpty() ? std::nullopt : std::optional<QString>(failure));
}

std::optional<qint64> ExampleFormState::parseInteger(const QString &text)
{
    QStringView rest(text);
    bool negative = false;
    // One sign at most is taken off: "+-5" leaves "-5", which the digit check then refuses.
    if (rest.startsWith(u'+') || rest.startsWith(u'-')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    int base = 10;
    // Looked for after the sign, so "-0x10" reads as -16.
    if (rest.startsWith(u"0x") || rest.startsWith(u"0X")) {
        base = 16;
        rest = rest.mid(2);
    }
    // QString's own parser would also take blanks, a second sign or "0" as an octal prefix.
    if (!onlyDigitsOf(rest, base))
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = rest.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    constexpr qulonglong maxPositive = qulonglong(std::numeric_limits<qint64>::max());
    // The negative side reaches one further: 9223372036854775808 is accepted only with a minus.
    // That value is returned as the minimum directly, because negating it as a qint64 would
    // overflow.
    if (negative) {
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return qint64(magnitude);
}

std::optional<ContractExample> ExampleFormState::result() const
{
    const QString name = m_name.trimmed();
    if (name.isEmpty())
        return std::nullopt;

    ContractExample example;
    example.id = m_existing ? m_existing->id : QString();
    example.contractId = m_contractId;
    example.name = name;
    example.requestExample = trimmedOrNone(m_request);
    example.responseExample = trimmedOrNone(m_response);
    // "0x1F" saves as 31, while "abc" or an empty field saves as 200 without refusing the form.
    example.statusCode = parseInteger(m_status.trimmed()).value_or(fallbackStatusCode);
    return example;
}

QVariant ExampleFormState::submit() const
{
    return variantFromRecord(result());
}

QString ExampleFormState::title() const
{
    return editing() ? QStringLiteral("Editar Exemplo") : QStringLiteral("Novo Exemplo");
}

void ExampleFormState::setName(const QString &name)
{
    // An equal value emits nothing, which keeps a two-way binding from echoing back and forth.
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void ExampleFormState::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void ExampleFormState::setRequest(const QString &text)
{
    if (text == m_request)
        return;
    m_request = text;
    emit requestChanged();
}

void ExampleFormState::setResponse(const QString &text)
{
    if (text == m_response)
        return;
    m_response = text;
    emit responseChanged();
}

} // namespace vek
