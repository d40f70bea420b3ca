#pragma once

#include <QByteArrayView>

#include <utility>

struct fy_diag;
struct fy_event;
struct fy_parser;

namespace vek {

// libfyaml's event parser over bytes, set up the one way this program reads YAML: diagnostics
// collected, never printed, and no document built, so nothing is resolved (an alias bomb of a
// few hundred bytes resolved by libfyaml takes gigabytes); the caller follows aliases itself.
class FyamlEventParser
{
public:
    // The bytes must outlive the parser.
    explicit FyamlEventParser(QByteArrayView bytes);
    ~FyamlEventParser();
    FyamlEventParser(const FyamlEventParser &) = delete;
    FyamlEventParser &operator=(const FyamlEventParser &) = delete;

    // False when libfyaml could not be set up.
    bool isOpen() const { return m_parser != nullptr; }
    // The next event, valid until the next call; null at the end of the events or at a failure.
    fy_event *next();
    // Whether libfyaml reported an error so far.
    bool gotError() const;
    // Line and column (from 1) of the first error libfyaml reported; {0, 0} for none.
    std::pair<int, int> errorPlace() const;
    // Line and column (from 1) where an event starts; {0, 0} when libfyaml knows no place.
    static std::pair<int, int> placeOf(fy_event *event);

private:
    fy_diag *m_diag = nullptr;
    fy_parser *m_parser = nullptr;
    fy_event *m_event = nullptr;
};

} // namespace vek
