// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/hexmapaccessible.h"

#include "ui/hexmap.h"
#include "ui/mapcontroller.h"

#include <QCoreApplication>
#include <QQuickWindow>

namespace tessaly::ui {

namespace {

// The QML type behind `Accessible.…` on an item is not public API; an item that has it is one
// that assistive technology sees, and the one the map's interface hangs under.
bool hasAccessibleAttached(const QQuickItem *item)
{
    // The class is matched by its name as text because there is no public type to cast to. If the
    // name does not match, the item counts as not accessible and parent() walks on past it.
    for (const QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return true;
    }
    return false;
}

QString attachedText(const QQuickItem *item, const char *property)
{
    // The property is read by name through the meta-object. An item with no attached object and
    // one whose property is empty both give an empty string, and text() answers both with the
    // default name.
    for (const QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property(property).toString();
    }
    return {};
}

// One hexagon of the map.
class HexAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The index is fixed for the life of the interface: it stands for a place in the layout,
    // whatever area or figure that place shows later.
    HexAccessible(HexMap *map, int index) : m_map(map), m_index(index) {}

    // Assistive technology can hold on to an interface after the map or its controller has gone,
    // so both are checked before the index. A negative index is not tested here because child()
    // never makes one.
    bool isValid() const override { return m_map && m_map->controller() && m_index < m_map->controller()->hexCount(); }
    // A hexagon has no QObject of its own, so Qt cannot find its interface through an object. That
    // is why HexMapAccessible::child() registers it by hand.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_map ? m_map->window() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_map ? QAccessible::queryAccessibleInterface(m_map.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return m_map->controller()->hexDescription(m_index);
        if (t == QAccessible::Description)
            return m_map->controller()->hexAreaCode(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        s.checkable = true;
        // Worked out afresh from the map at each query. With hexagon 5 chosen and the focus
        // elsewhere, hexagon 5 is still selected but no longer focused.
        const bool chosen = m_map->currentIndex() == m_index;
        s.selected = chosen;
        s.focused = chosen && m_map->hasActiveFocus();
        s.checked = m_map->controller()->hexChecked(m_index);
        s.invisible = !m_map->isVisible();
        return s;
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // hexBounds() is relative to the item, so the item's global position is added. Rounding
        // goes outwards: a span from 10.4 to 20.2 becomes 10 to 21, and no edge of the hexagon is
        // cut off.
        return m_map->hexBounds(m_index).translated(m_map->mapToGlobal(QPointF(0, 0))).toAlignedRect();
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must be made before the pointer turns into void: the action interface is the
        // second base, so its address differs from that of `this`.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {setFocusAction(), pressAction(), toggleAction()}; }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == pressAction())
            return {QStringLiteral("Return")};
        if (name == toggleAction())
            return {QStringLiteral("Space")};
        return {};
    }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        if (name == setFocusAction()) {
            // Focus comes first, so that by the time the choice changes the map has active focus
            // and state() can report this hexagon as focused.
            m_map->forceActiveFocus(Qt::OtherFocusReason);
            m_map->setCurrentIndex(m_index);
        } else if (name == pressAction()) {
            // Pressing also moves the choice here, while toggling below leaves the choice where it
            // was.
            m_map->setCurrentIndex(m_index);
            m_map->openHex(m_index);
        } else if (name == toggleAction()) {
            m_map->checkHex(m_index);
        }
    }

private:
    QPointer<HexMap> m_map;
    int m_index;
};

QAccessibleInterface *hexMapFactory(const QString &className, QObject *object)
{
    // Qt asks with the class name of the object and then of its base classes, so a QML type built
    // on HexMap is matched as well. Returning null leaves other objects to the other factories.
    if (className == QLatin1String(HexMap::staticMetaObject.className())) {
        if (auto *map = qobject_cast<HexMap *>(object))
            return new HexMapAccessible(map);
    }
    return nullptr;
}

} // namespace

HexMapAccessible::HexMapAccessible(HexMap *map) : QAccessibleObject(map) {}

HexMapAccessible::~HexMapAccessible()
{
    // The registered interfaces belong to the accessibility cache and have no QObject whose end
    // would remove them, so they are deleted here. An id of 0 marks a hexagon that was never asked
    // for.
    for (const QAccessible::Id id : m_childIds) {
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
}

void HexMapAccessible::install()
{
    // The initialiser of a local static runs once, so calling install() again does not add the
    // factory a second time.
    static const bool installed = [] {
        QAccessible::installFactory(hexMapFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

HexMap *HexMapAccessible::map() const
{
    return static_cast<HexMap *>(object());
}

QAccessibleInterface *HexMapAccessible::parent() const
{
    // As Qt Quick's own items do: the nearest enclosing item that is accessible, else the window.
    QQuickItem *item = map()->parentItem();
    QQuickWindow *window = map()->window();
    QQuickItem *content = window ? window->contentItem() : nullptr;
    // The content item counts as the window itself, so the walk stops there. With no accessible
    // item in between, the window becomes the parent, and without a window there is none.
    while (item && item != content && !hasAccessibleAttached(item))
        item = item->parentItem();
    if (item && item != content)
        return QAccessible::queryAccessibleInterface(item);
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

int HexMapAccessible::childCount() const
{
    return map()->controller() ? map()->controller()->hexCount() : 0;
}

QAccessibleInterface *HexMapAccessible::child(int index) const
{
    // The -1 that hexAt() gives for a point outside the hexagons ends here too, so childAt() needs
    // no check of its own.
    if (index < 0 || index >= childCount())
        return nullptr;
    // The ids only ever grow in number, and new places start at 0, which means not made yet.
    if (m_childIds.size() < std::size_t(childCount()))
        m_childIds.resize(std::size_t(childCount()), 0);
    // Each index keeps the id it first got, so repeated calls return the same interface.
    // indexOfChild() depends on this, as it compares pointers.
    QAccessible::Id &id = m_childIds[std::size_t(index)];
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(new HexAccessible(map(), index));
    return QAccessible::accessibleInterface(id);
}

int HexMapAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // Looks only at interfaces already made, so a search never creates any. An interface from
    // elsewhere gives -1.
    for (std::size_t i = 0; i < m_childIds.size(); ++i) {
        if (m_childIds[i] != 0 && QAccessible::accessibleInterface(m_childIds[i]) == child)
            return int(i);
    }
    return -1;
}

QAccessibleInterface *HexMapAccessible::focusChild() const
{
    if (!map()->hasActiveFocus() || map()->currentIndex() < 0)
        return nullptr;
    return child(map()->currentIndex());
}

QAccessibleInterface *HexMapAccessible::childAt(int x, int y) const
{
    const QPointF local = map()->mapFromGlobal(QPointF(x, y));
    return child(map()->hexAt(local));
}

QWindow *HexMapAccessible::window() const
{
    return map()->window();
}

QString HexMapAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString name = attachedText(map(), "name");
        return name.isEmpty() ? QCoreApplication::translate("tessaly::ui::HexMap", "Map of areas") : name;
    }
    if (t == QAccessible::Description)
        return QCoreApplication::translate("tessaly::ui::HexMap",
                                           "Arrow keys move between neighbouring areas, Enter opens the chosen "
                                           "area, Space checks it for the comparison");
    return {};
}

QAccessible::Role HexMapAccessible::role() const
{
    return QAccessible::List;
}

QAccessible::State HexMapAccessible::state() const
{
    QAccessible::State s;
    s.focusable = true;
    s.focused = map()->hasActiveFocus();
    s.invisible = !map()->isVisible();
    return s;
}

QRect HexMapAccessible::rect() const
{
    const QPointF topLeft = map()->mapToGlobal(QPointF(0, 0));
    return QRectF(topLeft, map()->size()).toAlignedRect();
}

} // namespace tessaly::ui
