// The workspaces file's reader (libfyaml underneath) on any bytes. Expected: a result, readable or
// not, without a crash, a hang or a sanitizer report. And a readable file, written back by our
// writer, reads as the same workspaces (when the written text is within the size limit).

#include "app/storage/workspaces_yaml.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace vek::app;

bool sameContent(const WorkspaceLoadResult &a, const WorkspaceLoadResult &b)
{
    if (a.activeWorkspaceId != b.activeWorkspaceId || a.workspaces.size() != b.workspaces.size())
        return false;
    for (qsizetype i = 0; i < a.workspaces.size(); ++i) {
        if (a.workspaces[i].toMap() != b.workspaces[i].toMap())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The exact bytes of the input, so that reading past them is caught.
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const workspaces_yaml::ReadResult read = workspaces_yaml::fromYamlText(bytes);
    if (!read.readable) {
        VEK_FUZZ_CHECK(read.content.workspaces.isEmpty());
        return 0;
    }

    const QByteArray written =
        workspaces_yaml::toYamlText(read.content.workspaces, read.content.activeWorkspaceId);
    if (written.size() > workspaces_yaml::maxFileSize)
        return 0;
    const workspaces_yaml::ReadResult again = workspaces_yaml::fromYamlText(written);
    VEK_FUZZ_CHECK(again.readable);
    VEK_FUZZ_CHECK(sameContent(read.content, again.content));
    // The writer is a function of the content: writing what it wrote gives the same bytes.
    VEK_FUZZ_CHECK(workspaces_yaml::toYamlText(again.content.workspaces, again.content.activeWorkspaceId) ==
                   written);
    return 0;
}
