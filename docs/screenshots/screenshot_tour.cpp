// Walks the real application window against the local backend and saves the pictures of the
// README's tour. Not a test: docs/screenshots/take builds and runs it on demand, inside the same
// private session as the tests (own D-Bus and keyring, Xvfb display, throw-away home).
//
//     screenshot_tour OUTPUT_DIRECTORY [--hold]
//
// --hold keeps the window open on the editor after the walk, until the process is ended: the
// accessibility check (tests/a11y) reads the editor's tree over AT-SPI from it.
#include "app/shell/app_setup.h"
#include "app/storage/workspace_store.h"
#include "common/dev_backend.h"
#include "common/quick_helpers.h"
#include "app/store_test_support.h"

#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <cstdio>
#include <functional>

using namespace vek::app;
using namespace vek::test;

namespace {

constexpr int patience = 30000;

// Thrown when the walk cannot go on: what was expected on screen and never came.
struct Stuck
{
    QString what;
};

class Tour
{
public:
    Tour(QQuickWindow *window, QString outputDirectory)
        : m_window(window)
        , m_output(std::move(outputDirectory))
    {
    }

    QQuickWindow *window() const { return m_window; }
    QObject *pages() const { return m_window->findChild<QObject *>(QStringLiteral("pages")); }

    // Waits until page transitions and animations have ended and a whole frame has been drawn
    // since, so neither a click nor a picture catches anything half-way.
    void settle()
    {
        if (!QTest::qWaitFor([&] { return !pages()->property("busy").toBool(); }, patience))
            throw Stuck{QStringLiteral("the pages to stop moving")};
        if (!QTest::qWaitFor([&] { return popupsAtRest(m_window); }, patience))
            throw Stuck{QStringLiteral("the dialogs and menus to stop moving")};
        QTest::qWait(400); // the snack bar's transition, which is no popup
        if (!waitForFrame(m_window, patience))
            throw Stuck{QStringLiteral("a frame")};
    }

    QQuickItem *waitFor(const QString &name)
    {
        QQuickItem *item = nullptr;
        if (!QTest::qWaitFor([&] { return (item = findByAccessibleName(m_window, name)) != nullptr; }, patience))
            throw Stuck{name};
        return item;
    }

    // Waits for an item for which pred holds; what names it when it never comes.
    QQuickItem *waitUntil(const std::function<bool(QQuickItem *)> &pred, const QString &what)
    {
        QQuickItem *item = nullptr;
        if (!QTest::qWaitFor([&] { return (item = findItem(m_window, pred)) != nullptr; }, patience))
            throw Stuck{what};
        return item;
    }

    // A key to the window as the user types it; shortcuts reach the active window only.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        settle();
        m_window->requestActivate();
        if (!QTest::qWaitForWindowActive(m_window))
            throw Stuck{QStringLiteral("the window to be active")};
        pressKey(m_window, key, modifiers);
    }

    // Settles after the wait: the item may have come with a page that is still sliding in.
    void press(const QString &name)
    {
        QQuickItem *item = waitFor(name);
        settle();
        click(item);
    }

    // The input of the labelled field. Found through the field rather than by accessible name:
    // with a screen reader connected (the accessibility check holds the window open under one),
    // Qt 6.4 blanks the accessible name of a password field.
    QQuickItem *field(const QString &label)
    {
        QQuickItem *input = nullptr;
        const auto labelled = [&] {
            QQuickItem *field = findItem(m_window, [&](QQuickItem *item) {
                return item->property("label").toString() == label && item->property("input").isValid();
            });
            input = field ? field->property("input").value<QQuickItem *>() : nullptr;
            return input != nullptr;
        };
        if (!QTest::qWaitFor(labelled, patience))
            throw Stuck{label};
        return input;
    }

    void fill(const QString &label, const QString &text)
    {
        settle();
        QQuickItem *input = field(label);
        click(input);
        pressKey(m_window, Qt::Key_A, Qt::ControlModifier);
        pressKey(m_window, Qt::Key_Backspace);
        typeInto(input, text);
    }

    void save(const QString &fileName)
    {
        settle();
        const QImage image = m_window->grabWindow();
        const QString path = QDir(m_output).filePath(fileName);
        if (image.isNull() || !image.save(path))
            throw Stuck{QStringLiteral("a picture saved as ") + path};
        std::printf("saved %s\n", qPrintable(path));
    }

private:
    QQuickWindow *m_window;
    QString m_output;
};

void walk(Tour &tour, const DevBackend &backend)
{
    // The gate, with the local backend's address and key typed under "Avançado".
    tour.waitFor(QStringLiteral("E-mail"));
    tour.press(QStringLiteral("Avançado"));
    tour.fill(QStringLiteral("URL do varnholt_bff"), backend.baseUrl());
    tour.fill(QStringLiteral("Varnholt Key"), backend.key());
    tour.fill(QStringLiteral("E-mail"), backend.email());
    tour.fill(QStringLiteral("Senha"), backend.password());
    tour.save(QStringLiteral("gate.png"));
    tour.press(QStringLiteral("Entrar"));

    // The workspace list with the new workspace.
    tour.waitFor(QStringLiteral("Ana Demo"));
    tour.save(QStringLiteral("workspace-list.png"));

    // Signed in again through the login dialog; a project and one of its contracts.
    tour.press(QStringLiteral("Ana Demo"));
    tour.waitFor(QStringLiteral("Cancelar"));
    tour.fill(QStringLiteral("E-mail"), backend.email());
    tour.fill(QStringLiteral("Senha"), backend.password());
    tour.press(QStringLiteral("Entrar"));
    tour.waitFor(QStringLiteral("Sair"));
    tour.press(QStringLiteral("Projeto"));
    tour.press(QStringLiteral("Loja Online"));
    tour.press(QStringLiteral("Buscar pedido"));
    tour.waitFor(QStringLiteral("Editar contrato"));
    tour.save(QStringLiteral("editor.png"));

    // The list narrowed by its filter, with the count of rows it shows; emptied again after.
    tour.fill(QStringLiteral("Filtrar contratos"), QStringLiteral("pedido"));
    tour.waitUntil([](QQuickItem *item) {
        return accessibleDescription(item) == QStringLiteral("Contratos mostrados pelo filtro");
    }, QStringLiteral("the filter's count"));
    tour.save(QStringLiteral("filter.png"));
    tour.fill(QStringLiteral("Filtrar contratos"), QString());

    // The quick-open palette with a part of a name typed, then left with Escape.
    tour.key(Qt::Key_K, Qt::ControlModifier);
    tour.fill(QStringLiteral("Nome ou caminho do contrato"), QStringLiteral("pedido"));
    tour.waitFor(QStringLiteral("Contratos encontrados"));
    tour.save(QStringLiteral("quick-open.png"));
    tour.key(Qt::Key_Escape);

    // The contract form, opened on the selected contract, then left with nothing.
    tour.press(QStringLiteral("Editar contrato"));
    tour.waitFor(QStringLiteral("Nome do contrato"));
    tour.save(QStringLiteral("contract-form.png"));

    // The same form's JSON inputs: a request shape re-indented by "Formatar" (the first of the
    // two), a response shape typed halfway with the hint under it. Cancelar keeps the contract.
    tour.fill(QStringLiteral("Request shape (JSON livre)"),
              QStringLiteral("{\"pedidoId\":\"p-1\",\"incluir\":[\"itens\",\"pagamento\"],\"detalhado\":true}"));
    tour.press(QStringLiteral("Formatar"));
    tour.fill(QStringLiteral("Response shape (JSON livre)"),
              QStringLiteral("{\"id\": \"p-1\", \"total\": 39.80, \"itens\": [{\"sku\": \"A-7\""));
    tour.save(QStringLiteral("json-editor.png"));
    tour.press(QStringLiteral("Cancelar"));

    // A run of the project's target against the backend's own schema: the panel, the summary in
    // the snack bar and the contracts it made.
    tour.press(QStringLiteral("Sincronizar"));
    if (!QTest::qWaitFor(
            [&] {
                return findItem(tour.window(), [](QQuickItem *item) {
                           return accessibleName(item).startsWith(QStringLiteral("Este servidor (dev backend): "));
                       }) != nullptr;
            },
            patience))
        throw Stuck{QStringLiteral("the summary of the run")};
    tour.waitFor(QStringLiteral("Query.projects"));
    tour.save(QStringLiteral("sync-panel.png"));

    // What the run changed, from the snack bar's "Ver"; left with Escape, so the editor is held
    // as it was.
    tour.press(QStringLiteral("Ver"));
    tour.waitFor(QStringLiteral("Mudanças da sincronização"));
    tour.save(QStringLiteral("sync-changes.png"));
    tour.key(Qt::Key_Escape);
    tour.settle();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const bool hold = argc == 3 && qstrcmp(argv[2], "--hold") == 0;
    if (argc != 2 && !hold) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY [--hold]\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    configureApplication();
    // The walk finds controls by their accessible names, as the journey test does.
    QAccessible::setActive(true);

    DevBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "the local backend did not start: %s\n", qPrintable(backend.errorString()));
        return 1;
    }
    QTemporaryDir data;
    WorkspaceStore store(SecureSecretStore(QStringLiteral("Varnholt Vek screenshots ") +
                                           QUuid::createUuid().toString(QUuid::WithoutBraces)),
                         providerFor(data.path()));
    QQmlApplicationEngine engine;
    if (!loadRootWindow(engine, &store))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window || !QTest::qWaitForWindowExposed(window))
        return 1;

    Tour tour(window, output);
    try {
        walk(tour, backend);
    } catch (const Stuck &stuck) {
        window->grabWindow().save(QDir(output).filePath(QStringLiteral("stuck.png")));
        std::fprintf(stderr, "the walk got stuck waiting for: %s (the window is in stuck.png)\n",
                     qPrintable(stuck.what));
        return 1;
    }
    if (hold) {
        std::printf("holding the editor open\n");
        std::fflush(stdout);
        return QGuiApplication::exec();
    }
    return 0;
}
