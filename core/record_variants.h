#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace vek {

// QML hands records over as QVariants: a record of type T, or null/undefined for "none".
// Anything else (a plain JS object, a record of another type) is treated as none rather than
// being converted field by field, so a wrong value can never pass as a half-filled record.
template <typename T> std::optional<T> recordFromVariant(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return *static_cast<const T *>(value.constData());
}

template <typename T> QVariant variantFromRecord(const std::optional<T> &record)
{
    return record ? QVariant::fromValue(*record) : QVariant();
}

// Elements that are not records of type T are skipped.
template <typename T, typename List> List recordsFromVariantList(const QVariantList &values)
{
    List out;
    out.reserve(values.size());
    for (const QVariant &value : values) {
        if (auto record = recordFromVariant<T>(value))
            out.push_back(std::move(*record));
    }
    return out;
}

template <typename List> QVariantList variantListFromRecords(const List &records)
{
    QVariantList out;
    out.reserve(records.size());
    for (const auto &record : records)
        out.append(QVariant::fromValue(record));
    return out;
}

inline QVariant variantFromText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace vek
