// Saves two workspace lists in turn, without end, through the workspace store, into the directory
// it is given: the victim of tst_workspace_save_faults, which kills it at random moments. Prints
// "saved" once the first save is done, so that the file exists before the first kill.
#include "app/storage/workspace_store.h"
#include "tests/app/storage/workspaces_saver_lists.h"
#include "tests/app/store_test_support.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: workspaces_saver <directory>\n");
        return 2;
    }
    vek::app::WorkspaceStore store({}, vek::test::providerFor(QString::fromLocal8Bit(argv[1])));
    const QList<vek::app::Workspace> lists[] = {vek::test::shortList(), vek::test::longList()};
    for (long round = 0;; ++round) {
        const QList<vek::app::Workspace> &list = lists[round % 2];
        vektest::await(store.saveAll(list, list.last().id));
        if (round == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
