/*
 * Reads which code and example name a client asked for. Prefer is scanned once from left to right
 * as key=value pairs, where a later pair replaces an earlier one with the same key; the two
 * dedicated headers are applied last and so override it.
 */
#include "mock/mock_preference.h"

#include <charconv>

namespace vek::mock {

namespace {

bool isSeparator(char c)
{
    return c == ',' || c == ';' || c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Only a is lowered, so b must already be in lower case.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

// The whole text must be a number: " 404 " gives 404, while "404x", an empty text and a number too
// large for int give -1.
int codeOf(std::string_view text)
{
    text = trimmed(text);
    int code = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    if (error != std::errc() || end != text.data() + text.size() || code < 0)
        return -1;
    return code;
}

} // namespace

MockPreference MockPreference::fromHeaders(std::string_view prefer, std::string_view responseCode,
                                           std::string_view responseName)
{
    MockPreference preference;
    size_t i = 0;
    while (i < prefer.size()) {
        while (i < prefer.size() && isSeparator(prefer[i]))
            ++i;
        size_t keyStart = i;
        while (i < prefer.size() && prefer[i] != '=' && !isSeparator(prefer[i]))
            ++i;
        std::string_view key = prefer.substr(keyStart, i - keyStart);
        // The scan stands on a separator or at the end here, so the next turn moves on.
        if (i >= prefer.size() || prefer[i] != '=')
            continue; // a bare preference such as "respond-async": not ours
        ++i;
        std::string value;
        if (i < prefer.size() && prefer[i] == '"') {
            // A quoted string of RFC 9110: a backslash takes the next character as it is.
            for (++i; i < prefer.size() && prefer[i] != '"'; ++i) {
                if (prefer[i] == '\\' && i + 1 < prefer.size())
                    ++i;
                value += prefer[i];
            }
            if (i < prefer.size())
                ++i;
        } else {
            size_t valueStart = i;
            while (i < prefer.size() && !isSeparator(prefer[i]))
                ++i;
            value = prefer.substr(valueStart, i - valueStart);
        }
        // Other keys have had their value consumed as well, so its text is not mistaken for a new
        // pair.
        if (equalsIgnoringCase(key, "code")) {
            preference.code = codeOf(value);
            preference.codeText = value;
        } else if (equalsIgnoringCase(key, "example"))
            preference.example = std::move(value);
    }
    // A blank header counts as absent and leaves what Prefer said. Each header replaces only its
    // own part, so a code from Prefer can combine with a name from responseName.
    if (!trimmed(responseCode).empty()) {
        preference.code = codeOf(responseCode);
        preference.codeText = std::string(trimmed(responseCode));
    }
    if (!trimmed(responseName).empty())
        preference.example = std::string(trimmed(responseName));
    return preference;
}

} // namespace vek::mock
