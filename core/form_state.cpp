/*
 * Stores a form's busy flag and error, signalling only real changes, after the new value is set.
 */
#include "core/form_state.h"

namespace vek {

void FormState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void FormState::setError(std::optional<QString> text)
{
    if (m_error == text)
        return;
    m_error = std::move(text);
    emit errorChanged();
}

} // namespace vek
