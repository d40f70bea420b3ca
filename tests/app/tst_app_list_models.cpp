// The list models of the workspace screens under QAbstractItemModelTester, which checks after each
// change that rows, indexes and the signals announcing them agree.
#include "app/storage/workspace.h"
#include "app/workspaces/halvo_project_list_model.h"
#include "app/workspaces/workspace_list_model.h"
#include "backend/records/vek_project.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using vek::app::Workspace;

namespace {

// Numbering starts at 0, so lists of different lengths share their first rows: workspaces(5)
// begins with the same three entries as workspaces(3).
QList<Workspace> workspaces(int count)
{
    QList<Workspace> out;
    for (int i = 0; i < count; ++i) {
        Workspace w;
        w.id = QStringLiteral("w-%1").arg(i);
        w.name = QStringLiteral("Workspace %1").arg(i);
        w.baseUrl = QStringLiteral("https://exemplo.test/%1").arg(i);
        out.append(w);
    }
    return out;
}

QList<vek::VekProject> projects(int count)
{
    QList<vek::VekProject> out;
    for (int i = 0; i < count; ++i) {
        vek::VekProject p;
        p.id = QStringLiteral("p-%1").arg(i);
        p.name = QStringLiteral("Projeto %1").arg(i);
        out.append(p);
    }
    return out;
}

// The first inconsistency aborts the test program, so the tests need no checks of their own after
// each change.
constexpr auto fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

} // namespace

class AppListModelsTest : public QObject
{
    Q_OBJECT

private slots:
    void workspaceList()
    {
        vek::app::WorkspaceListModel model;
        // Attached before the first change, since it follows the model through its signals, and
        // declared after the model so that it is destroyed first.
        QAbstractItemModelTester tester(&model, fatal);
        model.setWorkspaces(workspaces(3));
        model.setWorkspaces(workspaces(5)); // more
        model.setWorkspaces(workspaces(2)); // fewer
        // Emptying and then refilling covers both edges of the row range, where announced and real
        // row counts easily diverge.
        model.setWorkspaces({});
        QCOMPARE(model.rowCount(), 0);
        model.setWorkspaces(workspaces(1));
        QCOMPARE(model.rowCount(), 1);
    }

    void halvoProjects()
    {
        vek::app::HalvoProjectListModel model;
        QAbstractItemModelTester tester(&model, fatal);
        // The row count goes 4, 1, 0, 2: shrinking, emptying and growing again from nothing.
        model.setProjects(projects(4));
        model.setProjects(projects(1));
        model.setProjects({});
        QCOMPARE(model.rowCount(), 0);
        model.setProjects(projects(2));
        QCOMPARE(model.rowCount(), 2);
    }
};

QTEST_GUILESS_MAIN(AppListModelsTest)
#include "tst_app_list_models.moc"
