#pragma once

// The two lists workspaces_saver writes in turn: a short one and a long one, so that a save of the
// long one lasts long enough to be interrupted often.

#include "tests/app/store_test_support.h"

namespace vek::test {

inline QList<app::Workspace> savedList(int count, const QString &prefix)
{
    QList<app::Workspace> list;
    for (int i = 0; i < count; ++i) {
        const QString number = QString::number(i);
        list.append(manual(prefix + u"-id-"_qs + number, prefix + u" nome "_qs + number,
                           u"https://"_qs + prefix + number + u".example.com/graphql"_qs));
    }
    return list;
}

inline QList<app::Workspace> shortList() { return savedList(2, u"curta"_qs); }
inline QList<app::Workspace> longList() { return savedList(400, u"longa"_qs); }

} // namespace vek::test
