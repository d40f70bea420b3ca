#pragma once

#include <libfyaml.h>

namespace vek::yaml {

// Owners of libfyaml's handles, for the readers of YAML files.
struct DiagDeleter
{
    void operator()(fy_diag *diag) const { fy_diag_destroy(diag); }
};
struct ParserDeleter
{
    void operator()(fy_parser *parser) const { fy_parser_destroy(parser); }
};

// A document loaded by a parser, released through that parser.
class LoadedDocument
{
public:
    LoadedDocument(fy_parser *parser, fy_document *document) : m_parser(parser), m_document(document) {}
    ~LoadedDocument()
    {
        if (m_document)
            fy_parse_document_destroy(m_parser, m_document);
    }
    LoadedDocument(const LoadedDocument &) = delete;
    LoadedDocument &operator=(const LoadedDocument &) = delete;
    fy_document *get() const { return m_document; }

private:
    fy_parser *m_parser;
    fy_document *m_document;
};

// An event taken from a parser, given back to that parser.
class ParserEvent
{
public:
    ParserEvent(fy_parser *parser, fy_event *event) : m_parser(parser), m_event(event) {}
    ~ParserEvent() { fy_parser_event_free(m_parser, m_event); }
    ParserEvent(const ParserEvent &) = delete;
    ParserEvent &operator=(const ParserEvent &) = delete;
    fy_event *get() const { return m_event; }
    fy_event *operator->() const { return m_event; }

private:
    fy_parser *m_parser;
    fy_event *m_event;
};

} // namespace vek::yaml
