/*
 * Wraps libfyaml's pull parser, owning the diagnostics object, the parser and the current event.
 * The constructor creates the first two in that order, and a failure leaves m_parser null, which
 * isOpen reports. Callers then pull events with next, and ask gotError and errorPlace what the
 * shared diagnostics have collected.
 */
#include "core/yaml/fyaml_event_parser.h"

#include <libfyaml.h>

namespace vek {

FyamlEventParser::FyamlEventParser(QByteArrayView bytes)
{
    fy_diag_cfg diagConfig;
    fy_diag_cfg_default(&diagConfig);
    diagConfig.fp = nullptr;
    diagConfig.output_fn = [](fy_diag *, void *, const char *, size_t) {}; // nothing is printed
    m_diag = fy_diag_create(&diagConfig);
    if (!m_diag)
        return;
    // errorPlace iterates over the collected errors, so it depends on this setting.
    fy_diag_set_collect_errors(m_diag, true);

    // Never FYPCF_RESOLVE_DOCUMENT, and no document is loaded at all; duplicate keys are the
    // caller's to judge. Never FYPCF_DISABLE_MMAP_OPT.
    fy_parse_cfg config{};
    config.flags = fy_parse_cfg_flags(FYPCF_QUIET | FYPCF_COLLECT_DIAG | FYPCF_ALLOW_DUPLICATE_KEYS);
    config.diag = m_diag;
    m_parser = fy_parser_create(&config);
    if (m_parser && fy_parser_set_string(m_parser, bytes.data(), size_t(bytes.size())) != 0) {
        fy_parser_destroy(m_parser);
        m_parser = nullptr;
    }
}

FyamlEventParser::~FyamlEventParser()
{
    // The event is freed through its parser, and the parser was configured with m_diag, so the
    // order runs from the last made to the first.
    if (m_event)
        fy_parser_event_free(m_parser, m_event);
    if (m_parser)
        fy_parser_destroy(m_parser);
    if (m_diag)
        fy_diag_destroy(m_diag);
}

fy_event *FyamlEventParser::next()
{
    if (m_event)
        fy_parser_event_free(m_parser, m_event);
    m_event = m_parser ? fy_parser_parse(m_parser) : nullptr;
    return m_event;
}

bool FyamlEventParser::gotError() const
{
    return m_diag && fy_diag_got_error(m_diag);
}

std::pair<int, int> FyamlEventParser::errorPlace() const
{
    void *iter = nullptr;
    if (const fy_diag_error *error = m_diag ? fy_diag_errors_iterate(m_diag, &iter) : nullptr)
        return {error->line, error->column};
    return {0, 0};
}

std::pair<int, int> FyamlEventParser::placeOf(fy_event *event)
{
    const fy_mark *mark = event ? fy_event_start_mark(event) : nullptr;
    if (!mark)
        return {0, 0};
    // An alias's mark is its name's, just after the asterisk that starts it.
    const int asterisk = event->type == FYET_ALIAS && mark->column > 0 ? 1 : 0;
    // libfyaml's marks count from 0. For *a at the start of a line the mark's column is 1, giving
    // 1 + 1 - 1 = 1.
    return {mark->line + 1, mark->column + 1 - asterisk};
}

} // namespace vek
