// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/controlaccessible.h"

#include <QAccessible>
#include <QMetaProperty>
#include <QPointer>
#include <QQuickItem>

namespace tessaly::ui {

namespace {

// The control's boolean property "expanded" (a button that opens and closes a panel), if it has
// one.
QMetaProperty expandedProperty(const QObject *control)
{
    const QMetaObject *meta = control->metaObject();
    const int index = meta->indexOfProperty("expanded");
    if (index < 0 || meta->property(index).metaType() != QMetaType::fromType<bool>())
        return {};
    return meta->property(index);
}

// Tells screen readers of changes to a control's state that Qt Quick does not report.
class StateNotifier : public QObject {
    Q_OBJECT
public:
    explicit StateNotifier(QQuickItem *control) : QObject(control), m_control(control) {}

    // Calls `slot` of this one each time the control's `property` changes.
    void follow(const QMetaProperty &property, const char *slot)
    {
        if (!property.hasNotifySignal())
            return;
        const QMetaMethod method = staticMetaObject.method(staticMetaObject.indexOfSlot(slot));
        connect(m_control, property.notifySignal(), this, method);
    }

public slots:
    void enabledChanged() const
    {
        QAccessible::State changes;
        changes.disabled = true;
        changes.focusable = true;
        tell(changes);
    }
    void expandedChanged() const
    {
        QAccessible::State changes;
        changes.expanded = true;
        changes.collapsed = true;
        tell(changes);
    }
    void valueChanged() const
    {
        QAccessibleValueChangeEvent event(m_control, m_control->property("value"));
        QAccessible::updateAccessibility(&event);
    }

private:
    void tell(const QAccessible::State &changes) const
    {
        QAccessibleStateChangeEvent event(m_control, changes);
        QAccessible::updateAccessibility(&event);
    }
    QQuickItem *m_control;
};

// Qt Quick's own interface of a control, with the control's enabled flag, and its "expanded"
// property where it has one, added to its state, and a progress bar's value (from "from" to "to"),
// which Qt Quick leaves out. Everything else is Qt Quick's: the role, texts, actions, children and
// place in the tree.
class ControlAccessible : public QAccessibleInterface, public QAccessibleValueInterface {
public:
    ControlAccessible(QQuickItem *item, QAccessibleInterface *quick)
        : m_item(item), m_quick(quick), m_quickId(QAccessible::uniqueId(quick))
    {
    }
    ~ControlAccessible() override
    {
        // Qt Quick's interface is in the cache under its own id, which only this one knows.
        QAccessible::deleteAccessibleInterface(m_quickId);
    }

    bool isValid() const override { return m_item && m_quick->isValid(); }
    QObject *object() const override { return m_item; }
    QWindow *window() const override { return m_quick->window(); }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return m_quick->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_quick->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_quick->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_quick->parent(); }
    QAccessibleInterface *child(int index) const override { return m_quick->child(index); }
    int childCount() const override { return m_quick->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_quick->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return m_quick->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_quick->setText(t, text); }
    QRect rect() const override { return m_quick->rect(); }
    QAccessible::Role role() const override
    {
        // Once a screen reader runs, Qt Quick answers with a control's (or label's) own role,
        // whatever role the screen gave it: the role given wins.
        if (m_item) {
            for (QObject *child : m_item->children()) {
                if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") != 0)
                    continue;
                const auto given = QAccessible::Role(child->property("role").toInt());
                if (given != QAccessible::NoRole)
                    return given;
            }
        }
        return m_quick->role();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = m_quick->state();
        if (!m_item)
            return state;
        if (!m_item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        if (const QMetaProperty expanded = expandedProperty(m_item); expanded.isValid()) {
            state.expandable = true;
            state.expanded = expanded.read(m_item).toBool();
            state.collapsed = !state.expanded;
        }
        return state;
    }
    QColor foregroundColor() const override { return m_quick->foregroundColor(); }
    QColor backgroundColor() const override { return m_quick->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface && m_quick->role() == QAccessible::ProgressBar)
            return static_cast<QAccessibleValueInterface *>(this);
        return m_quick->interface_cast(type);
    }

    // The value of a progress bar, which is not set from outside.
    QVariant currentValue() const override { return m_item ? m_item->property("value") : QVariant(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return m_item ? m_item->property("to") : QVariant(); }
    QVariant minimumValue() const override { return m_item ? m_item->property("from") : QVariant(); }
    QVariant minimumStepSize() const override { return {}; }

private:
    QPointer<QQuickItem> m_item;
    QAccessibleInterface *m_quick;
    QAccessible::Id m_quickId;
};

// Set while Qt Quick is asked for its own interface of a control.
bool askingQtQuick = false;

QAccessibleInterface *controlFactory(const QString &, QObject *object)
{
    if (askingQtQuick)
        return nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item ||
        !(item->inherits("QQuickControl") || item->inherits("QQuickTextInput") || item->inherits("QQuickText")))
        return nullptr;
    askingQtQuick = true;
    QAccessibleInterface *quick = QAccessible::queryAccessibleInterface(item);
    askingQtQuick = false;
    if (!quick)
        return nullptr;
    // Screen readers hear a control become usable or greyed out, and open or close.
    auto *notifier = new StateNotifier(item);
    QObject::connect(item, &QQuickItem::enabledChanged, notifier, &StateNotifier::enabledChanged);
    if (const QMetaProperty expanded = expandedProperty(item); expanded.hasNotifySignal())
        notifier->follow(expanded, "expandedChanged()");
    if (quick->role() == QAccessible::ProgressBar) {
        const QMetaObject *meta = item->metaObject();
        if (const int value = meta->indexOfProperty("value"); value >= 0)
            notifier->follow(meta->property(value), "valueChanged()");
    }
    return new ControlAccessible(item, quick);
}

} // namespace

void installControlAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace tessaly::ui

#include "controlaccessible.moc"
