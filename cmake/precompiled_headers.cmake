# Precompiled headers: Qt, QCoro, nlohmann and simdjson are most of what every translation unit
# parses, so each library target compiles them once into a header of its own (the targets differ in
# the Qt modules they define, so they cannot share one). VEK_PCH=OFF turns them off, to check that
# every file still includes what it uses.
option(VEK_PCH "Compile with precompiled headers" ON)

set(VEK_PCH_HEADERS
    <QList>
    <QHash>
    <QObject>
    <QPointer>
    <QString>
    <QVariant>
    <QtQml/qqmlregistration.h>
    <functional>
    <memory>
    <optional>
    <string>
    <vector>)

# vek_precompile(target [HEADERS extra-headers...])
function(vek_precompile target)
    if(NOT VEK_PCH)
        return()
    endif()
    cmake_parse_arguments(P "" "" "HEADERS" ${ARGN})
    target_precompile_headers(${target} PRIVATE ${VEK_PCH_HEADERS} ${P_HEADERS})
endfunction()
