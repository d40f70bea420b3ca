#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "editor/editor_page_window.h"

#include "editor/contracts/contract_filter_model.h"
#include "editor/contracts/vek_editor_page_state.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace vek::test;

// The quick-open palette on the page signed in to the local backend, in a real window, driven by
// the keyboard.
class QuickOpenPaletteTest : public QObject, public EditorPageWindow
{
    Q_OBJECT

private slots:
    void initTestCase() { configureForWindowTests(); }
    void cleanup() { close(); }

    // Ctrl+K, a part of the name, the arrows, Enter: the contract is selected and scrolled to in
    // a long list, through a filter that hid it.
    void quickOpenSelectsAndScrollsToTheContractPicked()
    {
        DevBackend::Options options;
        options.extraContracts = 400;
        DevBackend backend(options);
        QVERIFY2(backend.start(), qPrintable(backend.errorString()));
        QVERIFY(show(backend));
        vek::VekEditorPageState *pageState = this->pageState();
        QTRY_VERIFY_WITH_TIMEOUT(!pageState->loadingContracts(), patience);
        QTRY_VERIFY(row(QStringLiteral("Buscar pedido")));
        pageState->filteredContracts()->setFilterText(QStringLiteral("pedido"));
        settle();

        const QString paletteName = QStringLiteral("Abrir contrato");
        const QString queryLabel = QStringLiteral("Nome ou caminho do contrato");
        pressKey(window, Qt::Key_K, Qt::ControlModifier);
        QQuickItem *query = nullptr;
        QTRY_VERIFY((query = findByAccessibleName(window, queryLabel)));
        QVERIFY(findByAccessibleName(window, paletteName));
        QTRY_VERIFY(query->hasActiveFocus());
        // A second Ctrl+K opens no second palette.
        pressKey(window, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(allByAccessibleName(paletteName).size(), 1);

        typeInto(query, QStringLiteral("gerada 0039"));
        QTRY_VERIFY(findByAccessibleName(window, QStringLiteral("Operação gerada 00390")));
        // The unbroken matches first, in the list's order: 00390 to 00399. Up on the first
        // result stays there.
        pressKey(window, Qt::Key_Up);
        for (int i = 0; i < 9; ++i)
            pressKey(window, Qt::Key_Down);
        pressKey(window, Qt::Key_Up);
        // The current result is the one a screen reader hears as selected.
        const auto selectedResult = [this](const QString &name) {
            for (QAccessibleInterface *node : reportedAccessibles(window, name)) {
                if (node->role() == QAccessible::ListItem && node->state().selected)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(selectedResult(QStringLiteral("Operação gerada 00398")));
        QVERIFY(!selectedResult(QStringLiteral("Operação gerada 00399")));
        pressKey(window, Qt::Key_Return);

        QTRY_VERIFY(!findByAccessibleName(window, queryLabel));
        QTRY_VERIFY(pageState->hasSelectedContract());
        QCOMPARE(pageState->selectedContract()->name, QStringLiteral("Operação gerada 00398"));
        QCOMPARE(pageState->filteredContracts()->filterText(), QString());
        // Its row is drawn selected, inside the list's visible part.
        QQuickItem *list = findByObjectName(window, QStringLiteral("contractList"));
        QQuickItem *picked = nullptr;
        QTRY_VERIFY((picked = row(QStringLiteral("Operação gerada 00398"))));
        settle();
        const QRectF inList = picked->mapRectToItem(list, QRectF(0, 0, picked->width(), picked->height()));
        QVERIFY2(inList.top() >= 0 && inList.bottom() <= list->height(),
                 qPrintable(QStringLiteral("row at %1..%2 of %3").arg(inList.top()).arg(inList.bottom()).arg(list->height())));
        QVERIFY(picked->property("selected").toBool());

        // Escape, and Enter on no result, leave the selection as it was.
        pressKey(window, Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY((query = findByAccessibleName(window, queryLabel)));
        QTRY_VERIFY(query->hasActiveFocus());
        typeInto(query, QStringLiteral("zzzz"));
        QTRY_VERIFY(findByText(window, QStringLiteral("Nenhum contrato encontrado.")));
        pressKey(window, Qt::Key_Return);
        QVERIFY(findByAccessibleName(window, queryLabel));
        pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY(!findByAccessibleName(window, queryLabel));
        QCOMPARE(pageState->selectedContract()->name, QStringLiteral("Operação gerada 00398"));
    }
};

QTEST_MAIN(QuickOpenPaletteTest)
#include "tst_quick_open_palette.moc"
