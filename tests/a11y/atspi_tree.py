#!/usr/bin/python3
"""Reads the running application's accessibility tree over AT-SPI, the way a screen reader does.

Starts the real executable on a fresh home and data directory with Qt's AT-SPI bridge on, and checks
that the sign-in gate's fields, buttons and texts are in the tree with their names, roles and states,
pressing its buttons through their accessible actions. With --editor-driver it also checks the editor,
in the root window that the screenshot driver walks there against the local backend and holds open
(typing over AT-SPI needs key synthesis, which Xvfb without a window manager does not deliver), and
chooses a project and a contract through their accessible actions. --dump prints each tree checked.

Run inside the private test session (tools/test-session.sh): the session's D-Bus starts the
accessibility bus on demand, and the window needs its Xvfb display.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Atspi 2.46 marks the per-interface getters deprecated in favour of the same calls on the node.
warnings.simplefilter("ignore", DeprecationWarning)

PATIENCE = 60.0


class CheckFailed(Exception):
    pass


def states_of(node):
    states = node.get_state_set()
    names = []
    for state in ("enabled", "sensitive", "focusable", "focused", "showing", "checked", "selected", "editable"):
        if states.contains(getattr(Atspi.StateType, state.upper())):
            names.append(state)
    return names


def walk(node, depth=0, out=None):
    """Every node below node as (depth, node), depth first, in the order the tree gives."""
    if out is None:
        out = []
    out.append((depth, node))
    try:
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return out
    for i in range(count):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, out)
    return out


def describe(node):
    return f"{node.get_role_name()} \"{node.get_name()}\" [{','.join(states_of(node))}]"


def dump(app, title):
    print(f"--- {title}")
    for depth, node in walk(app):
        if depth == 0 or node.get_state_set().contains(Atspi.StateType.SHOWING):
            print("  " * depth + describe(node))
    sys.stdout.flush()


def showing(app):
    return [node for _, node in walk(app) if node.get_state_set().contains(Atspi.StateType.SHOWING)]


def find(app, name, roles=None):
    for node in showing(app):
        if node.get_name() == name and (roles is None or node.get_role_name() in roles):
            return node
    return None


def wait_for(app, name, roles=None, timeout=PATIENCE):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        node = find(app, name, roles)
        if node is not None:
            return node
        time.sleep(0.2)
    raise CheckFailed(f"nothing showing is called \"{name}\"" + (f" with a role of {roles}" if roles else ""))


def expect(app, name, roles, states=("enabled",)):
    node = wait_for(app, name, roles)
    have = states_of(node)
    missing = [s for s in states if s not in have]
    if missing:
        raise CheckFailed(f"{describe(node)}: not {', '.join(missing)}")
    return node


def act(node, action):
    count = node.get_n_actions()
    names = [node.get_action_name(i) for i in range(count)]
    if action not in names:
        raise CheckFailed(f"{describe(node)} offers no \"{action}\" action (only {names})")
    if not node.do_action(names.index(action)):
        raise CheckFailed(f"{describe(node)}: its action \"{action}\" failed")


def press(node):
    act(node, "Press")


def password_field(app, label):
    """The shown hidden input named label, as every other input is named by its label."""
    return expect(app, label, ("password text",), ("enabled", "editable", "focusable"))


def located(node):
    """The node's first character is on screen where the node is, and the point at its centre is
    that character: what a magnifier and caret tracking follow."""
    box = node.get_extents(Atspi.CoordType.SCREEN)
    first = Atspi.Text.get_character_extents(node, 0, Atspi.CoordType.SCREEN)
    if first.width <= 0 or first.height <= 0:
        raise CheckFailed(f"{describe(node)} does not say where its characters are")
    centre_x, centre_y = first.x + first.width // 2, first.y + first.height // 2
    if not (box.x <= centre_x < box.x + box.width and box.y <= centre_y < box.y + box.height):
        raise CheckFailed(f"{describe(node)}: its first character is outside it")
    offset = Atspi.Text.get_offset_at_point(node, centre_x, centre_y, Atspi.CoordType.SCREEN)
    if offset != 0:
        raise CheckFailed(f"{describe(node)}: the point on its first character is offset {offset}, not 0")


def set_text(node, text):
    """Puts text into an input through AT-SPI's editable-text interface, as dictation does."""
    if not Atspi.EditableText.set_text_contents(node, text):
        raise CheckFailed(f"{describe(node)}: its text could not be set")


def wait_gone(app, name, timeout=PATIENCE):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if find(app, name) is None:
            return
        time.sleep(0.2)
    raise CheckFailed(f"\"{name}\" is still showing")


def find_app(process):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise CheckFailed(f"the application ended at once (exit status {process.returncode})")
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == process.pid:
                return app
        time.sleep(0.2)
    raise CheckFailed("the application never appeared on the accessibility bus")


def check_gate(app, show_tree):
    # The gate checks for an earlier sign-in first; the form follows.
    wait_for(app, "E-mail", ("text", "entry"))
    if show_tree:
        dump(app, "the sign-in gate")
    expect(app, "Varnholt Vek", ("label", "heading"), ())
    expect(app, "Entre com sua conta Varnholt Platform para continuar.", ("label",), ())
    expect(app, "E-mail", ("text", "entry"), ("enabled", "editable", "focusable"))
    password = password_field(app, "Senha")
    expect(app, "Entrar", ("push button",), ("enabled", "sensitive", "focusable"))
    expect(app, "Mostrar", ("push button",), ("enabled",))
    # A button that shows and hides the section: Qt reports a checkable button as a check box,
    # checked while the section is open.
    advanced = expect(app, "Avançado", ("check box", "toggle button"), ("enabled", "focusable"))
    if "checked" in states_of(advanced):
        raise CheckFailed("\"Avançado\" should start collapsed (not checked)")
    if find(app, "URL do varnholt_bff") is not None:
        raise CheckFailed("\"Avançado\" should start collapsed")

    # "Entrar" with nothing typed, pressed over AT-SPI: the form's message is in the tree.
    press(find(app, "Entrar", ("push button",)))
    expect(app, "Preencha URL, chave, e-mail e senha.", ("label",), ())

    press(advanced)
    url = expect(app, "URL do varnholt_bff", ("text", "entry"), ("enabled", "editable"))
    key = password_field(app, "Varnholt Key")
    if "checked" not in states_of(find(app, "Avançado")):
        raise CheckFailed("\"Avançado\" does not report itself expanded (checked)")

    # Text set through the editable-text interface reaches the form, not only typed keys: with
    # every field filled this way, "Entrar" no longer finds them empty (the sign-in itself then
    # fails, against a port where nothing listens).
    # The hidden inputs read as the bullets drawn, in their text and in the events that announce
    # a change, never as the secret.
    events = []
    listener = Atspi.EventListener.new(lambda event: events.append(str(event.any_data)))
    listener.register("object:text-changed")
    set_text(url, "http://127.0.0.1:1")
    set_text(key, "chave-secreta")
    set_text(find(app, "E-mail", ("text", "entry")), "dev@varnholt.test")
    set_text(password, "senha-secreta")
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline and not any("dev@varnholt.test" in e for e in events):
        GLib.MainContext.default().iteration(False)
        time.sleep(0.01)
    for _ in range(50):  # the password's events follow the e-mail's
        GLib.MainContext.default().iteration(False)
        time.sleep(0.01)
    listener.deregister("object:text-changed")
    if not any("dev@varnholt.test" in e for e in events):
        raise CheckFailed("no text-changed event arrived for the e-mail")
    if any("secreta" in e for e in events):
        raise CheckFailed("a text-changed event carries a hidden input's text")
    for field, length in ((key, 13), (password, 13)):
        shown = Atspi.Text.get_text(field, 0, -1)
        if shown != "\u2022" * length:
            raise CheckFailed(f"a hidden input reads as {len(shown)} characters other than its bullets")
    for field in (url, find(app, "E-mail", ("text", "entry")), key, password):
        located(field)

    press(find(app, "Entrar", ("push button",)))
    wait_gone(app, "Preencha URL, chave, e-mail e senha.")


def check_editor(app, show_tree):
    # The driver has walked to the editor of "Loja Online" and run its synchronisation.
    expect(app, "Sair", ("push button",))
    expect(app, "Novo Contrato", ("push button",))
    expect(app, "Sincronização automática", ("label",), ())
    expect(app, "Sincronizar", ("push button",))

    # The project drop-down, named, showing the project the driver chose through the entry's name.
    # Pressed over AT-SPI it opens its list; choosing the same project there reloads its contracts.
    press(expect(app, "Projeto", ("combo box",), ("enabled", "focusable")))
    press(expect(app, "Loja Online", ("menu item",)))

    # A contract chosen through its row's action shows its detail and its actions, and its
    # shapes read out as stored; an empty one as the "—" drawn.
    press(wait_for(app, "Rascunho do checkout"))
    wait_for(app, "Editar contrato", ("push button",))
    check_shapes(app, "—", "—")
    press(wait_for(app, "Buscar pedido"))
    expect(app, "Editar contrato", ("push button",))
    expect(app, "Excluir contrato", ("push button",))
    expect(app, "Adicionar", ("push button",))
    check_shapes(app, "id (path, obrigatório): string",
                 '{ "id": string, "status": "ABERTO" | "PAGO" | "ENVIADO", "itens": [Item], "total": number }')
    if show_tree:
        dump(app, "the editor: \"Loja Online\" chosen, \"Buscar pedido\" selected, after a synchronisation run")


def check_shapes(app, request, response):
    """The detail view's shapes, each named by its label and read out as drawn (its description),
    not offered for editing."""
    for label, words in (("Request shape", request), ("Response shape", response)):
        deadline = time.monotonic() + PATIENCE
        while True:
            # The block itself, not the heading drawn above it.
            node = wait_for(app, label, ("filler", "text", "paragraph", "panel"))
            read = node.get_description()
            if read == words:
                break
            if time.monotonic() > deadline:
                raise CheckFailed(f"\"{label}\" reads \"{read}\", not \"{words}\"")
            time.sleep(0.2)
        if "editable" in states_of(node):
            raise CheckFailed(f"{describe(node)} offers its stored text for editing")


def fresh_environment(root):
    env = dict(os.environ)
    env["HOME"] = os.path.join(root, "home")
    env["XDG_DATA_HOME"] = os.path.join(root, "home", ".local", "share")
    env["XDG_CONFIG_HOME"] = os.path.join(root, "home", ".config")
    env["XDG_CACHE_HOME"] = os.path.join(root, "home", ".cache")
    for directory in (env["XDG_DATA_HOME"], env["XDG_CONFIG_HOME"], env["XDG_CACHE_HOME"]):
        os.makedirs(directory, exist_ok=True)
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    # The app finds the accessibility bus through the session bus, as a desktop session's apps do.
    env.pop("AT_SPI_BUS_ADDRESS", None)
    return env


def start(command, **options):
    # A process group of its own, so that stopping it also stops what it started: the driver's
    # local backend would otherwise outlive it, since a terminated driver runs no destructors.
    return subprocess.Popen(command, start_new_session=True, **options)


def stop(process):
    if process is None or process.returncode is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    except ProcessLookupError:
        process.wait()
    # Its children may still be ending; they are gone once the group has no member left.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("executable", help="the application")
    parser.add_argument("--editor-driver", metavar="SCREENSHOT_TOUR",
                        help="also check the editor, in the window this driver walks there and holds")
    parser.add_argument("--dump", action="store_true", help="print each tree checked")
    args = parser.parse_args()

    root = tempfile.mkdtemp(prefix="vek-atspi-")
    processes = []
    try:
        app_process = start([args.executable], env=fresh_environment(root))
        processes.append(app_process)
        app = find_app(app_process)
        # Qt's tree changes as pages come and go: read it fresh every time.
        app.set_cache_mask(Atspi.Cache.NONE)
        check_gate(app, args.dump)
        stop(app_process)

        if args.editor_driver:
            pictures = os.path.join(root, "pictures")
            os.makedirs(pictures)
            driver = start([args.editor_driver, pictures, "--hold"], env=fresh_environment(root),
                           stdout=subprocess.PIPE, text=True)
            processes.append(driver)
            # It walks the real window as the journey test does, then says it holds the editor.
            for line in driver.stdout:
                if line.startswith("holding"):
                    break
            else:
                raise CheckFailed(f"the driver ended before reaching the editor (exit status {driver.wait()})")
            editor = find_app(driver)
            editor.set_cache_mask(Atspi.Cache.NONE)
            check_editor(editor, args.dump)
        print("accessibility tree checked")
        return 0
    except CheckFailed as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        for process in processes:
            stop(process)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
