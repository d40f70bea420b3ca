/*
 * Maps errno values to fixed Portuguese phrases through one switch, with a numbered phrase for the
 * rest.
 */
#include "core/system_error_text.h"

#include <cerrno>

namespace vek {

QString systemErrorText(int errorNumber)
{
    // The number arrives as an argument and errno is not read here, so a caller must save it
    // before another call overwrites it.
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("o disco está cheio");
#ifdef EDQUOT
    // Not every platform defines this constant, hence the guard around the whole case.
    case EDQUOT:
        return QStringLiteral("a cota de espaço em disco acabou");
#endif
    case EFBIG:
        return QStringLiteral("o arquivo passaria do tamanho que o sistema permite");
    case EACCES:
    case EPERM:
        return QStringLiteral("não há permissão para isso");
    case EROFS:
        return QStringLiteral("o sistema de arquivos é só de leitura");
    case ENOENT:
        return QStringLiteral("a pasta ou o arquivo não existe");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta");
    case EISDIR:
        return QStringLiteral("é uma pasta");
    case ENAMETOOLONG:
        return QStringLiteral("o nome é longo demais");
#ifdef ELOOP
    case ELOOP:
        return QStringLiteral("o caminho passa por links simbólicos demais");
#endif
    case EIO:
        return QStringLiteral("erro de leitura ou escrita no dispositivo");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("há arquivos abertos demais");
    case ENOMEM:
        return QStringLiteral("falta memória");
    case EBUSY:
#ifdef ETXTBSY
    // Only this label is guarded: without it, EBUSY still falls to the shared phrase below.
    case ETXTBSY:
#endif
        return QStringLiteral("o arquivo está em uso");
    case EXDEV:
        return QStringLiteral("o destino está em outro sistema de arquivos");
    case EINVAL:
        return QStringLiteral("o sistema de arquivos não aceita este nome ou esta operação");
    default:
        // The number is kept in the text so that an unlisted error can still be told apart from
        // others.
        return QStringLiteral("o sistema recusou (erro %1)").arg(errorNumber);
    }
}

} // namespace vek
