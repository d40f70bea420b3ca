#include "ui/json/json_input_state.h"

#include "ui/json/json_text.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

namespace vek {

namespace {

// Runs work on the thread pool and hands its result to done on the receiver's thread, unless the
// receiver is gone by then.
template<typename Result, typename Work, typename Done>
void runOnPool(QObject *receiver, Work work, Done done)
{
    auto *watcher = new QFutureWatcher<Result>(receiver);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, receiver, [watcher, done] {
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace

JsonInputState::JsonInputState(QObject *parent)
    : QObject(parent)
{}

JsonInputState::~JsonInputState() = default;

void JsonInputState::setText(const QString &text)
{
    if (text == m_text)
        return;
    const bool wasLarge = large();
    m_text = text;
    ++m_generation;
    emit textChanged();
    if (wasLarge || large())
        emit canFormatChanged();

    if (!large()) {
        setChecking(false);
        setProblem(jsonProblem(m_text));
        return;
    }
    if (!m_formatted.isNull() && m_text == m_formatted) {
        // formatJson's own output, taken back by the owner: valid by construction, so not read
        // through again on the pool (and the window is not drawn once more when that is done).
        setChecking(false);
        setProblem(QString());
        return;
    }
    // Checking takes a while at this size; the hint of the text before does not stay meanwhile.
    setProblem(QString());
    setChecking(true);
    const quint64 generation = m_generation;
    runOnPool<QString>(this, [text = m_text] { return jsonProblem(text); },
                       [self = QPointer(this), generation](const QString &problem) {
                           if (!self || generation != self->m_generation)
                               return;
                           self->setProblem(problem);
                           self->setChecking(false);
                       });
}

bool JsonInputState::large() const
{
    return m_text.size() > longestLaidOutJson;
}

QString JsonInputState::largeNote() const
{
    return large() ? largeJsonNote(m_text.size(), LargeJsonUse::Edit) : QString();
}

bool JsonInputState::canFormat() const
{
    return !busy() && m_problem.isEmpty() && looksLikeJson(m_text);
}

void JsonInputState::format(QQuickTextDocument *document)
{
    if (!canFormat())
        return;
    if (!large()) {
        JsonText().formatIn(document, m_text);
        return;
    }
    setFormatting(true);
    const quint64 generation = m_generation;
    runOnPool<QString>(this, [text = m_text] { return formatJson(text); },
                       [self = QPointer(this), generation](const QString &text) {
                           if (!self)
                               return;
                           self->setFormatting(false);
                           if (generation == self->m_generation && text != self->m_text) {
                               self->m_formatted = text;
                               emit self->formatted(text);
                               if (self) // an owner may close the input on taking the text
                                   self->m_formatted.clear();
                           }
                       });
}

void JsonInputState::setProblem(const QString &problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    emit problemChanged();
    emit canFormatChanged();
}

void JsonInputState::setChecking(bool checking)
{
    if (checking == m_checking)
        return;
    m_checking = checking;
    emit busyChanged();
    emit canFormatChanged();
}

void JsonInputState::setFormatting(bool formatting)
{
    if (formatting == m_formatting)
        return;
    m_formatting = formatting;
    emit busyChanged();
    emit canFormatChanged();
}

} // namespace vek
