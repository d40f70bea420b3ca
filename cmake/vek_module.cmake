# vek_add_module(TARGET name URI Vek.Name
#                [IMPORTS modules...] [DEPENDENCIES modules...]
#                [QML_FILES files...] [SOURCES files...] [TYPE_DIRS folders...])
#
# One of our feature folders as a static library and a static QML module: the module's files go
# to ${VEK_QML_DIR}/Vek/Name under the resource prefix /qt/qml, where app/main.cpp and the tests
# look for them. TYPE_DIRS are the folders (relative to this one) that hold headers of QML types:
# Qt 6.4's type registration includes each such header by its bare file name, so the module needs
# them on its own include path, and no user of the module does.
#
# Every header is included from the repository root ("core/failure.h"): the module has the root
# on its own include path, and core, which every other module links, hands it on to its users.
function(vek_add_module)
    cmake_parse_arguments(M "" "TARGET;URI" "IMPORTS;DEPENDENCIES;QML_FILES;SOURCES;TYPE_DIRS" ${ARGN})
    qt_add_library(${M_TARGET} STATIC)
    string(REPLACE "." "/" module_dir ${M_URI})
    set(options)
    foreach(keyword IMPORTS DEPENDENCIES QML_FILES SOURCES)
        if(M_${keyword})
            list(APPEND options ${keyword} ${M_${keyword}})
        endif()
    endforeach()
    qt_add_qml_module(${M_TARGET}
        URI ${M_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        OUTPUT_DIRECTORY ${VEK_QML_DIR}/${module_dir}
        ${options})
    set(type_dirs ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(dir IN LISTS M_TYPE_DIRS)
        list(APPEND type_dirs ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    endforeach()
    target_include_directories(${M_TARGET} PRIVATE ${type_dirs})
endfunction()
